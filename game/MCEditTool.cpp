/*
 * Keeps the folder of an external world editor in the settings and finds its start script there.
 * check() and getProgramPath() both rely on programIn(), so a folder that passes the check also
 * yields a script while its files stay the same.
 */
#include "MCEditTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "settings/SettingsObject.h"

MCEditTool::MCEditTool(std::shared_ptr<SettingsObject> settings) : m_settings(std::move(settings))
{
    // Registered with an empty default, so path() gives an empty string until a folder is set.
    m_settings->registerSetting(QStringLiteral("MCEditPath"), QVariant());
}

QString MCEditTool::path() const
{
    return m_settings->get(QStringLiteral("MCEditPath")).toString();
}

void MCEditTool::setPath(const QString& path)
{
    m_settings->set(QStringLiteral("MCEditPath"), path);
}

bool MCEditTool::check(const QString& toolPath, QString& error) const
{
    // The first failed test sets the error; on success it is left untouched.
    if (toolPath.isEmpty()) {
        error = QCoreApplication::translate("MCEditTool", "Path is empty");
        return false;
    }
    if (!QFileInfo(toolPath).isDir()) {
        error = QCoreApplication::translate("MCEditTool", "Path does not exist");
        return false;
    }
    if (programIn(toolPath).isEmpty()) {
        error = QCoreApplication::translate("MCEditTool", "Path does not contain mcedit.sh or mcedit.py");
        return false;
    }
    return true;
}

QString MCEditTool::getProgramPath() const
{
    return programIn(path());
}

QString MCEditTool::programIn(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    // The order is the preference: with both files present the shell script is returned.
    for (const QString& name : {QStringLiteral("mcedit.sh"), QStringLiteral("mcedit.py")}) {
        const QFileInfo candidate(dir.filePath(name));
        if (candidate.isFile())
            return candidate.absoluteFilePath();
    }
    return {};
}
