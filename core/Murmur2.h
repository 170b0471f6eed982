#pragma once

#include <QtGlobal>
#include <optional>

// The 32-bit MurmurHash2 fingerprint with which CurseForge recognises files: seed 1,
// whitespace bytes (tab, line feed, carriage return, space) left out.
namespace Murmur2 {

// State of one fingerprint while its bytes are mixed in.
struct IncrementalHashInfo {
    quint32 h = 0;
    // Kept bytes not yet mixed in.
    quint32 len = 0;
};

// Where the fingerprint reads its bytes from. It reads twice, so it must be able to go back.
class Reader {
public:
    virtual ~Reader() = default;
    // The number of bytes read, 0 at the end, negative on a read error.
    virtual int read(char* buffer, int length) = 0;
    virtual bool eof() = 0;
    virtual void goToBeginning() = 0;
    virtual void close() = 0;
};

constexpr int defaultBufferSize = 4 * 1024 * 1024;

// Mixes in four bytes while four or more are still to come; otherwise mixes in the
// last 0 to 3 and finishes the hash.
void FourBytes_MurmurHash2(const unsigned char* bytes, IncrementalHashInfo& info);

// The fingerprint of everything the reader holds; none when it could not be read whole
// or changed between the two passes.
std::optional<quint32> hash(Reader* reader, int bufferSize = defaultBufferSize);

}  // namespace Murmur2
