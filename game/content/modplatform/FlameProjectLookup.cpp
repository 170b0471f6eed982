/*
 * Holds the one lookup pointer that install() sets; installing null takes it away again.
 */
#include "content/modplatform/FlameProjectLookup.h"

namespace {
FlameProjectLookup* s_lookup = nullptr;
}  // namespace

FlameProjectLookup* FlameProjectLookup::installed()
{
    return s_lookup;
}

void FlameProjectLookup::install(FlameProjectLookup* lookup)
{
    s_lookup = lookup;
}
