#pragma once

#include <QString>

#include "MetaEntry.h"

class HttpMetaCache;

// A library file in the shared folder that no cache record vouches for against the SHA-1 it is
// declared with: its content tells. Reading it (check) touches nothing shared and may run on any
// thread; the cache then keeps the answer (record) for as long as the file stays unchanged.
struct LibraryFileCheck {
    MetaEntry::Ptr entry;  // the record, fresh or stale, as the cache resolved it
    QString path;
    QString sha1;  // lower-case hexadecimal

    // Filled by check().
    bool matches = false;
    QString md5 = {};
    qint64 modified = 0;  // the file's modification time, read before its content

    // Reads the file and compares it with the SHA-1.
    void check();
    // On the cache's thread: a match becomes the file's record, as a download of it would have
    // left it; nothing is kept when the file changed since it was read.
    void record(HttpMetaCache& cache) const;
};
