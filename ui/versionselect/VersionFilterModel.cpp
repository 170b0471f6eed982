/*
 * Filters and sorts the rows of a version list, reading the search text and role filters from the
 * owning proxy at each test. filterAcceptsRow and lessThan both go through rowOf, which reads a
 * top-level row from the list once and then answers from m_rows. A new search keeps those entries;
 * a new list or changed role filters must drop them first, since an entry also holds the filters'
 * verdict.
 */
#include "VersionFilterModel.h"

#include "BaseVersionList.h"
#include "VersionProxyModel.h"

VersionFilterModel::VersionFilterModel(VersionProxyModel* owner) : QSortFilterProxyModel(owner), m_owner(owner)
{
    setSortRole(BaseVersionList::SortRole);
    sort(0, Qt::DescendingOrder);
}

void VersionFilterModel::setSourceModel(QAbstractItemModel* model)
{
    forgetRows();
    m_sourceWatch.watch(model, this, [this] { forgetRows(); });
    QSortFilterProxyModel::setSourceModel(model);
}

void VersionFilterModel::researched()
{
    invalidate();
}

void VersionFilterModel::refilterRoles()
{
    forgetRows();
    invalidateFilter();
}

void VersionFilterModel::forgetRows()
{
    m_rows.clear();
}

// The pointer leads into m_rows and holds until that list is cleared or resized. lessThan can hold
// two at once, because the second call finds the size already right.
VersionFilterModel::Row* VersionFilterModel::rowOf(int sourceRow, const QModelIndex& sourceParent) const
{
    if (sourceParent.isValid())
        return nullptr;
    const QAbstractItemModel* source = sourceModel();
    const int rows = source->rowCount();
    if (sourceRow < 0 || sourceRow >= rows)
        return nullptr;
    // Entries are matched by row number, so a different count makes them all unknown again.
    if (m_rows.size() != rows) {
        m_rows.clear();
        m_rows.resize(rows);
    }
    Row& row = m_rows[sourceRow];
    if (!row.known) {
        const QModelIndex index = source->index(sourceRow, 0);
        row.name = source->data(index, BaseVersionList::VersionRole).toString();
        row.sortKey = source->data(index, sortRole());
        row.rolesAccept = true;
        const auto& filters = m_owner->filters();
        // Stops at the first filter that refuses; with no filters the row stays accepted.
        for (auto it = filters.cbegin(); it != filters.cend() && row.rolesAccept; ++it)
            row.rolesAccept = it.value()(source->data(index, it.key()).toString());
        row.known = true;
    }
    return &row;
}

bool VersionFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const Row* row = rowOf(sourceRow, sourceParent);
    // Rows below others have no entry, so they are tested straight against the list by the same
    // rules.
    if (!row) {
        const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
        const QString& search = m_owner->search();
        if (!search.isEmpty() && !sourceModel()->data(index, BaseVersionList::VersionRole).toString().contains(search, Qt::CaseInsensitive))
            return false;
        const auto& filters = m_owner->filters();
        for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
            if (!it.value()(sourceModel()->data(index, it.key()).toString()))
                return false;
        }
        return true;
    }
    if (!row->rolesAccept)
        return false;
    const QString& search = m_owner->search();
    return search.isEmpty() || row->name.contains(search, Qt::CaseInsensitive);
}

bool VersionFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // The lists sort by whole numbers (release times), which compare as the base class compares
    // them; anything else is left to it.
    const Row* a = left.column() == 0 ? rowOf(left.row(), left.parent()) : nullptr;
    const Row* b = right.column() == 0 ? rowOf(right.row(), right.parent()) : nullptr;
    // Whole-number keys are compared from the entries, without asking the list again: keys 100,
    // 300 and 200 end up as 300, 200, 100 in the descending order.
    if (a && b && a->sortKey.isValid() && b->sortKey.isValid()) {
        switch (a->sortKey.typeId()) {
            case QMetaType::Int:
                return a->sortKey.toInt() < b->sortKey.toInt();
            case QMetaType::UInt:
                return a->sortKey.toUInt() < b->sortKey.toUInt();
            case QMetaType::LongLong:
                return a->sortKey.toLongLong() < b->sortKey.toLongLong();
            case QMetaType::ULongLong:
                return a->sortKey.toULongLong() < b->sortKey.toULongLong();
            default:
                break;
        }
    }
    return QSortFilterProxyModel::lessThan(left, right);
}
