#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "InstanceName.h"
#include "Task.h"
#include "settings/SettingsObject.h"

class BaseInstance;

// The base of every task that makes an instance (a new one, an import, a copy, a pack
// install or update). It builds the instance inside its staging folder; InstanceStaging
// gives it that folder and the global settings, and commits the folder when it succeeds.
class InstanceTask : public Task, public InstanceName {
    Q_OBJECT
public:
    InstanceTask() = default;
    ~InstanceTask() override = default;

    void setGlobalSettings(SettingsObjectPtr settings) { m_globalSettings = std::move(settings); }
    SettingsObjectPtr globalSettings() const { return m_globalSettings; }

    void setIcon(const QString& iconKey) { m_instIcon = iconKey; }
    QString instIcon() const { return m_instIcon; }

    void setGroup(const QString& group) { m_instGroup = group; }
    QString group() const { return m_instGroup; }

    void setStagingPath(const QString& path) { m_stagingPath = path; }
    QString stagingPath() const { return m_stagingPath; }

    // The result replaces the existing instance of that id instead of becoming a new one.
    void setOverride(bool replace, const QString& originalInstanceId = QString())
    {
        m_override = replace;
        if (!originalInstanceId.isEmpty())
            m_originalInstanceId = originalInstanceId;
    }
    bool shouldOverride() const { return m_override; }
    QString originalInstanceId() const { return m_originalInstanceId; }

    void setConfirmUpdate(bool confirm) { m_confirmUpdate = confirm; }
    bool shouldConfirmUpdate() const { return m_confirmUpdate; }

    // Whether what the task stages comes from outside the user's own instances (a pack, an archive,
    // another program's folder): the staging then holds it to the rules of PackGuard before the
    // commit. A copy of one of the user's own instances keeps what it holds.
    virtual bool bringsOutsideFiles() const { return true; }

    // A file outside the instance that goes only once the staging folder has been committed (one
    // the user chose to move in): a failed or retried commit must not lose it.
    void removeOnceCommitted(const QString& path) { m_removeOnceCommitted.append(path); }
    QStringList filesToRemoveOnceCommitted() const { return m_removeOnceCommitted; }

    // What an update changes in the instance it replaces is left to the commit, which makes the
    // changes only once every check has passed and undoes them when it fails: the old version's
    // files that go (each with the folder it must stay inside), and the settings the instance takes.
    struct Removal {
        QString path;
        QString folder;
    };
    void removeAtCommit(const QString& path, const QString& folder) { m_removeAtCommit.append({path, folder}); }
    QList<Removal> removalsAtCommit() const { return m_removeAtCommit; }
    // Whether the user agreed that the old version's files under saves/ go too: without that the
    // commit keeps every file there, whichever road scheduled it.
    void setSavesMayGo(bool may) { m_savesMayGo = may; }
    bool savesMayGo() const { return m_savesMayGo; }
    using SettingsChange = std::function<void(BaseInstance& replaced)>;
    void setReplacedSettingsChange(SettingsChange change) { m_replacedSettingsChange = std::move(change); }
    const SettingsChange& replacedSettingsChange() const { return m_replacedSettingsChange; }

    // Takes over what the commit does with the result of a task that ran on this one's behalf.
    void adoptCommitOf(const InstanceTask& other)
    {
        setOverride(other.shouldOverride(), other.originalInstanceId());
        m_removeOnceCommitted.append(other.m_removeOnceCommitted);
        m_removeAtCommit.append(other.m_removeAtCommit);
        m_savesMayGo = m_savesMayGo || other.m_savesMayGo;
        if (other.m_replacedSettingsChange)
            m_replacedSettingsChange = other.m_replacedSettingsChange;
    }

protected:
    SettingsObjectPtr m_globalSettings;
    QString m_instIcon;
    QString m_instGroup;
    QString m_stagingPath;
    bool m_override = false;
    bool m_confirmUpdate = true;
    QString m_originalInstanceId;
    QStringList m_removeOnceCommitted;
    QList<Removal> m_removeAtCommit;
    bool m_savesMayGo = false;
    SettingsChange m_replacedSettingsChange;
};
