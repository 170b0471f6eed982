#pragma once

// Kept for the tests written against it: the game instance tests need the settings, the HTTP
// cache below a data folder, the metadata index and the start-up findings (capabilities, system
// libraries, instance icons) they set themselves.
#include "ProfileTestServices.h"
#include "TestServices.h"

using GameTestServices = TestServices;
