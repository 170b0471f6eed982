#pragma once

// Header only.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Builds a small Java program of a test into a jar with the JDK of the machine, so a test can
// run it as a game. Empty result, with the reason, when there is no JDK or the build fails.
namespace TestJavaGame {

// With manifest, its lines (such as "Premain-Class: Agent") go into the jar's manifest.
inline QString buildJar(const QString& source,
                        const QString& folder,
                        const QString& jarName,
                        QString* error,
                        const QStringList& manifest = {})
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
    if (!run(javac, {QStringLiteral("-d"), classes, source}))
        return {};
    if (manifest.isEmpty())
        return run(jar, {QStringLiteral("cf"), output, QStringLiteral("-C"), classes, QStringLiteral(".")}) ? output : QString();
    const QString manifestPath = QDir(folder).filePath(QStringLiteral("manifest.txt"));
    QFile manifestFile(manifestPath);
    if (!manifestFile.open(QIODevice::WriteOnly) ||
        manifestFile.write((manifest.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0) {
        *error = QStringLiteral("cannot write ") + manifestPath;
        return {};
    }
    manifestFile.close();
    return run(jar, {QStringLiteral("cfm"), output, manifestPath, QStringLiteral("-C"), classes, QStringLiteral(".")}) ? output : QString();
}

}  // namespace TestJavaGame
