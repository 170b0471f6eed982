#pragma once

#include <QString>

#include "Library.h"

// A Java agent a component adds to the game's command line: its jar and its argument.
struct Agent {
    Library::Ptr library;
    QString argument;
};
