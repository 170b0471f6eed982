/*
 * Builds the jpenable path and its arguments from two settings. check tests that path before a
 * launch, and createProfiler reads the settings again, so a changed folder or port counts from the
 * next launch.
 */
#include "JProfilerFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "BaseProfiler.h"

QString JProfilerFactory::name() const
{
    return QStringLiteral("JProfiler");
}

void JProfilerFactory::registerSettings(SettingsObjectPtr settings)
{
    // Both keys are registered before the pointer is moved into the base class; after the move it
    // can no longer be used here.
    settings->registerSetting(QStringLiteral("JProfilerPath"));
    settings->registerSetting(QStringLiteral("JProfilerPort"), 42042);
    BaseProfilerFactory::registerSettings(std::move(settings));
}

QString JProfilerFactory::enableTool() const
{
    const QString folder = m_settings ? m_settings->get(QStringLiteral("JProfilerPath")).toString() : QString();
    // An empty folder must not reach QDir, which would take it for the working directory.
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(QStringLiteral("bin/jpenable"));
}

bool JProfilerFactory::check(QString* error)
{
    const QString folder = m_settings ? m_settings->get(QStringLiteral("JProfilerPath")).toString() : QString();
    if (folder.isEmpty()) {
        if (error)
            *error = QCoreApplication::translate("JProfilerFactory", "No JProfiler folder is set.");
        return false;
    }
    const QFileInfo tool(enableTool());
    if (!tool.isFile() || !tool.isExecutable()) {
        if (error)
            *error = QCoreApplication::translate("JProfilerFactory", "The JProfiler folder %1 holds no bin/jpenable.").arg(folder);
        return false;
    }
    return true;
}

BaseProfiler* JProfilerFactory::createProfiler(BaseInstance* instance, QObject* parent)
{
    Q_UNUSED(instance)
    const int port = m_settings ? m_settings->get(QStringLiteral("JProfilerPort")).toInt() : 42042;
    // For port 42042 and process 1234 the tool gets --gui, --port=42042 and --pid=1234;
    // BaseProfiler fills in the process id.
    return new BaseProfiler(name(), enableTool(),
                            {QStringLiteral("--gui"), QStringLiteral("--port=%1").arg(port), QStringLiteral("--pid=%PID%")}, parent);
}
