#pragma once

#include <vector>

#include "nbt/crtp_tag.h"
#include "nbt/value.h"
#include "nbt/value_initializer.h"

namespace nbt {

// A sequence of unnamed tags of one type. The element type is Null while it is not fixed:
// for a new or cleared list, and for one read with element type End.
class tag_list final : public detail::crtp_tag<tag_list> {
public:
    using iterator = std::vector<value>::iterator;
    using const_iterator = std::vector<value>::const_iterator;
    static constexpr tag_type type = tag_type::List;

    tag_list() = default;
    // An empty list whose element type is fixed.
    explicit tag_list(tag_type elementType) : m_elementType(elementType) {}
    tag_list(const tag_list&) = default;
    tag_list(tag_list&& other) noexcept;
    tag_list& operator=(const tag_list&) = default;
    tag_list& operator=(tag_list&& other) noexcept;

    value& at(std::size_t i) { return m_tags.at(i); }
    const value& at(std::size_t i) const { return m_tags.at(i); }
    value& operator[](std::size_t i) { return m_tags[i]; }
    const value& operator[](std::size_t i) const { return m_tags[i]; }

    // Appends; the first element fixes the element type. An element of another type throws
    // std::invalid_argument and leaves the list unchanged.
    void push_back(value_initializer&& val);

    template <class T, class... Args>
    void emplace_back(Args&&... args)
    {
        push_back(value(std::make_unique<T>(std::forward<Args>(args)...)));
    }

    void pop_back() { m_tags.pop_back(); }
    std::size_t size() const { return m_tags.size(); }
    tag_type el_type() const { return m_elementType; }
    // Empties the list and unfixes its element type.
    void clear();

    iterator begin() { return m_tags.begin(); }
    iterator end() { return m_tags.end(); }
    const_iterator begin() const { return m_tags.begin(); }
    const_iterator end() const { return m_tags.end(); }

    void read_payload(io::stream_reader& reader) override;
    void write_payload(io::stream_writer& writer) const override;

    friend bool operator==(const tag_list& lhs, const tag_list& rhs);

private:
    std::vector<value> m_tags;
    tag_type m_elementType = tag_type::Null;
};

}  // namespace nbt
