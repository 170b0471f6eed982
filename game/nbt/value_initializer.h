#pragma once

#include <string>

#include "nbt/value.h"

namespace nbt {

// The argument of the inserting operations of lists and compounds: a tag moved in, or a
// text that becomes a string tag.
class value_initializer : public value {
public:
    value_initializer(std::unique_ptr<tag>&& t) noexcept : value(std::move(t)) {}
    value_initializer(std::nullptr_t) noexcept : value(nullptr) {}
    value_initializer(value&& v) noexcept : value(std::move(v)) {}
    value_initializer(tag&& t) : value(std::move(t)) {}

    value_initializer(std::string&& str);
    value_initializer(const std::string& str);
    value_initializer(const char* str);
};

}  // namespace nbt
