#pragma once

#include <QAbstractListModel>
#include <QBrush>
#include <QDir>
#include <QFileSystemWatcher>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <optional>

#include "ConcurrentTask.h"
#include "Task.h"
#include "content/Resource.h"
#include "modplatform/ModIndex.h"

class BaseInstance;
class QMimeData;

// The list model over one content folder of an instance (mods, resource packs, texture packs,
// shader packs, data packs; each kind is a subclass). It watches the folder and its index
// folder, rescans them on the global thread pool when they change, merges each scan into its
// rows with the fewest row changes, and has every new or changed resource parsed by a job or a
// task of its kind. The game instance owns the models; pages borrow them. All model state is
// touched on the GUI thread only.
class ResourceFolderModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Header section resize modes, with the values of QHeaderView's.
    enum ResizeMode { Interactive = 0, Stretch = 1, Fixed = 2, ResizeToContents = 3 };

    ResourceFolderModel(const QDir& dir, BaseInstance* instance, bool is_indexed, bool create_dir, QObject* parent = nullptr);
    ~ResourceFolderModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    // The same for every row, so that the proxy answers them without mapping its rows back:
    // the tree asks them twice per row at every layout.
    Qt::ItemFlags flags(const QModelIndex& index) const final;
    Qt::ItemFlags rowFlags() const;

    // Names the stored column settings of the pages showing this kind of model.
    virtual QString id() const { return QStringLiteral("resource"); }

    // Watches the index folder and the folder, and scans; false when already watching (the
    // next scan still deletes orphan metadata files).
    virtual bool startWatching() { return startWatching({indexDir().absolutePath(), m_dir.absolutePath()}); }
    virtual bool stopWatching() { return stopWatching({indexDir().absolutePath(), m_dir.absolutePath()}); }
    bool isWatching() const { return m_is_watching; }

    // Where the metadata files lie: "<folder>/.index".
    virtual QDir indexDir() const { return QDir(QStringLiteral("%1/.index").arg(m_dir.absolutePath())); }

    // Copies a file or folder into the folder; true when the copy is in place. A refusal is told
    // through installFailed().
    virtual bool installResource(QString path);
    // Installs a downloaded CurseForge file together with its metadata, asynchronously.
    virtual void installResourceWithFlameMetadata(QString path, ModPlatform::IndexedVersion& vers);
    // Deletes for good the resource of that file name (without ".disabled").
    virtual bool uninstallResource(const QString& file_name, bool preserve_metadata = false);
    // Deletes the resources of the rows (to the trash where allowed) with their metadata;
    // false when any of them could not be deleted.
    virtual bool deleteResources(const QModelIndexList& indexes);
    virtual void deleteMetadata(const QModelIndexList& indexes);
    // Enables or disables by renaming; false when the user declined or any rename failed.
    virtual bool setResourceEnabled(const QModelIndexList& indexes, EnableAction action);

    // Starts a scan; false when one is running, which schedules one more after it.
    virtual bool update();
    virtual void resolveResource(Resource::Ptr res);

    qsizetype size() const { return m_resources.size(); }
    bool empty() const { return m_resources.isEmpty(); }
    Resource& at(int index) { return *m_resources[index].get(); }
    const Resource& at(int index) const { return *m_resources.at(index).get(); }
    QList<Resource*> allResources();
    QList<Resource*> selectedResources(const QModelIndexList& indexes);
    // The same, shared: a holder that lives across a rescan keeps its resources alive.
    QList<Resource::Ptr> allSharedResources() const { return m_resources; }
    QList<Resource::Ptr> selectedSharedResources(const QModelIndexList& indexes) const;
    Resource::Ptr find(const QString& id);
    const QDir& dir() const { return m_dir; }
    BaseInstance* instance() const { return m_instance; }
    // For the instance as it goes while others may still hold the model: no scan is started or
    // taken any more, running work is stopped, and the instance is forgotten.
    void stopForInstance();
    bool hasPendingParseTasks() const { return !m_active_parse_tasks.isEmpty() || !m_active_parse_jobs.isEmpty(); }
    // Whether the last parse of the row's resource failed (the row stays, marked).
    bool parseFailed(int row) const;

    QBrush rowBackground(int row) const;
    QString instDirPath() const;

    // The column tables, for the pages that lay out a view over the model.
    QStringList columnNames(bool translated = true) const { return translated ? m_column_names_translated : m_column_names; }
    const QList<SortType>& columnSortKeys() const { return m_column_sort_keys; }
    QList<ResizeMode> columnResizeModes() const { return m_column_resize_modes; }
    QList<bool> columnsHideable() const { return m_columns_hideable; }

    // The stored view state of the pages of this kind (Base64 text of the header's state in
    // the instance's settings; the visibility per column in the instance's or the global
    // settings, by the instance's override).
    QByteArray savedHeaderState();
    void saveHeaderState(const QByteArray& state);
    bool columnsOverride();
    void setColumnsOverride(bool override);
    // Whether each column is shown by the stored visibility; columns that cannot be hidden
    // are always shown.
    QList<bool> columnsShown();
    void saveColumnsShown(const QList<bool>& shown);
    // Calls the handler, while context lives, when the global visibility of this kind changes
    // and the instance does not override it.
    QMetaObject::Connection connectColumnVisibilityChanged(QObject* context, std::function<void()> handler);

    // The sort and filter proxy between a folder model and its view: sorts by the resources'
    // own comparison of the column's key, filters with Resource::applyFilter.
    class ProxyModel : public QSortFilterProxyModel {
    public:
        explicit ProxyModel(QObject* parent = nullptr) : QSortFilterProxyModel(parent) {}

        // Filters every row again, keeping the order of the rows.
        void refilter() { invalidateFilter(); }

        Qt::ItemFlags flags(const QModelIndex& index) const override;
        void setSourceModel(QAbstractItemModel* model) override;

    protected:
        bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;
        bool lessThan(const QModelIndex& source_left, const QModelIndex& source_right) const override;

    private:
        // Prepared from the expression at the first row it filters, kept while the expression stays.
        mutable std::optional<TextFilter> m_filter;
        // The source as a folder model, looked up once: a sort asks for it at every comparison.
        QPointer<ResourceFolderModel> m_folder;
    };

