#pragma once

#include <QMap>
#include <QObject>
#include <QSet>

#include "profiles/ProfileModList.h"

// A mods folder model over a real folder for the profile tests: every file is a mod, one
// whose name ends in ".disabled" is disabled, and toggling renames the file. Mod ids,
// failing renames and background parse tasks are set up by the test.
class TestModList : public QObject, public ProfileModList {
    Q_OBJECT
public:
    explicit TestModList(QString folder, QObject* parent = nullptr);

    // Gives the mod of that file (named without ".disabled") a mod id.
    void setModId(const QString& fileName, const QString& modId) { m_modIds.insert(fileName, modId); }
    // Switching the mod of that file (named without ".disabled") fails.
    void failToggling(const QString& fileName) { m_failing.insert(fileName); }
    // The next rescans leave this many parse tasks running.
    void setParseTasksPerRescan(int count) { m_parseTasksPerRescan = count; }
    // Ends one running parse task.
    void finishParseTask();

    int rescanCount() const { return m_rescanCount; }
    int toggleCalls() const { return m_toggleCalls; }
    // Base names (without ".disabled") of the enabled mods as they are on disk now.
    QStringList enabledOnDisk() const;

    QList<ProfileMod> profileMods() const override { return m_mods; }
    bool toggleModsEnabled(const QList<int>& rows) override;
    // Rescans at once and reports the update from the event loop, as the real model does.
    void rescan() override;
    bool hasRunningParseTasks() const override { return m_runningParseTasks > 0; }
    QMetaObject::Connection connectUpdateFinished(std::function<void()> handler) override;
    QMetaObject::Connection connectParseFinished(std::function<void()> handler) override;

    // Reads the folder into the rows without any signal.
    void scan();

Q_SIGNALS:
    void updateFinished();
    void parseFinished();

private:
    QString m_folder;
    QList<ProfileMod> m_mods;
    QMap<QString, QString> m_modIds;
    QSet<QString> m_failing;
    int m_parseTasksPerRescan = 0;
    int m_runningParseTasks = 0;
    int m_rescanCount = 0;
    int m_toggleCalls = 0;
};
