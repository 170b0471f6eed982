/*
 * Keeps one instances folder created on disk and watched, while reporting no instances. The
 * constructor and the folder-change slot both go through setFolder, which moves the watch and
 * stores the path; the watcher's signal then ends in a slot that does nothing.
 */
#pragma once

#include <QDir>
#include <QFileSystemWatcher>
#include <QObject>
#include <QVariant>
#include <memory>

#include "placeholders/BaseInstance.h"

class SettingsObject;
class Setting;

// Placeholder for the instance list: it creates and watches the instances folder but loads
// no instance. The real list replaces this file.
class InstanceList : public QObject {
    Q_OBJECT
public:
    InstanceList(std::shared_ptr<SettingsObject> settings, const QString& folder, QObject* parent)
        : QObject(parent), m_settings(std::move(settings)), m_watcher(new QFileSystemWatcher(this))
    {
        setFolder(folder);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &InstanceList::instanceDirContentsChanged);
        connect(this, &InstanceList::instancesChanged, this, &InstanceList::providerUpdated);
    }

    void loadList() {}
    std::shared_ptr<BaseInstance> getInstanceById(const QString& id) const
    {
        Q_UNUSED(id)
        return {};
    }
    int rowCount() const { return 0; }
    std::shared_ptr<BaseInstance> at(int row) const
    {
        Q_UNUSED(row)
        return {};
    }
    QString folder() const { return m_folder; }

Q_SIGNALS:
    void instancesChanged();

public Q_SLOTS:
    void on_InstFolderChanged(const Setting& setting, QVariant value)
    {
        Q_UNUSED(setting)
        setFolder(value.toString());
    }
    void instanceDirContentsChanged(const QString& path) { Q_UNUSED(path) }
    void providerUpdated() {}

private:
    void setFolder(const QString& folder)
    {
        // removePath needs the stored path, so the old watch is dropped before m_folder is
        // overwritten.
        if (!m_folder.isEmpty())
            m_watcher->removePath(m_folder);
        QDir().mkpath(folder);
        // canonicalPath resolves links and gives an empty string for a folder that does not exist,
        // so mkpath has to run first; if creation fails, folder() is empty and nothing is watched.
        m_folder = QDir(folder).canonicalPath();
        if (!m_folder.isEmpty())
            m_watcher->addPath(m_folder);
    }

    std::shared_ptr<SettingsObject> m_settings;
    QFileSystemWatcher* m_watcher;
    QString m_folder;
};
