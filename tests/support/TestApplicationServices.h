#pragma once

// Kept for the tests written against it: the one test implementation under its older name.
#include "TestServices.h"

using TestApplicationServices = TestServices;
