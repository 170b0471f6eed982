/*
 * Passes the number between the tag and the stream, and instantiates the template for the six
 * number types.
 */
#include "nbt/tag_primitive.h"

#include <string>

#include "nbt/io/stream_reader.h"
#include "nbt/io/stream_writer.h"

namespace nbt {

template <class T>
void tag_primitive<T>::read_payload(io::stream_reader& reader)
{
    // The number is read straight into the member, so success is known only from the stream state
    // afterwards.
    reader.read_num(m_value);
    if (!reader.get_istr())
        throw io::input_error(std::string("Error reading tag_") + type_name(type));
}

template <class T>
void tag_primitive<T>::write_payload(io::stream_writer& writer) const
{
    writer.write_num(m_value);
}

template class tag_primitive<std::int8_t>;
template class tag_primitive<std::int16_t>;
template class tag_primitive<std::int32_t>;
template class tag_primitive<std::int64_t>;
template class tag_primitive<float>;
template class tag_primitive<double>;

}  // namespace nbt
