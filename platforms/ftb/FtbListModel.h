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

// The public packs of the FTB modpacks service: the id list first, then one pack after the other,
// each pack with at least one version becoming a row as its answer arrives. Logos are fetched on
// demand into the cache, once per logo name for the model's life.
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

    void requestLogo(const QString& logo, const QString& url);
    // Calls back with the logo file's path when its picture has been read; otherwise starts its
    // download (unless one was tried) and drops the callback.
    void lookupLogo(const QString& logo, const QString& url, const LogoCallback& callback);

Q_SIGNALS:
    void listFailed(const QString& reason);

private Q_SLOTS:
    void requestFinished(QByteArray* responsePtr);
    void requestFailed(QString reason);
    void requestPack();
    void packRequestFinished(QByteArray* responsePtr);
    void packRequestFailed(QString reason);

    void logoFailed(QString logo);
    void logoLoaded(QString logo);

private:
    // Starts a request into memory as the running job; onBody gets the answer.
    void startJob(const QString& name,
                  const QString& address,
                  void (ListModel::*onBody)(QByteArray*),
                  void (ListModel::*onFailure)(QString));
    // Goes on with the next pending id, if any.
    void requestNextPack();

    bool m_aborted = false;
    bool m_failed = false;
    QList<FTB::Modpack> m_modpacks;
    QMap<QString, Logo> m_logos;
    NetJob::Ptr m_job;
    int m_currentPackId = 0;
    QList<int> m_pendingPackIds;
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
