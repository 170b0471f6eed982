#include "nbt/io/stream_reader.h"

#include <streambuf>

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
    count_tag();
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

void stream_reader::count_tag()
{
    if (++m_tags > max_tags)
        throw input_error("Too many tags");
}

std::pair<std::string, std::unique_ptr<tag_compound>> read_compound(std::istream& is, endian::endian order)
{
    return stream_reader(is, order).read_compound();
}

namespace {
// Reads a buffer where it lies instead of copying it into a string stream.
class memory_buffer : public std::streambuf {
public:
    memory_buffer(const char* data, std::size_t size)
    {
        char* begin = const_cast<char*>(data);  // only ever read
        setg(begin, begin, begin + size);
    }
};
}  // namespace

std::pair<std::string, std::unique_ptr<tag_compound>> read_compound(const char* data, std::size_t size, endian::endian order)
{
    memory_buffer buffer(data, size);
    std::istream in(&buffer);
    return stream_reader(in, order).read_compound();
}

}  // namespace nbt::io
