/*
 * Declares the list of FTB App instances and the proxy that orders it. ListModel owns the records
 * and refills them in update(), while FilterModel keeps only the sorting and the search term. The
 * proxy reads each record through Qt::UserRole, so its source must answer that role with a
 * Modpack.
 */
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSortFilterProxyModel>

#include "FTBAppInstance.h"

namespace FTBImportAPP {

// The FTB App instances in the folder the user chose and in the FTB App's own folder.
class ListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Rebuilds all rows, so indexes held from before are no longer valid.
    void update();
    QString defaultInstancesPath() const { return m_instancesPath; }

private:
    // Appends to m_modpacks; only for use inside the reset that update() opens.
    void scanFolder(const QString& folder);

    QList<Modpack> m_modpacks;
    // Set at construction and empty if the FTB App's settings gave no folder.
    QString m_instancesPath;
};

class FilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    enum Sorting { SortByName, SortByGameVersion };

    explicit FilterModel(QObject* parent = nullptr);

    const QMap<QString, Sorting> getAvailableSortings() const { return m_sortCaptions; }
    QString translateCurrentSorting() const;
    void setSorting(Sorting sorting);
    Sorting getCurrentSorting() const { return m_activeSorting; }
    void setSearchTerm(const QString& term);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // Keyed by translated caption, so the captions come out in alphabetical order.
    QMap<QString, Sorting> m_sortCaptions;
    Sorting m_activeSorting = SortByGameVersion;
    QString m_searchTerm;
};

}  // namespace FTBImportAPP
