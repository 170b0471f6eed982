/*
 * Wraps a std::string as a tag that converts from and to plain text, so callers can use either
 * form.
 */
#pragma once

#include <string>

#include "nbt/crtp_tag.h"

namespace nbt {

// A text, held as standard UTF-8 (the reader and writer convert from and to the wire form).
class tag_string final : public detail::crtp_tag<tag_string> {
public:
    static constexpr tag_type type = tag_type::String;

    tag_string() = default;
    tag_string(const std::string& str) : m_value(str) {}
    tag_string(std::string&& str) noexcept : m_value(std::move(str)) {}
    // Lets a literal become a tag in a single implicit conversion. The pointer must not be null,
    // since a std::string is built from it.
    tag_string(const char* str) : m_value(str) {}
    tag_string(const tag_string&) = default;
    tag_string(tag_string&& other) noexcept;
    tag_string& operator=(const tag_string&) = default;
    tag_string& operator=(tag_string&& other) noexcept;

    // Hands out the stored text itself, so changes made through the reference change the tag.
    operator std::string&() { return m_value; }
    operator const std::string&() const { return m_value; }
    const std::string& get() const { return m_value; }
    void set(const std::string& str) { m_value = str; }
    void set(std::string&& str) { m_value = std::move(str); }

    void read_payload(io::stream_reader& reader) override;
    void write_payload(io::stream_writer& writer) const override;

    friend bool operator==(const tag_string& lhs, const tag_string& rhs) { return lhs.m_value == rhs.m_value; }

private:
    std::string m_value;
};

}  // namespace nbt
