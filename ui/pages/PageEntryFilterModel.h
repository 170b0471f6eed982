#pragma once

#include <QSortFilterProxyModel>

// Hides the pages that do not want to be listed at the moment.
class PageEntryFilterModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
