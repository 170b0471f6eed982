#include "INISettingsObject.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

INISettingsObject::INISettingsObject(QString path, QObject* parent) : SettingsObject(parent), m_filePath(std::move(path))
{
    load();
}

INISettingsObject::INISettingsObject(QString path, const QByteArray& content, QObject* parent)
    : SettingsObject(parent), m_filePath(std::move(path))
{
    if (!m_ini.loadData(content, m_filePath))
        m_unreadableFile = m_filePath;
}

INISettingsObject::INISettingsObject(const QStringList& paths, QObject* parent) : SettingsObject(parent)
{
    if (!paths.isEmpty()) {
        m_filePath = paths.first();
        for (qsizetype i = 1; i < paths.size(); ++i) {
            if (paths.at(i) == m_filePath || !QFileInfo::exists(paths.at(i)))
                continue;
            // QFile::copy never replaces an existing file.
            if (QFile::copy(paths.at(i), m_filePath))
                qDebug() << "Copied settings from" << paths.at(i) << "to" << m_filePath;
            break;
        }
    }
    load();
}

void INISettingsObject::load()
{
    if (m_ini.loadFile(m_filePath))
        m_unreadableFile.clear();
    else if (QFileInfo::exists(m_filePath))
        m_unreadableFile = m_filePath;
}

bool INISettingsObject::reload()
{
    if (!m_ini.loadFile(m_filePath)) {
        if (QFileInfo::exists(m_filePath))
            m_unreadableFile = m_filePath;
        return false;
    }
    m_unreadableFile.clear();
    return SettingsObject::reload();
}

void INISettingsObject::suspendSave()
{
    m_suspendSave = true;
}

void INISettingsObject::resumeSave()
{
    m_suspendSave = false;
    if (m_doSave)
        doSave();
}

void INISettingsObject::saveHeldChanges()
{
    if (!m_doSave)
        return;
    const bool suspended = m_suspendSave;
    m_suspendSave = false;
    doSave();
    m_suspendSave = suspended;
}

QString INISettingsObject::filePath() const
{
    return m_filePath;
}

void INISettingsObject::setFilePath(const QString& path)
{
    m_filePath = path;
}

void INISettingsObject::changeSetting(const Setting& setting, QVariant value)
{
    if (!getSetting(setting.id()))
        return;
    const QStringList keys = setting.configKeys();
    if (!value.isValid()) {
        for (const QString& key : keys)
            m_ini.remove(key);
    } else {
        // Storing under the id drops the legacy names from the file at the first write.
        for (qsizetype i = 1; i < keys.size(); ++i)
            m_ini.remove(keys.at(i));
        m_ini.insert(setting.id(), value);
    }
    doSave();
}

void INISettingsObject::resetSetting(const Setting& setting)
{
    if (!getSetting(setting.id()))
        return;
    const QStringList keys = setting.configKeys();
    for (const QString& key : keys)
        m_ini.remove(key);
    doSave();
}

QVariant INISettingsObject::retrieveValue(const Setting& setting)
{
    if (!getSetting(setting.id()))
        return QVariant();
    const QStringList keys = setting.configKeys();
    for (const QString& key : keys) {
        auto it = m_ini.constFind(key);
        if (it != m_ini.cend())
            return it.value();
    }
    return QVariant();
}

void INISettingsObject::doSave()
{
    if (m_suspendSave) {
        m_doSave = true;
        return;
    }
    if (!m_unreadableFile.isEmpty() && m_unreadableFile == m_filePath) {
        qCritical() << "Not overwriting INI file" << m_filePath
                    << "which could not be loaded; the changed settings are kept in memory only";
        m_doSave = true;
        return;
    }
    if (!m_folderMayBeMade && !QFileInfo(m_filePath).absoluteDir().exists()) {
        qWarning() << "Not writing" << m_filePath << "- its folder is gone; the changed settings are kept in memory only";
        m_doSave = true;
        return;
    }
    // A failed write (a full disk, a read-only folder) keeps the change pending: the next change
    // or resumeSave() writes it again, and hasUnsavedChanges() says so meanwhile.
    m_doSave = !m_ini.saveFile(m_filePath, m_folderMayBeMade);
}
