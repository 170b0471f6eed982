#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <type_traits>

// Numbers in a chosen byte order on standard byte streams. Floating-point numbers travel as
// the bit patterns of their IEEE 754 form. A short read leaves the stream failed and the
// number unchanged.
namespace nbt::endian {

enum endian { little, big };

namespace detail {

template <std::size_t N>
struct uint_of_size;
template <>
struct uint_of_size<1> {
    using type = std::uint8_t;
};
template <>
struct uint_of_size<2> {
    using type = std::uint16_t;
};
template <>
struct uint_of_size<4> {
    using type = std::uint32_t;
};
template <>
struct uint_of_size<8> {
    using type = std::uint64_t;
};

template <class U>
void store(U bits, unsigned char* out, endian order)
{
    for (std::size_t i = 0; i < sizeof(U); ++i) {
        const std::size_t shift = 8 * (order == big ? sizeof(U) - 1 - i : i);
        out[i] = static_cast<unsigned char>(bits >> shift);
    }
}

template <class U>
U load(const unsigned char* in, endian order)
{
    U bits = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i) {
        const std::size_t shift = 8 * (order == big ? sizeof(U) - 1 - i : i);
        bits |= static_cast<U>(static_cast<U>(in[i]) << shift);
    }
    return bits;
}

}  // namespace detail

// The bytes of one number in the given order; for the bulk reads of arrays.
template <class T>
T from_bytes(const unsigned char* in, endian order)
{
    static_assert(std::is_arithmetic_v<T>);
    using U = typename detail::uint_of_size<sizeof(T)>::type;
    return std::bit_cast<T>(detail::load<U>(in, order));
}

template <class T>
void to_bytes(T value, unsigned char* out, endian order)
{
    static_assert(std::is_arithmetic_v<T>);
    using U = typename detail::uint_of_size<sizeof(T)>::type;
    detail::store<U>(std::bit_cast<U>(value), out, order);
}

template <class T>
void read(std::istream& is, T& value, endian order)
{
    unsigned char buffer[sizeof(T)];
    if (is.read(reinterpret_cast<char*>(buffer), sizeof(T)))
        value = from_bytes<T>(buffer, order);
}

template <class T>
void write(std::ostream& os, T value, endian order)
{
    unsigned char buffer[sizeof(T)];
    to_bytes(value, buffer, order);
    os.write(reinterpret_cast<const char*>(buffer), sizeof(T));
}

}  // namespace nbt::endian
