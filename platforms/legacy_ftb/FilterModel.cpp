/*
 * Sorts and filters the rows of a legacy FTB list model. Setting a sorting or a search term stores
 * it and invalidates the proxy, which then calls filterAcceptsRow and lessThan again for the
 * source rows. Both take the full Modpack from Qt::UserRole, so the source must answer that role.
 */
#include "FilterModel.h"

#include <QDebug>

#include "StringUtils.h"
#include "Version.h"
#include "legacy_ftb/PackHelpers.h"

namespace LegacyFTB {

FilterModel::FilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    m_sortings.insert(tr("Sort by Name"), ByName);
    m_sortings.insert(tr("Sort by Game Version"), ByGameVersion);
}

void FilterModel::setSorting(Sorting sorting)
{
    m_currentSorting = sorting;
    invalidate();
}

void FilterModel::setSearchTerm(const QString& term)
{
    m_searchTerm = term;
    invalidate();
}

// "#abc" accepts only packs whose code is exactly "abc", case included. Other terms match any part
// of the name in any case.
bool FilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_searchTerm.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const Modpack pack = sourceModel()->data(index, Qt::UserRole).value<Modpack>();
    if (m_searchTerm.startsWith(QLatin1Char('#')))
        return pack.packCode == m_searchTerm.mid(1);
    return pack.name.contains(m_searchTerm, Qt::CaseInsensitive);
}

bool FilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const Modpack leftPack = sourceModel()->data(left, Qt::UserRole).value<Modpack>();
    const Modpack rightPack = sourceModel()->data(right, Qt::UserRole).value<Modpack>();
    switch (m_currentSorting) {
        case ByGameVersion:
            return Version(leftPack.mcVersion) < Version(rightPack.mcVersion);
        // The name order is reversed: "Beta" counts as less than "Alpha", so a descending sort
        // shows Alpha first.
        case ByName:
            // Strict, as a sort needs: equal names are not less than each other.
            return StringUtils::naturalCompare(leftPack.name, rightPack.name, Qt::CaseSensitive) > 0;
    }
    qWarning() << "Invalid sorting set!";
    return false;
}

}  // namespace LegacyFTB
