#include "Murmur2.h"

#include <vector>

namespace Murmur2 {

namespace {

constexpr quint32 multiplier = 0x5bd1e995;
constexpr quint32 seed = 1;

bool isLeftOut(unsigned char byte)
{
    return byte == 9 || byte == 10 || byte == 13 || byte == 32;
}

}  // namespace

void FourBytes_MurmurHash2(const unsigned char* bytes, IncrementalHashInfo& info)
{
    if (info.len >= 4) {
        quint32 k = quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
        k *= multiplier;
        k ^= k >> 24;
        k *= multiplier;
        info.h = (info.h * multiplier) ^ k;
        info.len -= 4;
        return;
    }
    switch (info.len) {
        case 3:
            info.h ^= quint32(bytes[2]) << 16;
            [[fallthrough]];
        case 2:
            info.h ^= quint32(bytes[1]) << 8;
            [[fallthrough]];
        case 1:
            info.h ^= bytes[0];
            info.h *= multiplier;
            break;
        default:
            break;
    }
    info.h ^= info.h >> 13;
    info.h *= multiplier;
    info.h ^= info.h >> 15;
    info.len = 0;
}

std::optional<quint32> hash(Reader* reader, int bufferSize)
{
    if (!reader || bufferSize < 1)
        return std::nullopt;
    std::vector<char> buffer(static_cast<size_t>(bufferSize));

    // The seed needs the number of kept bytes, so the first pass only counts them.
    // A device may claim its end before the first read (files of size 0 in /proc), so
    // every pass reads at least once and stops at an empty read or at the end.
    quint32 kept = 0;
    for (bool more = true; more;) {
        const int read = reader->read(buffer.data(), bufferSize);
        if (read < 0)
            return std::nullopt;
        for (int i = 0; i < read; i++)
            if (!isLeftOut(static_cast<unsigned char>(buffer[i])))
                kept++;
        more = read > 0 && !reader->eof();
    }

    reader->goToBeginning();
    IncrementalHashInfo info{seed ^ kept, kept};
    unsigned char block[4] = {0, 0, 0, 0};
    int filled = 0;
    quint32 mixed = 0;
    for (bool more = true; more;) {
        const int read = reader->read(buffer.data(), bufferSize);
        if (read < 0)
            return std::nullopt;
        more = read > 0 && !reader->eof();
        for (int i = 0; i < read; i++) {
            const auto byte = static_cast<unsigned char>(buffer[i]);
            if (isLeftOut(byte))
                continue;
            if (++mixed > kept)
                return std::nullopt;
            block[filled++] = byte;
            if (filled == 4) {
                FourBytes_MurmurHash2(block, info);
                filled = 0;
            }
        }
    }
    // Fewer bytes the second time: the file changed while it was read.
    if (mixed != kept)
        return std::nullopt;
    FourBytes_MurmurHash2(block, info);
    return info.h;
}

}  // namespace Murmur2
