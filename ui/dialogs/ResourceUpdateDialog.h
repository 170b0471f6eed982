#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QUrl>
#include <functional>
#include <tuple>

#include "ResourceDownloadTask.h"
#include "ReviewMessageBox.h"
#include "Version.h"
#include "content/Resource.h"
#include "flame/FlameAPI.h"
#include "modplatform/CheckUpdateTask.h"

class BaseInstance;
class ConcurrentTask;
class EnsureMetadataTask;
class ResourceFolderModel;
class QTreeWidgetItem;

// Checks chosen installed resources for newer versions on Modrinth and CurseForge, first giving
// resources without metadata one by hash, and offers the updates for review. The caller runs
// checkCandidates, then the dialog, then the tasks of getTasks. Lives on the caller's stack and
// borrows the folder model and the instance for its whole life; it shares the candidates, so a
// rescan of the folder while it asks or shows the updates frees none of them.
class ResourceUpdateDialog final : public ReviewMessageBox {
    Q_OBJECT
public:
    using DownloadTaskPtr = shared_qobject_ptr<ResourceDownloadTask>;

    ResourceUpdateDialog(QWidget* parent,
                         BaseInstance* instance,
                         ResourceFolderModel* resourceModel,
                         QList<Resource::Ptr> candidates,
                         bool includeDeps,
                         QList<ModPlatform::ModLoaderType> loaders);
    ~ResourceUpdateDialog() override;

    void checkCandidates();
    QList<DownloadTaskPtr> getTasks() const;

    bool wasAborted() const { return aborted; }
    bool hasNoUpdates() const { return noUpdates; }

private Q_SLOTS:
    void onMetadataEnsured(Resource* resource);
    void onMetadataFailed(Resource* resource,
                          bool tryOthers = false,
                          ModPlatform::ResourceProvider firstChoice = ModPlatform::ResourceProvider::Modrinth);

private:
    bool ensureMetadata();
    // Hands the task's answers on; a failed look-up is kept as the reason for the resources it missed.
    void watchMetadataSearch(EnsureMetadataTask* task, ModPlatform::ResourceProvider provider, std::function<void(Resource*)> onFailed);
    void appendResource(const CheckUpdateTask::Update& info, const QStringList& requiredBy = {});
    // Puts the browser of a changelog into its row once the row is opened.
    void showChangelog(QTreeWidgetItem* item);
    void showError(const QString& reason);
    void showWarnings(const Task& task);
    void abortAndClose();
    // 1 when the task succeeded under its progress dialog.
    bool runWithProgress(Task* task, const QString& title);

    QWidget* hostWidget;
    shared_qobject_ptr<CheckUpdateTask> modrinthCheckTask;
    shared_qobject_ptr<CheckUpdateTask> flameCheckTask;
    ResourceFolderModel* resourceModel;
    QList<Resource::Ptr> heldCandidates;
    QList<Resource*> candidates;
    QList<Resource*> modrinthToUpdate;
    QList<Resource*> flameToUpdate;
    shared_qobject_ptr<ConcurrentTask> secondTryMetadata;
    QList<QPair<Resource*, QString>> failedMetadata;
    QHash<Resource*, QString> metadataLookupFailures;
    QList<std::tuple<Resource*, QString, QUrl>> failedCheckUpdate;
    // By row rather than by name: two rows of one name keep their own tasks.
    QHash<const QTreeWidgetItem*, DownloadTaskPtr> downloadTasks;
    // Changelog rows not opened yet, with whether their text is Markdown: a browser for each of
    // hundreds of updates would take longer to make than the check itself.
    QHash<const QTreeWidgetItem*, bool> closedChangelogs;
    BaseInstance* instance;
    bool noUpdates = false;
    bool aborted = false;
    bool includeDeps;
    QList<ModPlatform::ModLoaderType> loaders;
    // The check tasks hold references to these while they run.
    QList<Version> gameVersions;
    FlameAPI flameApi;
};
