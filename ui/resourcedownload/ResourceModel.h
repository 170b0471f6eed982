#pragma once

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "ConcurrentTask.h"
#include "ResourceDownloadTask.h"
#include "modplatform/ModIndex.h"
#include "modplatform/ResourceAPI.h"

class NetJob;
class ResourceFolderModel;

namespace ResourceDownload {

using DownloadTaskPtr = shared_qobject_ptr<ResourceDownloadTask>;

// The result list of one download page: one platform and one kind. Searches page by page, answers
// "#<id>" with that one project, loads the versions and information of the chosen row, fetches the
// logos and keeps the versions chosen for download. Request callbacks may arrive after the model is
// gone; each holds a QPointer to it and does nothing then.
class ResourceModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString search_term MEMBER m_search_term WRITE setSearchTerm)
public:
    enum class SearchState { None, CanFetchMore, ResetRequested, Finished };

    explicit ResourceModel(ResourceAPI* api);
    ~ResourceModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    virtual QString debugName() const { return QStringLiteral("ResourceDownload (Model)"); }
    virtual QString metaEntryBase() const = 0;
    virtual QVariant getInstalledPackVersion(ModPlatform::IndexedPack::Ptr) const { return {}; }
    virtual bool optedOut(const ModPlatform::IndexedVersion&) const { return false; }
    virtual bool checkFilters(ModPlatform::IndexedPack::Ptr) { return true; }
    virtual bool checkVersionFilters(const ModPlatform::IndexedVersion& version) { return !optedOut(version); }
    virtual bool isPackInstalled(ModPlatform::IndexedPack::Ptr) const { return false; }

    void setSortIndex(int index) { m_sort_index = index; }
    int sortIndex() const { return m_sort_index; }
    QString searchTerm() const { return m_search_term; }
    Task::Ptr activeSearchJob() const { return m_search_job; }
    // Whether a search is under way, also while it still waits for what its arguments need.
    bool searching() const { return m_search_waiting || (m_search_job && m_search_job->isRunning()); }
    SearchState searchState() const { return m_search_state; }
    const ResourceAPI& api() const { return *m_api; }
    std::optional<ResourceAPI::SortingMethod> getCurrentSortingMethodByIndex() const;
    ModPlatform::IndexedPack::Ptr packAt(int row) const { return m_packs.value(row); }

Q_SIGNALS:
    void versionListUpdated(const QModelIndex& index);
    void projectInfoUpdated(const QModelIndex& index);
    // A search (text or "#id" lookup) ended, whatever its outcome; rows are in place.
    void searchFinished();

public Q_SLOTS:
    void fetchMore(const QModelIndex& parent) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void setSearchTerm(const QString& term) { m_search_term = term; }

    virtual ResourceAPI::SearchArgs createSearchArguments() = 0;
    virtual ResourceAPI::VersionSearchArgs createVersionsArguments(const QModelIndex&) = 0;
    virtual ResourceAPI::ProjectInfoArgs createInfoArguments(const QModelIndex&) = 0;

    virtual void search();
    virtual void loadEntry(const QModelIndex&);
    void refresh();

    std::optional<QIcon> getIcon(const QModelIndex& index, const QUrl& url);

    void addPack(ModPlatform::IndexedPack::Ptr pack,
                 ModPlatform::IndexedVersion& version,
                 ResourceFolderModel* packs,
                 bool isIndexed = false,
                 QString downloadReason = QStringLiteral("standalone"));
    void removePack(const QString& rem);
    QList<DownloadTaskPtr> selectedPacks() const { return m_selected; }

protected:
    // Runs then once the search arguments can be built; the texture-pack models wait for the game's
    // version list here without blocking the event loop.
    virtual void prepareSearch(std::function<void()> then) { then(); }

    void runInfoJob(Task::Ptr task);
    // The job, holding a share of the platform object that made it until it is destroyed.
    Task::Ptr holdingTheApi(Task::Ptr job) const;
    void searchRequestFailed(const QString& reason, int code);
    void searchRequestAborted();
    void clearRows();
    void startSearch();
    // A fetched logo read into an image: kept and announced to the rows that show it.
    void logoDecoded(const QUrl& url, const QString& path, QImage image);
    void announceArrivedLogos();

    SearchState m_search_state = SearchState::None;
    int m_next_search_offset = 0;
    QString m_search_term;
    // A "#<id>" term the platform did not know: searched as text while it stays the term, so the
    // next pages of that text search do not start over with the lookup.
    QString m_text_fallback_term;
    int m_sort_index = 0;
    // Shared with every job made through it: the platform object must outlive its jobs, and a job
    // can outlive the model (a page closed with a request under way, its job still held elsewhere).
    std::shared_ptr<const ResourceAPI> m_api;
    Task::Ptr m_search_job;
    ConcurrentTask::Ptr m_info_job;
    // Made on the first logo asked for and kept for the model's life; every logo download joins it.
    shared_qobject_ptr<NetJob> m_icon_job;
    QSet<QUrl> m_icons_in_flight;
    QSet<QUrl> m_failed_icons;
    // The logo files fetched in this model's life: a pixmap the cache dropped is read again from
    // its file, not downloaded again.
    QHash<QUrl, QString> m_icon_files;
    // The logo texts of the rows that asked for an address being fetched, to find them on arrival
    // by their text rather than by parsing every row's address.
    QHash<QUrl, QSet<QString>> m_icon_texts;
    // The rows by logo text, built on the first arrival after the rows changed: a scan of every
    // row per arrival made a long list quadratic.
    QHash<QString, QList<int>> m_rows_by_logo;
    bool m_rows_by_logo_valid = false;
    // The logo texts arrived since the last announcement. Every change announced to a list view
    // lays out and repaints all its rows, so arrivals are announced together, at most once a frame.
    QSet<QString> m_arrived_texts;
    QTimer m_announce_timer;
    QElapsedTimer m_last_announce;
    QList<ModPlatform::IndexedPack::Ptr> m_packs;
    QList<DownloadTaskPtr> m_selected;
    bool m_search_waiting = false;
    int m_search_generation = 0;  // bumped by every reset, so a late waiting step knows it is stale
};

}  // namespace ResourceDownload
