#include "nbt/io/stream_writer.h"

#include <stdexcept>

#include "nbt/ModifiedUtf8.h"

namespace nbt::io {

stream_writer::stream_writer(std::ostream& os, endian::endian order) noexcept : m_os(os), m_order(order)
{
}

void stream_writer::write_tag(const std::string& name, const tag& t)
{
    write_type(t.get_type());
    write_string(name);
    write_payload(t);
}

void stream_writer::write_type(tag_type type)
{
    write_num(static_cast<std::int8_t>(type));
}

void stream_writer::write_string(const std::string& str)
{
    const std::string wire = mutf8::encode(str);
    if (wire.size() > max_string_len) {
        m_os.setstate(std::ios::failbit);
        throw std::length_error("String is too long for NBT (" + std::to_string(wire.size()) + " > " + std::to_string(max_string_len) +
                                ")");
    }
    write_num(static_cast<std::uint16_t>(wire.size()));
    m_os.write(wire.data(), static_cast<std::streamsize>(wire.size()));
}

void write_tag(const std::string& name, const tag& t, std::ostream& os, endian::endian order)
{
    stream_writer(os, order).write_tag(name, t);
}

}  // namespace nbt::io
