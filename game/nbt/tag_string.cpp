/*
 * Moves text between the tag and the stream, and leaves a moved-from tag with an empty text.
 */
#include "nbt/tag_string.h"

#include "nbt/io/stream_reader.h"
#include "nbt/io/stream_writer.h"

namespace nbt {

tag_string::tag_string(tag_string&& other) noexcept : m_value(std::move(other.m_value))
{
    other.m_value.clear();
}

tag_string& tag_string::operator=(tag_string&& other) noexcept
{
    if (this != &other) {
        m_value = std::move(other.m_value);
        other.m_value.clear();
    }
    return *this;
}

void tag_string::read_payload(io::stream_reader& reader)
{
    try {
        // Assigned only once the whole text has been read, so a failed read leaves the old text in
        // place.
        m_value = reader.read_string();
    } catch (const io::input_error&) {
        throw io::input_error("Error reading tag_string");
    }
}

void tag_string::write_payload(io::stream_writer& writer) const
{
    writer.write_string(m_value);
}

}  // namespace nbt
