/*
 * Wraps each kind of text in a new tag_string, so that lists and compounds can take text directly.
 */
#include "nbt/value_initializer.h"

#include "nbt/tag_string.h"

namespace nbt {

value_initializer::value_initializer(std::string&& str) : value(std::make_unique<tag_string>(std::move(str)))
{
}

value_initializer::value_initializer(const std::string& str) : value(std::make_unique<tag_string>(str))
{
}

value_initializer::value_initializer(const char* str) : value(std::make_unique<tag_string>(str))
{
}

}  // namespace nbt
