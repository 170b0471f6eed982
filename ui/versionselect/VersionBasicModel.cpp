/*
 * Answers display and version-item reads with the list's version identifier as text, other roles
 * with nothing.
 */
#include "VersionBasicModel.h"

#include "BaseVersionList.h"

QVariant VersionBasicModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != BaseVersionList::VersionItemRole)
        return QVariant();
    return QIdentityProxyModel::data(index, BaseVersionList::VersionIdRole).toString();
}
