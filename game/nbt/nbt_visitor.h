#pragma once

#include <cstdint>

namespace nbt {

template <class T>
class tag_primitive;
template <class T>
class tag_array;
class tag_string;
class tag_list;
class tag_compound;

using tag_byte = tag_primitive<std::int8_t>;
using tag_short = tag_primitive<std::int16_t>;
using tag_int = tag_primitive<std::int32_t>;
using tag_long = tag_primitive<std::int64_t>;
using tag_float = tag_primitive<float>;
using tag_double = tag_primitive<double>;
using tag_byte_array = tag_array<std::int8_t>;
using tag_int_array = tag_array<std::int32_t>;
using tag_long_array = tag_array<std::int64_t>;

// Visitors over a tag tree: tag::accept calls the visit operation of the tag's own class.
class nbt_visitor {
public:
    virtual ~nbt_visitor() noexcept = default;

    virtual void visit(tag_byte&) {}
    virtual void visit(tag_short&) {}
    virtual void visit(tag_int&) {}
    virtual void visit(tag_long&) {}
    virtual void visit(tag_float&) {}
    virtual void visit(tag_double&) {}
    virtual void visit(tag_byte_array&) {}
    virtual void visit(tag_string&) {}
    virtual void visit(tag_list&) {}
    virtual void visit(tag_compound&) {}
    virtual void visit(tag_int_array&) {}
    virtual void visit(tag_long_array&) {}
};

class const_nbt_visitor {
public:
    virtual ~const_nbt_visitor() noexcept = default;

    virtual void visit(const tag_byte&) {}
    virtual void visit(const tag_short&) {}
    virtual void visit(const tag_int&) {}
    virtual void visit(const tag_long&) {}
    virtual void visit(const tag_float&) {}
    virtual void visit(const tag_double&) {}
    virtual void visit(const tag_byte_array&) {}
    virtual void visit(const tag_string&) {}
    virtual void visit(const tag_list&) {}
    virtual void visit(const tag_compound&) {}
    virtual void visit(const tag_int_array&) {}
    virtual void visit(const tag_long_array&) {}
};

}  // namespace nbt
