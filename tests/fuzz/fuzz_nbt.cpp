// Raw NBT documents, as the servers list and the world reader hand them to the reader.
#include "FuzzSupport.h"
#include "nbt/io/stream_reader.h"
#include "nbt/tag_compound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        nbt::io::read_compound(reinterpret_cast<const char*>(data), size);
    } catch (const nbt::io::input_error&) {
    }
    return 0;
}
