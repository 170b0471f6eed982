#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QMap>
#include <QSortFilterProxyModel>
#include <QStringList>

#include "ATLPackIndex.h"
#include "NetJob.h"

namespace Atl {

// The packs of the ATLauncher pack index, with their logos fetched on demand.
class ListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ListModel(QObject* parent = nullptr);
    ~ListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Empties the rows and loads the index again.
    void request();
    // Whether the last request ended without a list; listFailed told why.
    bool hasFailed() const { return m_failed; }
    void requestLogo(const QString& file, const QString& url);
    bool hasLogo(const QString& file) const { return m_logoMap.contains(file); }
    QIcon getLogo(const QString& file) const { return m_logoMap.value(file); }

Q_SIGNALS:
    void listFailed(const QString& reason);

private Q_SLOTS:
    void requestFinished(QByteArray* response);
    void requestFailed(const QString& reason);
    void logoFailed(const QString& logo);
    void logoLoaded(const QString& logo, const QIcon& out);

private:
    QList<ATLauncher::IndexedPack> m_modpacks;
    QStringList m_failedLogos;
    QStringList m_loadingLogos;
    QMap<QString, QIcon> m_logoMap;
    // The running logo downloads: they end with the model, not after it on a network manager
    // that may be gone by then.
    QMap<QString, NetJob::Ptr> m_logoJobs;
    NetJob::Ptr m_jobPtr;
    std::shared_ptr<QByteArray> m_response;
    bool m_failed = false;
};

class FilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    enum Sorting { Popularity, GameVersion, Name };

    explicit FilterModel(QObject* parent = nullptr);

    const QMap<QString, Sorting> getAvailableSortings() const { return m_sortings; }
    QString translateCurrentSorting() const;
    void setSorting(Sorting sorting);
    Sorting getCurrentSorting() const { return m_currentSorting; }
    void setSearchTerm(const QString& term);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QMap<QString, Sorting> m_sortings;
    Sorting m_currentSorting = Popularity;
    QString m_searchTerm;
};

}  // namespace Atl
