#pragma once

#include <QMap>
#include <QSortFilterProxyModel>
#include <QString>

namespace LegacyFTB {

// The sort and filter proxy of one legacy FTB pack list: by name or by game version, filtered
// by a name part or, with "#", by the private pack code. Rows come from a model answering the
// whole Modpack record under the user role. Owned by the page.
class FilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    enum Sorting { ByName = 0, ByGameVersion = 1 };

    explicit FilterModel(QObject* parent = nullptr);

    const QMap<QString, Sorting>& availableSortings() const { return m_sortings; }
    Sorting sorting() const { return m_currentSorting; }
    void setSorting(Sorting sorting);
    void setSearchTerm(const QString& term);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QMap<QString, Sorting> m_sortings;
    Sorting m_currentSorting = ByGameVersion;
    QString m_searchTerm;
};

}  // namespace LegacyFTB
