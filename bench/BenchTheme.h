#pragma once

#include "EntryPoint.h"
#include "themes/TarvelTheme.h"

namespace Bench {

// What the user sees is measured as the user gets it: under the program's default theme, whose
// style sheet lays Qt's sheet style over every widget and changes how each one draws, with the
// images that sheet draws registered as the program registers them at start.
inline void applyDefaultTheme()
{
    EntryPoint::registerMainResources();
    TarvelTheme().apply(true);
}

}  // namespace Bench
