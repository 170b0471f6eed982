#include "nbt/ModifiedUtf8.h"

#include <cstdint>

namespace nbt::mutf8 {

namespace {

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// A three-byte surrogate half ED A0..BF xx at the position; returns its 10 payload bits.
bool surrogateAt(std::string_view s, std::size_t i, bool high, std::uint32_t& bits)
{
    if (i + 2 >= s.size())
        return false;
    const auto b0 = static_cast<unsigned char>(s[i]);
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    const auto b2 = static_cast<unsigned char>(s[i + 2]);
    if (b0 != 0xED || !isContinuation(b2))
        return false;
    if (high ? (b1 < 0xA0 || b1 > 0xAF) : (b1 < 0xB0 || b1 > 0xBF))
        return false;
    bits = (static_cast<std::uint32_t>(b1 & 0x0F) << 6) | (b2 & 0x3F);
    return true;
}

void appendThreeByte(std::string& out, std::uint32_t unit)
{
    out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
    out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
}

}  // namespace

std::string decode(std::string_view wire)
{
    std::string out;
    out.reserve(wire.size());
    for (std::size_t i = 0; i < wire.size();) {
        const auto c = static_cast<unsigned char>(wire[i]);
        if (c == 0xC0 && i + 1 < wire.size() && static_cast<unsigned char>(wire[i + 1]) == 0x80) {
            out.push_back('\0');
            i += 2;
            continue;
        }
        std::uint32_t high = 0;
        std::uint32_t low = 0;
        if (surrogateAt(wire, i, true, high) && surrogateAt(wire, i + 3, false, low)) {
            const std::uint32_t cp = 0x10000 + ((high << 10) | low);
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            i += 6;
            continue;
        }
        out.push_back(wire[i]);
        ++i;
    }
    return out;
}

std::string encode(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == 0) {
            out.push_back(static_cast<char>(0xC0));
            out.push_back(static_cast<char>(0x80));
            ++i;
            continue;
        }
        if (c >= 0xF0 && c <= 0xF4 && i + 3 < utf8.size() && isContinuation(utf8[i + 1]) && isContinuation(utf8[i + 2]) &&
            isContinuation(utf8[i + 3])) {
            const std::uint32_t cp = (static_cast<std::uint32_t>(c & 0x07) << 18) | (static_cast<std::uint32_t>(utf8[i + 1] & 0x3F) << 12) |
                                     (static_cast<std::uint32_t>(utf8[i + 2] & 0x3F) << 6) | (utf8[i + 3] & 0x3F);
            if (cp >= 0x10000 && cp <= 0x10FFFF) {
                const std::uint32_t v = cp - 0x10000;
                appendThreeByte(out, 0xD800 | (v >> 10));
                appendThreeByte(out, 0xDC00 | (v & 0x3FF));
                i += 4;
                continue;
            }
        }
        out.push_back(utf8[i]);
        ++i;
    }
    return out;
}

}  // namespace nbt::mutf8
