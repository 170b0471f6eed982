#pragma once

// Kept for the tests written against it: the component profile and game-file tests need the
// settings, the HTTP cache below a data folder and the metadata index.
#include <QDir>

#include "HttpMetaCache.h"
#include "Index.h"
#include "TestServices.h"

using ProfileTestServices = TestServices;
