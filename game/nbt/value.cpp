/*
 * Implements the checked access to the held tag: the named and text accessors go through as and
 * get, so an empty value or a wrong class ends in std::bad_cast.
 */
#include "nbt/value.h"

#include <typeinfo>

#include "nbt/tag_compound.h"
#include "nbt/tag_string.h"

namespace nbt {

value::value(tag&& t) : m_tag(std::move(t).move_clone())
{
}

value::value(const value& other) : m_tag(other.m_tag ? other.m_tag->clone() : nullptr)
{
}

value& value::operator=(const value& other)
{
    // The clone is complete before the old tag is released, so assigning a value from inside its
    // own compound works, as in v = v.at("a").
    if (this != &other)
        m_tag = other.m_tag ? other.m_tag->clone() : nullptr;
    return *this;
}

tag& value::get()
{
    if (!m_tag)
        throw std::bad_cast();
    return *m_tag;
}

const tag& value::get() const
{
    if (!m_tag)
        throw std::bad_cast();
    return *m_tag;
}

value& value::at(const std::string& name)
{
    return as<tag_compound>().at(name);
}

const value& value::at(const std::string& name) const
{
    return as<tag_compound>().at(name);
}

value& value::operator[](const std::string& name)
{
    return as<tag_compound>()[name];
}

value::operator const std::string&() const
{
    return as<tag_string>().get();
}

bool operator==(const value& lhs, const value& rhs)
{
    // Emptiness is settled first, because the comparison below dereferences both pointers.
    if (!lhs.m_tag || !rhs.m_tag)
        return !lhs.m_tag && !rhs.m_tag;
    return *lhs.m_tag == *rhs.m_tag;
}

}  // namespace nbt
