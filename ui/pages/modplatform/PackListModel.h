#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QMap>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "Task.h"
#include "modplatform/ModIndex.h"
#include "modplatform/ResourceAPI.h"
#include "widgets/ModFilterWidget.h"

// What the two modpack list models share: the paged search of one platform, 25 hits a page as
// the view scrolls, the lookup of a single project by "#<id>", the logos downloaded once into
// the HTTP cache, and the roles the row painter and the page read. A platform model supplies
// its API, its cache base and how it reads a term and a sort choice.
class PackListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum SearchState { Idle = 0, MoreAvailable = 1, ResetPending = 2, Done = 3 };
    static constexpr int kPageSize = 25;

    explicit PackListModel(QObject* parent = nullptr);
    ~PackListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void fetchMore(const QModelIndex& parent) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Starts a new search when the term, the sort choice or the filter differs from the last one,
    // and asks again for the page of the last one when it failed.
    void searchFor(const QString& term, int sortIndex, std::shared_ptr<ModFilterWidget::Filter> filter, bool filterChanged);
    // Asks again for the page the last search failed on; nothing when none failed.
    void searchAgain();
    bool hasFailed() const { return m_failed; }
    // The search or lookup request while it runs, else none.
    Task::Ptr runningSearchJob() const;
    // Calls back at once with the logo's cache file when the logo is loaded; otherwise only asks for it.
    void fetchLogo(const QString& logoName, const QString& logoUrl, std::function<void(QString)> callback);

    SearchState searchState() const { return m_searchState; }
    int nextOffset() const { return m_nextOffset; }

Q_SIGNALS:
    // A search or lookup the platform did not answer; the rows found before stay.
    void searchFailed(const QString& reason);

public Q_SLOTS:
    void searchRequestFinished(QList<ModPlatform::IndexedPack::Ptr>& packs);
    void searchRequestFailed(const QString& reason, int code);
    void searchRequestForOneSucceeded(ModPlatform::IndexedPack::Ptr pack);
    void logoFailed(const QString& logo);
    void logoLoaded(const QString& logo, const QIcon& out);
    void performPaginatedSearch();

protected:
    virtual const ResourceAPI& api() const = 0;
    virtual QString cacheBase() const = 0;
    virtual QString logoJobName(const QString& logo) const = 0;
    // The project id a term asks for, or nothing when the term is searched as text.
    virtual std::optional<QString> lookupId(const QString& term) const = 0;
    // The sort the platform is sent for the page's sort choice; nothing when the choice is none.
    virtual std::optional<ResourceAPI::SortingMethod> sorting(int sortIndex) const = 0;
    // The name of the page the list belongs to, for the message about an old API version.
    virtual QString ownerName() const = 0;

private:
    void restartSearch();
    void requestLogo(const QString& logo, const QString& url);
    QString logoPath(const QString& logo) const;
    void showFailure(const QString& reason, int code) const;
    // Whether a request's answer still belongs to the search shown.
    bool current(quint64 request) const { return request == m_requestSerial; }

    QList<ModPlatform::IndexedPack::Ptr> m_packs;
    QStringList m_logoFailures;
    QStringList m_logosInFlight;
    QMap<QString, QIcon> m_logos;
    QString m_searchTerm;
    int m_sortIndex = 0;
    std::shared_ptr<ModFilterWidget::Filter> m_filter;
    int m_nextOffset = 0;
    SearchState m_searchState = Idle;
    Task::Ptr m_searchJob;
    quint64 m_requestSerial = 0;
    bool m_searched = false;
    bool m_failed = false;
};
