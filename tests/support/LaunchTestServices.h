#pragma once

// Header only: usable by the tests that link the launch layer.

#include <QDir>

#include "AccountList.h"
#include "LaunchInteraction.h"
#include "TestInstanceKind.h"
#include "TestServices.h"

// The services of the launch tests: an account list without a file and the jars of this build.
class LaunchTestServices : public TestServices {
public:
    LaunchTestServices()
    {
        accountListEnabled = true;
        jarFolder = buildJarFolder();
    }
};
