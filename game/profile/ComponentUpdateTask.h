#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "Component.h"
#include "Mode.h"
#include "Task.h"

class PackProfile;
namespace Meta {
class Version;
class VersionList;
}  // namespace Meta

// Brings a component list into a loaded and consistent state: attaches version data to every
// component (its patch file, else the metadata, fetched when online), applies pending update
// actions, checks the requirements, adds missing components and changes or drops dependency-only
// ones, and records problems on the components. Started and held by PackProfile::resolve; runs on
// the GUI thread in cycles until a resolution changes nothing more.
class ComponentUpdateTask : public Task {
    Q_OBJECT
public:
    enum class Mode { CheckOnly = 0, Resolve = 1 };

    ComponentUpdateTask(Mode mode, Net::Mode netMode, PackProfile* list);
    ~ComponentUpdateTask() override;

    bool canAbort() const override;
    Net::Mode netMode() const { return m_netMode; }

    // Resolutions that keep changing versions give up after this many cycles.
    static constexpr int kMaxCycles = 32;

public Q_SLOTS:
    bool abort() override;

protected:
    void executeTask() override;

private:
    enum class LoadResult { Loaded = 0, NeedsRemote = 1, Failed = 2 };

    struct RemoteLoadStatus {
        enum class Kind { Index, List, Version } kind = Kind::Version;
        qsizetype componentIndex = 0;
        QString uid;  // of the component the load is for, to find it again
        bool finished = false;
        bool succeeded = false;
        QString error;  // why a failed load failed
        Task::Ptr task;
    };

    // Offline nothing can be fetched: what is missing, and how to get it.
    static QString notStoredText(const QString& components);
    void loadComponents();
    LoadResult loadComponent(const ComponentPtr& component, Task::Ptr& loadTask);
    void remoteLoadSucceeded(qsizetype taskIndex);
    void remoteLoadFailed(qsizetype taskIndex, const QString& error);
    void checkIfAllFinished();
    void resolveDependencies(bool checkOnly);
    void finalizeComponents();

    void performUpdateActions();
    bool abandoned() const { return m_abortRequested || !m_profile; }
    QList<ComponentPtr> collectTreeLinked(const QString& uid);
    // Loads the version of a component after its version was set.
    void ensureLoaded(const ComponentPtr& component);
    // The metadata version, loaded online in a nested loop, or offline from the local copy only.
    std::shared_ptr<Meta::Version> loadVersionNow(const QString& uid, const QString& version);
    void loadListNow(const std::shared_ptr<Meta::VersionList>& list);
    // Ends the task when it was aborted or its list went away meanwhile; true when it did.
    bool stopIfAbandoned();
    QString instanceName() const;

    QPointer<PackProfile> m_profile;
    QList<RemoteLoadStatus> m_remoteLoads;
    bool m_allLoadsSucceeded = true;
    qsizetype m_loadsInProgress = 0;
    Mode m_mode;
    Net::Mode m_netMode;
    bool m_abortRequested = false;
    int m_cycles = 0;
};
