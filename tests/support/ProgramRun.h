#pragma once

// Header only: for the tests that run the program's own start-up inside their executable.

#include <QByteArray>
#include <QString>
#include <QTest>
#include <cstdio>

#include "Application.h"
#include "EntryPoint.h"

// Starts the program (as ProgramClass, an Application) on the data folder as its start-up does,
// then runs the test class inside it. 2 when the program did not start.
template <typename ProgramClass, typename TestClass>
int runTestInProgram(int argc, char** argv, const QString& dataFolder)
{
    QByteArray dataArgument = dataFolder.toLocal8Bit();
    char dirOption[] = "--dir";
    char* programArgv[] = {argv[0], dirOption, dataArgument.data(), nullptr};
    int programArgc = 3;
    EntryPoint::applyChromiumFlagsDefault();
    EntryPoint::registerMainResources();
    ProgramClass program(programArgc, programArgv);
    if (program.status() != Application::StartingUp && program.status() != Application::Initialized) {
        std::fprintf(stderr, "the program did not start (status %d)\n", int(program.status()));
        return 2;
    }
    EntryPoint::registerRemainingResources();
    TestClass test;
    return QTest::qExec(&test, argc, argv);
}
