#include "GZip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace GZip {

namespace {
// Window bits 15 with 16 added: a gzip wrapper, not raw deflate or zlib.
constexpr int gzipWindowBits = 15 + 16;

uInt chunkOf(qsizetype free)
{
    return static_cast<uInt>(std::min<qsizetype>(free, UINT_MAX));
}
}  // namespace

bool unzip(const QByteArray& compressed, QByteArray& out, qsizetype maxOutput)
{
    out.clear();
    if (compressed.isEmpty())
        return false;

    z_stream stream{};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = chunkOf(compressed.size());
    if (inflateInit2(&stream, gzipWindowBits) != Z_OK)
        return false;

    QByteArray buffer(std::max<qsizetype>(compressed.size(), 64), Qt::Uninitialized);
    qsizetype produced = 0;
    int ret = Z_OK;
    for (;;) {
        if (produced == buffer.size()) {
            if (buffer.size() >= maxOutput) {
                ret = Z_MEM_ERROR;
                break;
            }
            buffer.resize(std::min(buffer.size() * 2, maxOutput));
        }
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data() + produced);
        stream.avail_out = chunkOf(buffer.size() - produced);
        const uInt before = stream.avail_out;
        ret = inflate(&stream, Z_SYNC_FLUSH);
        produced += before - stream.avail_out;
        if (ret != Z_OK)
            break;
        // No progress with input left means the data stops before its end.
        if (before == stream.avail_out && stream.avail_in == 0) {
            ret = Z_BUF_ERROR;
            break;
        }
    }
    const bool ended = inflateEnd(&stream) == Z_OK;
    if (ret != Z_STREAM_END || !ended)
        return false;
    buffer.resize(produced);
    out = std::move(buffer);
    return true;
}

bool zip(const QByteArray& data, QByteArray& out)
{
    out.clear();
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = chunkOf(data.size());

    QByteArray buffer(std::max<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size())), 64), Qt::Uninitialized);
    qsizetype produced = 0;
    int ret = Z_OK;
    do {
        if (produced == buffer.size())
            buffer.resize(buffer.size() * 2);
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data() + produced);
        stream.avail_out = chunkOf(buffer.size() - produced);
        const uInt before = stream.avail_out;
        ret = deflate(&stream, Z_FINISH);
        produced += before - stream.avail_out;
    } while (ret == Z_OK);
    const bool ended = deflateEnd(&stream) == Z_OK;
    if (ret != Z_STREAM_END || !ended)
        return false;
    buffer.resize(produced);
    out = std::move(buffer);
    return true;
}

}  // namespace GZip
