#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Where Java runtimes are looked for on the machine, and where the probe program is. No state.
class JavaUtils {
public:
    // The name of the Java executable inside a runtime's "bin" folder.
    static const QString javaExecutable;

    // Every candidate java executable, in the order they are probed, without duplicates.
    static QStringList FindJavaPaths();
    // The probe program "Dornick.jar" from the launcher's jar folders; empty when it is missing.
    static QString getJavaCheckPath();
    // Whether a runtime name from downloaded metadata may become one folder in the Java folder.
    static bool isPlainFolderName(const QString& name);
};

// The candidates inside the launcher's own Java folder (the setting "JavaDir").
QStringList getTarvelJavaBundle();

// The environment every Java child process gets: the launcher's own without the Java variables
// and the "LAUNCHER_" ones, and with the launcher's own library-path entries taken out again.
// Only variable names are ever logged: values may hold anything.
QProcessEnvironment CleanEnviroment();
