#pragma once

#include <string>
#include <string_view>

// The game writes NBT strings in Java's modified UTF-8: the character U+0000 as the two bytes
// C0 80, and characters beyond U+FFFF as two three-byte surrogate halves instead of one
// four-byte sequence. In memory the tree holds standard UTF-8.
namespace nbt::mutf8 {

// Wire form to standard UTF-8. Byte runs that are not one of the two special forms are
// copied unchanged, so well-formed input encodes back to the same bytes.
std::string decode(std::string_view wire);

// Standard UTF-8 to the wire form; anything that is not well-formed UTF-8 is copied unchanged.
std::string encode(std::string_view utf8);

}  // namespace nbt::mutf8
