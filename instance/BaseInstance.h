#pragma once

#include <QAtomicInt>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

#include "QObjectPtr.h"
#include "Task.h"
#include "settings/SettingsObject.h"
#include "versionfile/RuntimeContext.h"

class QMenu;
class LaunchTask;
class LogModel;
struct AuthSession;
struct MinecraftTarget;
using AuthSessionPtr = std::shared_ptr<AuthSession>;
using MinecraftTargetPtr = std::shared_ptr<MinecraftTarget>;

// Where a desktop shortcut of an instance was saved.
enum class ShortcutTarget { Desktop = 0, Applications = 1, Other = 2 };

// One desktop shortcut registered for an instance (the instance setting "shortcuts").
struct ShortcutData {
    QString name;
    QString filePath;
    ShortcutTarget target = ShortcutTarget::Other;
};

// One instance: a folder in the instances folder with its "instance.cfg", and the state every
// kind of instance shares. The game layer derives the real game instance; NullInstance stands
// for folders of an unknown kind. The instance list owns the instances; everyone else shares
// them through BaseInstance::Ptr, so a running instance outlives its row. GUI thread only,
// except the running count, which is atomic.
class BaseInstance : public QObject {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<BaseInstance>;
    enum Status { Present = 0, Gone = 1 };
    Q_ENUM(Status)

    BaseInstance(SettingsObjectPtr globalSettings, SettingsObjectPtr settings, const QString& rootDir);
    ~BaseInstance() override;

    virtual void saveNow() = 0;
    virtual QString id() const;
    virtual QString gameRoot() const;
    virtual QString modsRoot() const = 0;
    virtual QStringList extraArguments();
    virtual QSet<QString> traits() const = 0;
    // Registers the kind's own settings first, so they are always there.
    virtual SettingsObjectPtr settings();
    virtual void loadSpecificSettings() = 0;
    virtual QList<Task::Ptr> createUpdateTask() = 0;
    virtual shared_qobject_ptr<LaunchTask> createLaunchTask(AuthSessionPtr session, MinecraftTargetPtr targetToJoin) = 0;
    virtual QProcessEnvironment createEnvironment() = 0;
    virtual QProcessEnvironment createLaunchEnvironment() = 0;
    virtual QStringList getLogFileSearchPaths() = 0;
    virtual QString getStatusbarDescription() = 0;
    virtual QString instanceConfigFolder() const = 0;
    virtual QMap<QString, QString> getVariables() = 0;
    virtual QString typeName() const = 0;
    virtual void updateRuntimeContext();
    virtual bool canLaunch() const;
    virtual bool canEdit() const = 0;
    virtual bool canExport() const = 0;
    virtual void populateLaunchMenu(QMenu* menu) = 0;
    virtual QStringList verboseDescription(AuthSessionPtr session, MinecraftTargetPtr targetToJoin) = 0;

    QString instanceRoot() const { return m_rootDir; }

    QString name() const;
    void setName(const QString& name);
    QString iconKey() const;
    void setIconKey(const QString& key);
    bool isPinned() const;
    void setPinned(bool pinned);
    bool isForceOfflineSession() const;

    QString getPreLaunchCommand();
    QString getPostExitCommand();

    QString getManagedPackID() const;
    QString getManagedPackName() const;
    QString getManagedPackVersionName() const;
    void setManagedPack(const QString& type, const QString& id, const QString& name, const QString& versionId, const QString& versionName);
    void copyManagedPack(BaseInstance& other);

    QStringList getLinkedInstances() const;
    // Parsed anew on every call; records whose file is gone are left out.
    QList<ShortcutData> shortcuts() const;

    bool isLegacy() const;

    qint64 totalTimePlayed() const;
    qint64 lastTimePlayed() const;
    qint64 lastLaunch() const;
    void resetTimePlayed();
    // Called by the launch when the game process starts (true, invalid time; keep the result)
    // and when it has ended (false, the kept time).
    QDateTime setMinecraftRunning(bool running, const QDateTime& startTime);