Q_SIGNALS:
    void updateFinished();
    void parseFinished();
    // A file or folder given to installResource() was not added, for the reason given.
    void installFailed(const QString& path, const QString& reason);

protected:
    virtual Task* createUpdateTask();
    virtual Task* createPreUpdateTask() { return nullptr; }
    // Called on the scanning thread: must not touch the model.
    virtual Resource* createResource(const QFileInfo& info) { return new Resource(info); }
    virtual Task* createParseTask(Resource&) { return nullptr; }
    // What reading a file gives back, applied to its resource on the model's thread; empty when
    // the file could not be read.
    using ParseAnswer = std::function<void(Resource&)>;
    using ParseJob = std::function<ParseAnswer()>;
    // A kind whose reading needs nothing but the file's path returns a job here instead of a
    // task. The jobs run on the global thread pool, as many at once as tasks would, and take
    // the next file without waiting for this thread; their answers come back in batches, so
    // that a folder of thousands costs this thread a turn per batch, not several per file.
    // The job runs on another thread: it must not touch the model or the resource.
    virtual ParseJob createParseJob(const Resource&) { return {}; }

    bool startWatching(const QStringList& paths);
    bool stopWatching(const QStringList& paths);

    void applyUpdates(QSet<QString>& current_set, QSet<QString>& new_set, QMap<QString, Resource::Ptr>& new_resources);

    // Stops taking results and waits for the background work of the model. Every concrete
    // model calls it first thing in its destructor, so that no scan calls into a part of the
    // object that is already gone; the base destructor calls it again.
    void shutDown();
    bool isShuttingDown() const { return m_shutting_down; }

    // What the cells of a column show: one of the common cells of every kind, the kind's image,
    // or texts of the kind's own (cellData), optionally explained by the header's tool tip.
    enum class Cell { Enable, Name, Date, Provider, Size, FileName, Image, Own, OwnWithExplanation };

    // One column of a kind's table. The texts are marked with QT_TR_NOOP where the table is
    // written and translated in the context of the model's own class.
    struct Column {
        const char* name;     // untranslated: the key of the stored visibility
        const char* toolTip;  // of the header; nullptr for none
        SortType sortKey;
        Cell cell;
        QSize headerSizeHint = {};  // none unless valid
    };
    // Fills the column tables; called once by the constructor of each kind.
    void setColumns(const QList<Column>& columns);

    // The kind's own cells of its Own columns, and the image of its Image column.
    virtual QVariant cellData(const Resource&, int /*column*/, int /*role*/) const { return {}; }
    virtual QVariant cellImage(const Resource&, QSize) const { return {}; }

    // The resource of the index's row; nullptr for an invalid index or a row out of range.
    const Resource* resourceAt(const QModelIndex& index) const;
    void emitRowChanged(int row);

    QString translatedIssue(const char* issue) const;
    // The game version of the owning instance; nullopt when it is no game instance.
    std::optional<QString> instanceGameVersion() const;

