#include "nbt/io/stream_reader.h"

#include "nbt/ModifiedUtf8.h"
#include "nbt/tag_compound.h"

namespace nbt::io {

stream_reader::stream_reader(std::istream& is, endian::endian order) noexcept : m_is(is), m_order(order)
{
}

std::pair<std::string, std::unique_ptr<tag_compound>> stream_reader::read_compound()
{
    if (read_type(false) != tag_type::Compound) {
        m_is.setstate(std::ios::failbit);
        throw input_error("Tag is not a compound");
    }
    std::string name = read_string();
    auto root = std::make_unique<tag_compound>();
    root->read_payload(*this);
    return {std::move(name), std::move(root)};
}

tag_type stream_reader::read_type(bool allow_end)
{
    const int c = m_is.get();
    if (!m_is)
        throw input_error("Error reading tag type");
    if (!is_valid_type(c, allow_end)) {
        m_is.setstate(std::ios::failbit);
        throw input_error("Invalid tag type: " + std::to_string(c));
    }
    return static_cast<tag_type>(c);
}

std::string stream_reader::read_string()
{
    std::uint16_t length = 0;
    read_num(length);
    if (!m_is)
        throw input_error("Error reading string");
    std::string wire(length, '\0');
    m_is.read(wire.data(), length);
    if (!m_is)
        throw input_error("Error reading string");
    return mutf8::decode(wire);
}

void stream_reader::enter_nested()
{
    if (++m_depth > max_depth)
        throw input_error("Too deeply nested");
}

std::pair<std::string, std::unique_ptr<tag_compound>> read_compound(std::istream& is, endian::endian order)
{
    return stream_reader(is, order).read_compound();
}

}  // namespace nbt::io
