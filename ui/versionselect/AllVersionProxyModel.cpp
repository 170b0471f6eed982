#include "AllVersionProxyModel.h"

#include "BaseVersionList.h"

int AllVersionProxyModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return QSortFilterProxyModel::rowCount(parent) + 1;
}

QModelIndex AllVersionProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    // Rows past the source's own count exist here (the extra entry shifts them by one).
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex AllVersionProxyModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

QModelIndex AllVersionProxyModel::sibling(int row, int column, const QModelIndex&) const
{
    return index(row, column);
}

QModelIndex AllVersionProxyModel::inner(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() == 0)
        return QModelIndex();
    return QSortFilterProxyModel::index(index.row() - 1, index.column());
}

QModelIndex AllVersionProxyModel::mapToSource(const QModelIndex& proxyIndex) const
{
    return QSortFilterProxyModel::mapToSource(inner(proxyIndex));
}

QModelIndex AllVersionProxyModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    const QModelIndex mapped = QSortFilterProxyModel::mapFromSource(sourceIndex);
    return mapped.isValid() ? index(mapped.row() + 1, mapped.column()) : QModelIndex();
}

Qt::ItemFlags AllVersionProxyModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.row() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return sourceModel() ? sourceModel()->flags(mapToSource(index)) : Qt::NoItemFlags;
}

QVariant AllVersionProxyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (index.row() == 0) {
        if (role == Qt::DisplayRole)
            return tr("All Versions");
        if (role == BaseVersionList::VersionItemRole)
            return QStringLiteral("all");
        return QVariant();
    }
    return sourceModel() ? sourceModel()->data(mapToSource(index), role) : QVariant();
}
