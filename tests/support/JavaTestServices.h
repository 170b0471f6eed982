#pragma once

#include <QDir>
#include <QFileInfo>

#include "JavaInstallList.h"
#include "MetaTestServices.h"
#include "TestServices.h"

// The services of the Java tests: the Java folder below the data folder, the launcher's jar
// folder of this build (where the probe program is built) and one installed-Java list, made on
// first use, managed-only unless the test says otherwise (so that only the runtimes a test puts
// in its Java folder count).
class JavaTestServices : public TestServices {
public:
    explicit JavaTestServices(const QString& dataFolder) : TestServices(dataFolder)
    {
        set(QStringLiteral("JavaDir"), QDir(dataFolder).filePath(QStringLiteral("java")));
        javaListEnabled = true;
        jarFolder = buildJarFolder();
    }
};
