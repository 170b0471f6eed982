#pragma once

// Kept for the tests written against it: the local-content tests need only the global settings.
#include "TestServices.h"

using ContentTestServices = TestServices;
