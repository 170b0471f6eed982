#pragma once

#include "ByteArraySink.h"

namespace Net {

// Keeps nothing: for requests whose answer body does not matter. The answer is still read to its end,
// so that the transfer goes on to it, and is bounded as one kept in memory would be.
class DummySink : public ByteArraySink {
public:
    explicit DummySink(qint64 limit = kDefaultLimit) : ByteArraySink(limit) { m_keep = false; }
};

}  // namespace Net
