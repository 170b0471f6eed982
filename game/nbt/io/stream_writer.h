#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "nbt/endian_str.h"
#include "nbt/tag.h"

namespace nbt::io {

// Writes tags to a byte stream. A write that cannot be represented marks the stream failed
// and throws (std::length_error, std::logic_error); what was written before stays in the
// stream, and the caller discards it.
class stream_writer {
public:
    // Limits of the wire format: string lengths are 16-bit, counts signed 32-bit.
    static constexpr std::size_t max_string_len = UINT16_MAX;
    static constexpr std::size_t max_array_len = INT32_MAX;

    explicit stream_writer(std::ostream& os, endian::endian order = endian::big) noexcept;

    std::ostream& get_ostr() const { return m_os; }
    endian::endian get_endian() const { return m_order; }

    // A named tag: type id, name, payload.
    void write_tag(const std::string& name, const tag& t);
    void write_payload(const tag& t) { t.write_payload(*this); }
    void write_type(tag_type type);
    // A standard UTF-8 string in the wire's modified UTF-8; the length limit is that of
    // the encoded bytes.
    void write_string(const std::string& str);

    template <class T>
    void write_num(T value)
    {
        endian::write(m_os, value, m_order);
    }

private:
    std::ostream& m_os;
    endian::endian m_order;
};

// A document: the root compound named as given.
void write_tag(const std::string& name, const tag& t, std::ostream& os, endian::endian order = endian::big);

}  // namespace nbt::io
