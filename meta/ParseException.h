#pragma once

#include "Exception.h"

namespace Meta {

// Thrown by the metadata readers for a file they cannot accept, such as an unknown format version.
class ParseException : public ::Exception {
public:
    using ::Exception::Exception;
};

}  // namespace Meta
