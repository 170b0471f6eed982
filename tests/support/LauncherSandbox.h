#pragma once

// Header only: usable by the tests and benchmarks that start the program itself.

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QSysInfo>

// The environment of a headless program run whose temporary folder, home and runtime folder
// all lie inside the sandbox folder, so that no run touches the user's own.
inline QProcessEnvironment launcherSandboxEnvironment(const QString& sandbox)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QDir base(sandbox);
    // The data home exists as on any desktop: without it Qt's trash makes its "files" and "info"
    // folders in the working folder.
    for (const char* folder : {"tmp", "home", "home/.local/share", "runtime"})
        base.mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(base.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TMPDIR"), base.filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("HOME"), base.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), base.filePath(QStringLiteral("home/.local/share")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), base.filePath(QStringLiteral("runtime")));
    environment.remove(QStringLiteral("DOROZOZIRIVODU_DATA_DIR"));
    return environment;
}

// Puts this process itself into such an environment, for a test that runs the program's own
// start-up in its executable.
inline void enterLauncherSandbox(const QString& sandbox)
{
    const QProcessEnvironment environment = launcherSandboxEnvironment(sandbox);
    for (const QString& name : environment.keys())
        qputenv(name.toLocal8Bit().constData(), environment.value(name).toLocal8Bit());
    qunsetenv("DOROZOZIRIVODU_DATA_DIR");
}

// A settings file that lets the program start straight into its main window, with the system's
// Java: nothing to set up, download or switch. The extra values are added or replace these.
inline QByteArray launcherSettingsFile(const QMap<QString, QString>& extra = {})
{
    QMap<QString, QString> values{
        {QStringLiteral("ConfigVersion"), QStringLiteral("1.3")},
        {QStringLiteral("Language"), QStringLiteral("en_US")},
        {QStringLiteral("JavaPath"), QStandardPaths::findExecutable(QStringLiteral("java"))},
        {QStringLiteral("LastHostname"), QSysInfo::machineHostName()},
        {QStringLiteral("ManageJavaAutomatically"), QStringLiteral("false")},
        {QStringLiteral("IgnoreJavaWizard"), QStringLiteral("true")},
        {QStringLiteral("AutomaticJavaDownload"), QStringLiteral("false")},
        {QStringLiteral("AutomaticJavaSwitch"), QStringLiteral("false")},
        {QStringLiteral("UserAskedAboutAutomaticJavaDownload"), QStringLiteral("true")},
    };
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        values.insert(it.key(), it.value());
    QByteArray text = "[General]\n";
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
    return text;
}
