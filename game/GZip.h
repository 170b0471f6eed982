#pragma once

#include <QByteArray>

// Whole-buffer gzip (RFC 1952) for the game's compressed NBT files.
namespace GZip {

// Inflates data with a gzip wrapper; false for anything else, for truncated or corrupt data,
// and for output beyond maxOutput bytes.
bool unzip(const QByteArray& compressed, QByteArray& out, qsizetype maxOutput = 512 * 1024 * 1024);

// Deflates at the default level with a gzip wrapper.
bool zip(const QByteArray& data, QByteArray& out);

}  // namespace GZip
