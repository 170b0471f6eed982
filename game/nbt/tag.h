#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <typeinfo>

// The in-memory tree of the game's NBT format: named, typed tags, read and written by
// nbt::io::stream_reader and nbt::io::stream_writer.
namespace nbt {

// The ids of the wire format; Null marks "no tag" (an empty value, a list of no fixed type).
enum class tag_type : std::int8_t {
    End = 0,
    Byte = 1,
    Short = 2,
    Int = 3,
    Long = 4,
    Float = 5,
    Double = 6,
    Byte_Array = 7,
    String = 8,
    List = 9,
    Compound = 10,
    Int_Array = 11,
    Long_Array = 12,
    Null = -1,
};

// Whether the id is that of a tag (1 to 12), or End as well when allowed.
bool is_valid_type(int type, bool allow_end = false);

// The name used in messages ("byte", "int_array", ...); "end" and "null" for the two markers.
const char* type_name(tag_type type);

std::ostream& operator<<(std::ostream& os, tag_type type);

class nbt_visitor;
class const_nbt_visitor;
namespace io {
class stream_reader;
class stream_writer;
}  // namespace io

// The base of every tag class. Tags are owned through nbt::value or std::unique_ptr.
class tag {
public:
    virtual ~tag() noexcept = default;

    virtual tag_type get_type() const noexcept = 0;
    // A deep copy.
    virtual std::unique_ptr<tag> clone() const& = 0;
    // A new tag that takes the content over, leaving this one empty.
    virtual std::unique_ptr<tag> move_clone() && = 0;
    std::unique_ptr<tag> clone() &&;

    // Takes over the content of a tag of the same class; std::bad_cast for another class.
    virtual tag& assign(tag&& rhs) = 0;

    virtual void accept(nbt_visitor& visitor) = 0;
    virtual void accept(const_nbt_visitor& visitor) const = 0;

    // Replaces the content with a payload from the reader; throws io::input_error.
    virtual void read_payload(io::stream_reader& reader) = 0;
    virtual void write_payload(io::stream_writer& writer) const = 0;

    // The tag as its concrete class; std::bad_cast when it is of another class.
    template <class T>
    T& as();
    template <class T>
    const T& as() const;

    // A new empty tag of the type; std::invalid_argument "Invalid tag type" for End, Null
    // or anything out of range.
    static std::unique_ptr<tag> create(tag_type type);

    friend bool operator==(const tag& lhs, const tag& rhs);

private:
    // Compares with a tag already known to be of the same class.
    virtual bool equals(const tag& rhs) const = 0;
};

template <class T>
T& tag::as()
{
    return dynamic_cast<T&>(*this);
}

template <class T>
const T& tag::as() const
{
    return dynamic_cast<const T&>(*this);
}

}  // namespace nbt
