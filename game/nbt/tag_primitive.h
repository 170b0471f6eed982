/*
 * Wraps one number as a tag, with the C++ type deciding the tag type at compile time through
 * primitive_type. The payload methods are defined in the source file only, so a new number type
 * needs a specialization here, an extern line below and an instantiation there.
 */
#pragma once

#include <cstdint>

#include "nbt/crtp_tag.h"
#include "nbt/nbt_visitor.h"

namespace nbt {

namespace detail {
// Left undefined, so a tag_primitive of an unlisted type fails to compile.
template <class T>
struct primitive_type;
template <>
struct primitive_type<std::int8_t> {
    static constexpr tag_type value = tag_type::Byte;
};
template <>
struct primitive_type<std::int16_t> {
    static constexpr tag_type value = tag_type::Short;
};
template <>
struct primitive_type<std::int32_t> {
    static constexpr tag_type value = tag_type::Int;
};
template <>
struct primitive_type<std::int64_t> {
    static constexpr tag_type value = tag_type::Long;
};
template <>
struct primitive_type<float> {
    static constexpr tag_type value = tag_type::Float;
};
template <>
struct primitive_type<double> {
    static constexpr tag_type value = tag_type::Double;
};
}  // namespace detail

// One number: Byte, Short, Int, Long, Float or Double (tag_byte ... tag_double).
template <class T>
class tag_primitive final : public detail::crtp_tag<tag_primitive<T>> {
public:
    using value_type = T;
    static constexpr tag_type type = detail::primitive_type<T>::value;

    // Not explicit, so a plain number converts to a tag; without an argument the value is 0.
    constexpr tag_primitive(T value = 0) noexcept : m_value(value) {}

    // Gives access to the stored number itself: writing through the reference changes the tag.
    operator T&() { return m_value; }
    constexpr operator T() const { return m_value; }
    constexpr T get() const { return m_value; }
    void set(T value) { m_value = value; }

    tag_primitive& operator=(T value)
    {
        m_value = value;
        return *this;
    }

    void read_payload(io::stream_reader& reader) override;
    void write_payload(io::stream_writer& writer) const override;

private:
    T m_value;
};

// Numeric comparison: a NaN is unequal to itself, +0 equals -0.
template <class T>
bool operator==(const tag_primitive<T>& lhs, const tag_primitive<T>& rhs)
{
    return lhs.get() == rhs.get();
}

// Keeps other sources from instantiating these classes themselves; they link to the instantiations
// in the source file.
extern template class tag_primitive<std::int8_t>;
extern template class tag_primitive<std::int16_t>;
extern template class tag_primitive<std::int32_t>;
extern template class tag_primitive<std::int64_t>;
extern template class tag_primitive<float>;
extern template class tag_primitive<double>;

}  // namespace nbt
