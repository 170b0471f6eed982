/*
 * Looks for a VisualVM program at registration and offers it as the setting's default. check and
 * createProfiler both read the path through program, so they use the same setting.
 */
#include "JVisualVMFactory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include "BaseProfiler.h"

QString JVisualVMFactory::name() const
{
    return QStringLiteral("JVisualVM");
}

void JVisualVMFactory::registerSettings(SettingsObjectPtr settings)
{
    // The search runs once, at registration. If neither name is found the default is empty, and
    // check then reports that no program is set.
    QString found = QStandardPaths::findExecutable(QStringLiteral("jvisualvm"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("visualvm"));
    settings->registerSetting(QStringLiteral("JVisualVMPath"), found);
    BaseProfilerFactory::registerSettings(std::move(settings));
}

QString JVisualVMFactory::program() const
{
    return m_settings ? m_settings->get(QStringLiteral("JVisualVMPath")).toString() : QString();
}

bool JVisualVMFactory::check(QString* error)
{
    const QString path = program();
    if (path.isEmpty()) {
        if (error)
            *error = QCoreApplication::translate("JVisualVMFactory", "No JVisualVM program is set.");
        return false;
    }
    // The path can come from the user, so it may name a folder or a file without the right to run.
    const QFileInfo file(path);
    if (!file.isFile() || !file.isExecutable()) {
        if (error)
            *error = QCoreApplication::translate("JVisualVMFactory", "%1 is not a program that can be run.").arg(path);
        return false;
    }
    return true;
}

BaseProfiler* JVisualVMFactory::createProfiler(BaseInstance* instance, QObject* parent)
{
    // The option and the process id are two separate arguments: --openpid, then 1234 for process
    // 1234.
    Q_UNUSED(instance)
    return new BaseProfiler(name(), program(), {QStringLiteral("--openpid"), QStringLiteral("%PID%")}, parent);
}
