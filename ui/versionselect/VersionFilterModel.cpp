#include "VersionFilterModel.h"

#include "BaseVersionList.h"
#include "VersionProxyModel.h"

VersionFilterModel::VersionFilterModel(VersionProxyModel* owner) : QSortFilterProxyModel(owner), m_owner(owner)
{
    setSortRole(BaseVersionList::SortRole);
    sort(0, Qt::DescendingOrder);
}

void VersionFilterModel::refilter()
{
    invalidateFilter();
}

bool VersionFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const QString& search = m_owner->search();
    if (!search.isEmpty()) {
        const QString name = sourceModel()->data(index, BaseVersionList::VersionRole).toString();
        if (!name.contains(search, Qt::CaseInsensitive))
            return false;
    }
    const auto& filters = m_owner->filters();
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        if (!it.value()(sourceModel()->data(index, it.key()).toString()))
            return false;
    }
    return true;
}
