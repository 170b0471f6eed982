#pragma once

#include "themes/TarvelTheme.h"

namespace Bench {

// What the user sees is measured as the user gets it: under the program's default theme, whose
// style sheet lays Qt's sheet style over every widget and changes how each one draws.
inline void applyDefaultTheme()
{
    TarvelTheme().apply(true);
}

}  // namespace Bench
