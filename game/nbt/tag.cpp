#include "nbt/tag.h"

#include <stdexcept>

#include "nbt/tag_array.h"
#include "nbt/tag_compound.h"
#include "nbt/tag_list.h"
#include "nbt/tag_primitive.h"
#include "nbt/tag_string.h"

namespace nbt {

bool is_valid_type(int type, bool allow_end)
{
    return (allow_end ? 0 : 1) <= type && type <= 12;
}

const char* type_name(tag_type type)
{
    switch (type) {
        case tag_type::End:
            return "end";
        case tag_type::Byte:
            return "byte";
        case tag_type::Short:
            return "short";
        case tag_type::Int:
            return "int";
        case tag_type::Long:
            return "long";
        case tag_type::Float:
            return "float";
        case tag_type::Double:
            return "double";
        case tag_type::Byte_Array:
            return "byte_array";
        case tag_type::String:
            return "string";
        case tag_type::List:
            return "list";
        case tag_type::Compound:
            return "compound";
        case tag_type::Int_Array:
            return "int_array";
        case tag_type::Long_Array:
            return "long_array";
        case tag_type::Null:
            return "null";
    }
    return "invalid";
}

std::ostream& operator<<(std::ostream& os, tag_type type)
{
    return os << type_name(type);
}

std::unique_ptr<tag> tag::clone() &&
{
    return std::move(*this).move_clone();
}

std::unique_ptr<tag> tag::create(tag_type type)
{
    switch (type) {
        case tag_type::Byte:
            return std::make_unique<tag_byte>();
        case tag_type::Short:
            return std::make_unique<tag_short>();
        case tag_type::Int:
            return std::make_unique<tag_int>();
        case tag_type::Long:
            return std::make_unique<tag_long>();
        case tag_type::Float:
            return std::make_unique<tag_float>();
        case tag_type::Double:
            return std::make_unique<tag_double>();
        case tag_type::Byte_Array:
            return std::make_unique<tag_byte_array>();
        case tag_type::String:
            return std::make_unique<tag_string>();
        case tag_type::List:
            return std::make_unique<tag_list>();
        case tag_type::Compound:
            return std::make_unique<tag_compound>();
        case tag_type::Int_Array:
            return std::make_unique<tag_int_array>();
        case tag_type::Long_Array:
            return std::make_unique<tag_long_array>();
        default:
            throw std::invalid_argument("Invalid tag type");
    }
}

bool operator==(const tag& lhs, const tag& rhs)
{
    if (typeid(lhs) != typeid(rhs))
        return false;
    return lhs.equals(rhs);
}

}  // namespace nbt
