#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

// Which files are being written through a PSaveFile at this moment, so that folder scans can
// leave half-written files alone. The Application owns one for the whole run and installs it
// at start-up; while none is installed, saving and checking do nothing. Any thread may use it.
class SavePathRegistry {
public:
    SavePathRegistry() = default;
    SavePathRegistry(const SavePathRegistry&) = delete;
    SavePathRegistry& operator=(const SavePathRegistry&) = delete;

    // Keys are a target's absolute path followed by "."; each counts the save files for it.
    void addQSavePath(const QString& key);
    void removeQSavePath(const QString& key);
    // True when the path begins with any registered key.
    bool isQSavePathInProgress(const QString& path) const;

    // The installed registry, or null. The installer keeps ownership and uninstalls (null)
    // before destroying it.
    static SavePathRegistry* installed();
    static void install(SavePathRegistry* registry);

private:
    mutable QMutex m_mutex;
    QHash<QString, int> m_paths;
};
