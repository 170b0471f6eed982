/*
 * Holds the elements together with the one type they share, which is written once ahead of them,
 * so the elements themselves carry no type or name. push_back and read_payload fix that type, and
 * write_payload checks each element against it again, because callers can replace elements through
 * the references that at and the iterators give out.
 */
#include "nbt/tag_list.h"

#include <algorithm>
#include <stdexcept>

#include "nbt/io/stream_reader.h"
#include "nbt/io/stream_writer.h"

namespace nbt {

namespace {
// Room set aside before the elements have been read; the count comes from the input.
constexpr std::size_t max_reserve = 4096;
}  // namespace

tag_list::tag_list(tag_list&& other) noexcept : m_tags(std::move(other.m_tags)), m_elementType(other.m_elementType)
{
    // The type has to go back to Null along with the elements, or the emptied source would still
    // refuse other types.
    other.m_tags.clear();
    other.m_elementType = tag_type::Null;
}

tag_list& tag_list::operator=(tag_list&& other) noexcept
{
    if (this != &other) {
        m_tags = std::move(other.m_tags);
        m_elementType = other.m_elementType;
        other.m_tags.clear();
        other.m_elementType = tag_type::Null;
    }
    return *this;
}

void tag_list::push_back(value_initializer&& val)
{
    // An empty value has the type Null as well, so appending one leaves the type open for a later
    // tag to fix.
    if (m_elementType == tag_type::Null)
        m_elementType = val.get_type();
    else if (val.get_type() != m_elementType)
        throw std::invalid_argument("The tag type does not match the list's content type");
    m_tags.push_back(std::move(val));
}

void tag_list::clear()
{
    m_tags.clear();
    m_elementType = tag_type::Null;
}

void tag_list::read_payload(io::stream_reader& reader)
{
    std::istream& is = reader.get_istr();
    const tag_type elementType = reader.read_type(true);
    std::int32_t count = 0;
    reader.read_num(count);
    // A negative count is turned into a stream failure so that the check below covers it and a
    // failed read alike.
    if (count < 0)
        is.setstate(std::ios::failbit);
    if (!is)
        throw io::input_error("Error reading length of tag_list");

    // End has no payload to read, so the count is ignored and the list ends up empty with its type
    // open.
    if (elementType == tag_type::End) {
        clear();
        return;
    }
    m_tags.clear();
    m_elementType = elementType;
    // A count of 1000000 reserves room for 4096 elements; beyond that the vector grows only as
    // elements are really read.
    m_tags.reserve(std::min(static_cast<std::size_t>(count), max_reserve));
    for (std::int32_t i = 0; i < count; ++i) {
        reader.enter_nested();
        reader.count_tag();
        auto element = tag::create(elementType);
        element->read_payload(reader);
        reader.leave_nested();
        m_tags.emplace_back(std::move(element));
    }
}

void tag_list::write_payload(io::stream_writer& writer) const
{
    std::ostream& os = writer.get_ostr();
    // Checked before anything is written, and before the size is narrowed to 32 bits below.
    if (m_tags.size() > io::stream_writer::max_array_len) {
        os.setstate(std::ios::failbit);
        throw std::length_error("List is too large for NBT");
    }
    if (m_elementType == tag_type::Null && !m_tags.empty()) {
        os.setstate(std::ios::failbit);
        throw std::logic_error("A list of empty values cannot be written");
    }
    writer.write_type(m_elementType == tag_type::Null ? tag_type::End : m_elementType);
    writer.write_num(static_cast<std::int32_t>(m_tags.size()));
    for (const value& element : m_tags) {
        // This also catches empty values, so get() below never meets one.
        if (element.get_type() != m_elementType) {
            os.setstate(std::ios::failbit);
            throw std::logic_error("The tags in the list do not all match the content type");
        }
        element.get().write_payload(writer);
    }
}

bool operator==(const tag_list& lhs, const tag_list& rhs)
{
    // The type counts even without elements: an empty list fixed to Int differs from a new one.
    return lhs.m_elementType == rhs.m_elementType && lhs.m_tags == rhs.m_tags;
}

}  // namespace nbt
