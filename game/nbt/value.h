#pragma once

#include <memory>
#include <string>

#include "nbt/tag.h"

namespace nbt {

// Owns at most one tag. An empty value holds none; its type is Null. Copying makes a deep copy.
class value {
public:
    value() noexcept = default;
    value(std::nullptr_t) noexcept {}
    explicit value(std::unique_ptr<tag>&& t) noexcept : m_tag(std::move(t)) {}
    // Takes over the tag's content.
    explicit value(tag&& t);

    value(const value& other);
    value(value&&) noexcept = default;
    value& operator=(const value& other);
    value& operator=(value&&) noexcept = default;
    ~value() = default;

    explicit operator bool() const { return m_tag != nullptr; }

    // The held tag; std::bad_cast when empty.
    tag& get();
    const tag& get() const;
    std::unique_ptr<tag>& get_ptr() { return m_tag; }
    const std::unique_ptr<tag>& get_ptr() const { return m_tag; }
    void set(std::unique_ptr<tag>&& t) { m_tag = std::move(t); }

    tag_type get_type() const { return m_tag ? m_tag->get_type() : tag_type::Null; }

    // The held tag as its concrete class; std::bad_cast when empty or of another class.
    template <class T>
    T& as()
    {
        return get().as<T>();
    }
    template <class T>
    const T& as() const
    {
        return get().as<T>();
    }

    // The entry of the held compound: std::bad_cast when this holds no compound,
    // std::out_of_range "map::at" when the name is absent.
    value& at(const std::string& name);
    const value& at(const std::string& name) const;
    // The entry of the held compound, added empty when absent; std::bad_cast as for at.
    value& operator[](const std::string& name);

    // The text of the held string tag; std::bad_cast for anything else.
    explicit operator const std::string&() const;

    // Two empty values are equal; an empty value never equals a tag.
    friend bool operator==(const value& lhs, const value& rhs);

private:
    std::unique_ptr<tag> m_tag;
};

}  // namespace nbt
