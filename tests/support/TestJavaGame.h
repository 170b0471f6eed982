#pragma once

// Header only.

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// Builds a small Java program of a test into a jar with the JDK of the machine, so a test can
// run it as a game. Empty result, with the reason, when there is no JDK or the build fails.
namespace TestJavaGame {

inline QString buildJar(const QString& source, const QString& folder, const QString& jarName, QString* error)
{
    const QString javac = QStandardPaths::findExecutable(QStringLiteral("javac"));
    const QString jar = QStandardPaths::findExecutable(QStringLiteral("jar"));
    if (javac.isEmpty() || jar.isEmpty()) {
        *error = QStringLiteral("No JDK on this machine");
        return {};
    }
    const QString classes = QDir(folder).filePath(QStringLiteral("classes"));
    QDir().mkpath(classes);
    const auto run = [error](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            *error = program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError());
            return false;
        }
        return true;
    };
    const QString output = QDir(folder).filePath(jarName);
    if (!run(javac, {QStringLiteral("-d"), classes, source}) ||
        !run(jar, {QStringLiteral("cf"), output, QStringLiteral("-C"), classes, QStringLiteral(".")}))
        return {};
    return output;
}

}  // namespace TestJavaGame
