#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "nbt/endian_str.h"
#include "nbt/tag.h"

namespace nbt {
class tag_compound;

namespace io {

// Every reading failure: truncated or malformed input, or nesting beyond the limit.
class input_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads one NBT document from a byte stream. Lives for one document; after a failure it is
// not used again.
class stream_reader {
public:
    // Deeper nesting than this is refused, so hostile input cannot exhaust the stack.
    static constexpr int max_depth = 1024;
    // More tags than this in one document are refused: every tag is a heap object several
    // times the size of its bytes on the wire, so a small file of empty tags could fill memory.
    static constexpr std::size_t max_tags = std::size_t(1) << 20;

    explicit stream_reader(std::istream& is, endian::endian order = endian::big) noexcept;

    std::istream& get_istr() const { return m_is; }
    endian::endian get_endian() const { return m_order; }

    // The root tag's name and compound: the whole document.
    std::pair<std::string, std::unique_ptr<tag_compound>> read_compound();

    tag_type read_type(bool allow_end = false);
    // A string in the wire's modified UTF-8, returned as standard UTF-8.
    std::string read_string();

    // One number in the reader's byte order; the stream's state tells whether it succeeded.
    template <class T>
    void read_num(T& value)
    {
        endian::read(m_is, value, m_order);
    }

    // Counts one level of nesting in or out; entering beyond max_depth throws.
    void enter_nested();
    void leave_nested() { --m_depth; }
    // Counts one more tag of the document; beyond max_tags throws.
    void count_tag();

private:
    std::istream& m_is;
    endian::endian m_order;
    int m_depth = 0;
    std::size_t m_tags = 0;
};

// A whole document from a stream, with the reader's failures.
std::pair<std::string, std::unique_ptr<tag_compound>> read_compound(std::istream& is, endian::endian order = endian::big);
// A whole document read in place from memory that stays valid during the call.
std::pair<std::string, std::unique_ptr<tag_compound>> read_compound(const char* data, std::size_t size, endian::endian order = endian::big);

}  // namespace io
}  // namespace nbt