protected Q_SLOTS:
    void directoryChanged(QString);
    virtual void onUpdateSucceeded();
    virtual void onUpdateFailed() {}
    virtual void onParseSucceeded(int ticket, QString resource_id);
    virtual void onParseFailed(int ticket, QString resource_id);

protected:
    QDir m_dir;
    BaseInstance* m_instance;
    QFileSystemWatcher m_watcher;
    bool m_is_watching = false;
    bool m_is_indexed;
    bool m_first_folder_load = true;

    Task::Ptr m_current_update_task;
    // The steps before the scan and the scan, while they run.
    QPointer<Task> m_update_sequence;
    bool m_scheduled_update = false;

    QList<Resource::Ptr> m_resources;
    QMap<QString, int> m_resources_index;
    // Rows of the last scan not yet added, and whether the scan has finished meanwhile.
    QList<Resource::Ptr> m_pending_additions;
    bool m_finish_after_additions = false;

    // The real path of the folder, resolved at the first link check after a scan.
    mutable std::optional<QString> m_real_folder;
    ConcurrentTask m_helper_thread_task;
    bool m_helper_thread_started = false;
    QMap<int, Task::Ptr> m_active_parse_tasks;
    std::atomic<int> m_next_resolution_ticket = 0;

private:
    QVariant commonCell(int row, const Resource& resource, Cell cell, int role) const;
    Resource::Links linksOf(const Resource& resource) const;
    void onUpdateFinished();
    void installAfterMetadata(const QString& path, std::shared_ptr<QByteArray> response, ModPlatform::IndexedVersion version);
    QString settingKey(const char* suffix) const;
    std::shared_ptr<class SettingsObject> visibilitySettings();
    void rebuildIndex();
    void addPendingSlice();

    // For a resource being replaced or removed: its parse under way is aborted (a task), or its
    // answer dropped when it comes (a job).
    void abortParse(const Resource& resource);
    // The row of the resource a parse was started for, while it is still that resource; -1 else.
    int parsedRow(int ticket, const QString& resource_id) const;
    // The queue of parse jobs and their answers, shared with the pool threads that run them.
    struct ParseJobs;
    static void runParseJobs(const std::shared_ptr<ParseJobs>& jobs);
    void queueParseJob(int ticket, ParseJob job);
    void takeParseAnswers();
    std::shared_ptr<ParseJobs> m_parse_jobs;
    // The jobs whose answer has not been taken, by ticket: the resource's id, empty once the
    // resource was replaced or removed.
    QHash<int, QString> m_active_parse_jobs;
    // This model's own runs on the global pool that call back into it, its scans and its helper
    // task: its end waits for these, not for the pool's other work.
    struct PoolWork;
    void startOnPool(QRunnable* runnable);
    std::shared_ptr<PoolWork> m_pool_work;

    QStringList m_column_names;
    QStringList m_column_names_translated;
    QStringList m_column_tool_tips;
    QList<SortType> m_column_sort_keys;
    QList<ResizeMode> m_column_resize_modes;
    QList<bool> m_columns_hideable;
    QList<Cell> m_column_cells;
    QList<QSize> m_header_size_hints;

    QSet<const Resource*> m_parse_failed;
    QList<Task::Ptr> m_pending_metadata_jobs;
    bool m_shutting_down = false;
    bool m_shut_down = false;
};
