/*
 * Hashes a library file in one pass and, when its SHA-1 is the declared one, hands the result to
 * the metadata cache; check must run before record, which uses the fields it fills.
 */
#include "LibraryFileCheck.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "HttpMetaCache.h"

namespace {

qint64 modificationTime(const QString& path)
{
    return QFileInfo(path).lastModified().toUTC().toMSecsSinceEpoch();
}

}  // namespace

void LibraryFileCheck::check()
{
    matches = false;
    modified = modificationTime(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // One read for both: the SHA-1 decides, the MD5 is what the cache checks a changed file by.
    QCryptographicHash sha1Hash(QCryptographicHash::Sha1);
    QCryptographicHash md5Hash(QCryptographicHash::Md5);
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    while (true) {
        const qint64 read = file.read(buffer.data(), buffer.size());
        // A read error returns with matches still false, so a partly hashed file is never
        // recorded.
        if (read < 0)
            return;
        if (read == 0)
            break;
        const QByteArrayView chunk(buffer.constData(), read);
        sha1Hash.addData(chunk);
        md5Hash.addData(chunk);
    }
    matches = QString::fromLatin1(sha1Hash.result().toHex()) == sha1;
    md5 = QString::fromLatin1(md5Hash.result().toHex());
}

void LibraryFileCheck::record(HttpMetaCache& cache) const
{
    if (!matches || !entry || modificationTime(path) != modified)
        return;
    // Only a stale entry is rebuilt from the file, without ETag or remote date as no server reply
    // lies behind it; a fresh one just gains the SHA-1.
    if (entry->isStale()) {
        entry->setMD5Sum(md5);
        entry->setLocalChangedTimestamp(modified);
        entry->setETag(QString());
        entry->setRemoteChangedTimestamp(QString());
        entry->makeEternal(true);
        entry->setStale(false);
    }
    entry->setSha1(sha1);
    cache.updateEntry(entry);
}
