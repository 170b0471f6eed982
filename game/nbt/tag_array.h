#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "nbt/crtp_tag.h"
#include "nbt/nbt_visitor.h"

namespace nbt {

namespace detail {
template <class T>
struct array_type;
template <>
struct array_type<std::int8_t> {
    static constexpr tag_type value = tag_type::Byte_Array;
};
template <>
struct array_type<std::int32_t> {
    static constexpr tag_type value = tag_type::Int_Array;
};
template <>
struct array_type<std::int64_t> {
    static constexpr tag_type value = tag_type::Long_Array;
};
}  // namespace detail

// A sequence of numbers: Byte_Array, Int_Array or Long_Array.
template <class T>
class tag_array final : public detail::crtp_tag<tag_array<T>> {
public:
    using value_type = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    static constexpr tag_type type = detail::array_type<T>::value;

    tag_array() = default;
    tag_array(std::initializer_list<T> init) : m_data(init) {}
    explicit tag_array(std::vector<T>&& data) noexcept : m_data(std::move(data)) {}
    tag_array(const tag_array&) = default;
    tag_array(tag_array&& other) noexcept : m_data(std::move(other.m_data)) { other.m_data.clear(); }
    tag_array& operator=(const tag_array&) = default;
    tag_array& operator=(tag_array&& other) noexcept
    {
        if (this != &other) {
            m_data = std::move(other.m_data);
            other.m_data.clear();
        }
        return *this;
    }

    std::vector<T>& get() { return m_data; }
    const std::vector<T>& get() const { return m_data; }

    T& at(std::size_t i) { return m_data.at(i); }
    T at(std::size_t i) const { return m_data.at(i); }
    T& operator[](std::size_t i) { return m_data[i]; }
    T operator[](std::size_t i) const { return m_data[i]; }

    void push_back(T value) { m_data.push_back(value); }
    void pop_back() { m_data.pop_back(); }
    std::size_t size() const { return m_data.size(); }
    void clear() { m_data.clear(); }

    iterator begin() { return m_data.begin(); }
    iterator end() { return m_data.end(); }
    const_iterator begin() const { return m_data.begin(); }
    const_iterator end() const { return m_data.end(); }

    void read_payload(io::stream_reader& reader) override;
    void write_payload(io::stream_writer& writer) const override;

    friend bool operator==(const tag_array& lhs, const tag_array& rhs) { return lhs.m_data == rhs.m_data; }

private:
    std::vector<T> m_data;
};

extern template class tag_array<std::int8_t>;
extern template class tag_array<std::int32_t>;
extern template class tag_array<std::int64_t>;

}  // namespace nbt
