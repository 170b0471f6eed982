#include "nbt/tag_array.h"

#include <algorithm>
#include <stdexcept>

#include "nbt/io/stream_reader.h"
#include "nbt/io/stream_writer.h"

namespace nbt {

namespace {

template <class T>
struct array_messages;
template <>
struct array_messages<std::int8_t> {
    static constexpr const char* length = "Error reading length of tag_byte_array";
    static constexpr const char* contents = "Error reading contents of tag_byte_array";
    static constexpr const char* too_large = "Byte array is too large for NBT";
};
template <>
struct array_messages<std::int32_t> {
    static constexpr const char* length = "Error reading length of generic array tag";
    static constexpr const char* contents = "Error reading contents of generic array tag";
    static constexpr const char* too_large = "Generic array is too large for NBT";
};
template <>
struct array_messages<std::int64_t> {
    static constexpr const char* length = "Error reading length of tag_long_array";
    static constexpr const char* contents = "Error reading contents of tag_long_array";
    static constexpr const char* too_large = "Long array is too large for NBT";
};

// Counts come from the input; storage grows with what has actually been read, so a file
// that claims two billion elements and then ends costs no more than its own size.
constexpr std::size_t chunk_bytes = 1 << 20;

}  // namespace

template <class T>
void tag_array<T>::read_payload(io::stream_reader& reader)
{
    std::istream& is = reader.get_istr();
    std::int32_t count = 0;
    reader.read_num(count);
    if (count < 0)
        is.setstate(std::ios::failbit);
    if (!is)
        throw io::input_error(array_messages<T>::length);

    std::vector<T> data;
    std::vector<unsigned char> buffer;
    std::size_t remaining = static_cast<std::size_t>(count);
    constexpr std::size_t per_chunk = chunk_bytes / sizeof(T);
    while (remaining > 0 && is) {
        const std::size_t n = std::min(remaining, per_chunk);
        buffer.resize(n * sizeof(T));
        is.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
        if (!is)
            break;
        const std::size_t old = data.size();
        data.resize(old + n);
        for (std::size_t i = 0; i < n; ++i)
            data[old + i] = endian::from_bytes<T>(buffer.data() + i * sizeof(T), reader.get_endian());
        remaining -= n;
    }
    if (!is)
        throw io::input_error(array_messages<T>::contents);
    m_data = std::move(data);
}

template <class T>
void tag_array<T>::write_payload(io::stream_writer& writer) const
{
    if (m_data.size() > io::stream_writer::max_array_len) {
        writer.get_ostr().setstate(std::ios::failbit);
        throw std::length_error(array_messages<T>::too_large);
    }
    writer.write_num(static_cast<std::int32_t>(m_data.size()));
    std::vector<unsigned char> buffer(std::min(m_data.size(), chunk_bytes / sizeof(T)) * sizeof(T));
    for (std::size_t start = 0; start < m_data.size();) {
        const std::size_t n = std::min(m_data.size() - start, buffer.size() / sizeof(T));
        for (std::size_t i = 0; i < n; ++i)
            endian::to_bytes(m_data[start + i], buffer.data() + i * sizeof(T), writer.get_endian());
        writer.get_ostr().write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(n * sizeof(T)));
        start += n;
    }
}

template class tag_array<std::int8_t>;
template class tag_array<std::int32_t>;
template class tag_array<std::int64_t>;

}  // namespace nbt
