#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QSortFilterProxyModel>
#include <QString>
#include <functional>

#include "NetJob.h"
#include "ftb/FTBPackManifest.h"

namespace Ftb {

// The state of one pack logo in the HTTP cache.
struct Logo {
    QString filePath;
    NetJob::Ptr job;  // empty once the download has ended
    QIcon icon;       // null until a picture was read
    bool failed = false;
};

// The public packs of the FTB modpacks service: the id list first, then its packs several at a time,
// each pack with at least one version becoming a row as its answer arrives, at its place in the
// service's order. The list and its packs are one job, so that what the rows hold stays under the
// job's one bound and the list may name no more packs than the job asks for; past either the list
// fails as too large. Logos are fetched on demand into the cache, once per logo name for the model's
// life.
class ListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using LogoCallback = std::function<void(const QString& filePath)>;

    explicit ListModel(QObject* parent = nullptr);
    ~ListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Empties the rows and loads the whole list again.
    void request();
    // Stops a running list or pack request; wasAborted then tells whether it stopped.
    void abortLoading();
    bool wasAborted() const { return m_aborted; }
    // Whether the last request got no list of packs; listFailed told why.
    bool hasFailed() const { return m_failed; }
    // Whether the list or some of its packs are still on their way.
    bool isLoading() const { return bool(m_job); }

    void requestLogo(const QString& logo, const QString& url);
    // Calls back with the logo file's path when its picture has been read; otherwise starts its
    // download (unless one was tried) and drops the callback.
    void lookupLogo(const QString& logo, const QString& url, const LogoCallback& callback);

Q_SIGNALS:
    void listFailed(const QString& reason);

private Q_SLOTS:
    void logoFailed(QString logo);
    void logoLoaded(QString logo);

private:
    // A request into memory for the running job; onBody gets the answer while the job runs.
    Net::NetRequest::Ptr makeRequest(const QString& address, std::function<void(QByteArray body)> onBody);
    // Asks for the packs the list names, in its order.
    void listArrived(QByteArray body);
    // position: the pack's place in the list.
    void packArrived(QByteArray body, int position);
    // A row of the answer, unless it is no pack that can be shown.
    void insertPack(QByteArray body, int position);
    // As many packs at once as the bound leaves room for, judged by the largest answer so far.
    void askForPacksAtOnce();
    void jobFailed(const QString& reason);

    bool m_aborted = false;
    bool m_failed = false;
    QList<FTB::Modpack> m_modpacks;
    QList<int> m_rowPositions;  // each row's place in the list, ascending
    int m_packsAtOnce = 1;      // the program's setting for requests at once
    qint64 m_largestPack = 0;
    QMap<QString, Logo> m_logos;
    NetJob::Ptr m_job;
    bool m_listArrived = false;
};

// The sort and filter proxy the FTB page shows: sorted by plays, installs or name (the page's view
// sorts in descending order), filtered by a part of the pack name in any case.
class FilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    enum Sorting { ByPlays = 0, ByInstalls = 1, ByName = 2 };

    explicit FilterModel(QObject* parent = nullptr);

    const QMap<QString, Sorting>& availableSortings() const { return m_sortings; }
    QString currentSortingCaption() const;
    Sorting sorting() const { return m_currentSorting; }
    void setSorting(Sorting sorting);
    void setSearchTerm(const QString& term);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QMap<QString, Sorting> m_sortings;
    Sorting m_currentSorting = ByPlays;
    QString m_searchTerm;
};

}  // namespace Ftb