    void setRunning(bool running);
    bool isRunning() const;
    // Marked by an update for as long as its commit moves the instance's files, during which no
    // launch starts. Counted: a second update over the instance may try meanwhile.
    void setUpdating(bool updating);
    bool isUpdating() const { return m_updatingCount.loadAcquire() > 0; }
    int runningCount() const { return m_runningCount.loadRelaxed(); }

    shared_qobject_ptr<LaunchTask> launchTask() const;
    void setLaunchTask(shared_qobject_ptr<LaunchTask> task);
    // The newest launch that has not ended yet. With two copies of the instance running, the one
    // that ended must not hide the one still running.
    shared_qobject_ptr<LaunchTask> runningLaunchTask() const;
    // Called by a launch when it ends, whether or not anyone still holds it.
    void launchEnded(const LaunchTask* task);
    // The launch a console was opened for (its failure, its game's start), shown over the running
    // one until the next launch starts.
    shared_qobject_ptr<LaunchTask> consoleLaunch() const;
    void setConsoleLaunch(shared_qobject_ptr<LaunchTask> task);
    // The log of the launch that ended last. The launch itself goes with whoever ran it; its log
    // stays here for a log page opened afterwards, unless it was let go to keep the logs kept for
    // all instances within their bound.
    shared_qobject_ptr<LogModel> lastLaunchLog() const { return m_lastLaunchLog; }
    void setLastLaunchLog(shared_qobject_ptr<LogModel> log);
    void letGoOfLastLaunchLog();
    bool lastLaunchLogLetGo() const { return m_lastLaunchLogLetGo; }

    Status status() const { return m_status; }
    void invalidate();

    bool hasCrashed() const { return m_crashed; }
    void setCrashed(bool crashed);
    bool hasVersionBroken() const { return m_hasBrokenVersion; }
    void setVersionBroken(bool broken);
    bool hasModUpdates() const { return m_hasModUpdates; }
    int modUpdateCount() const { return m_modUpdateCount; }
    void setModUpdateCount(int count);

    bool isSpecificSettingsLoaded() const { return m_specificSettingsLoaded; }
    void setSpecificSettingsLoaded(bool loaded) { m_specificSettingsLoaded = loaded; }

    SettingsObjectPtr globalSettings() const { return m_globalSettings; }
    const RuntimeContext& runtimeContext() const { return m_runtimeContext; }

Q_SIGNALS:
    void propertiesChanged(BaseInstance* instance);
    void launchTaskChanged(shared_qobject_ptr<LaunchTask> task);
    void consoleLaunchChanged(shared_qobject_ptr<LaunchTask> task);
    void runningStatusChanged(bool running);
    void profilerChanged();
    void statusChanged(BaseInstance::Status from, BaseInstance::Status to);

public Q_SLOTS:
    void iconUpdated(QString key);

protected:
    QString m_rootDir;
    SettingsObjectPtr m_settings;
    QAtomicInt m_runningCount;
    QAtomicInt m_updatingCount;
    std::weak_ptr<LaunchTask> m_launchTask;
    // Oldest first; a launch leaves when it ends.
    QList<std::weak_ptr<LaunchTask>> m_runningLaunches;
    std::weak_ptr<LaunchTask> m_consoleLaunch;
    shared_qobject_ptr<LogModel> m_lastLaunchLog;
    bool m_lastLaunchLogLetGo = false;
    RuntimeContext m_runtimeContext;

private:
    void registerBaseSettings();

    Status m_status = Present;
    mutable QString m_cachedId;
    bool m_crashed = false;
    bool m_hasModUpdates = false;
    bool m_hasBrokenVersion = false;
    int m_modUpdateCount = 0;
    SettingsObjectPtr m_globalSettings;
    bool m_specificSettingsLoaded = false;
    // Monotonic clocks of the running game sessions, by their start time in milliseconds:
    // a wall clock set back or forward meanwhile does not change the time played.
    QHash<qint64, QElapsedTimer> m_sessionClocks;
};
