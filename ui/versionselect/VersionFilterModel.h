#pragma once

#include <QSortFilterProxyModel>

class VersionProxyModel;

// The sort-and-filter stage between a version list and its VersionProxyModel: newest first by
// the list's sort key, rows kept by the owner's search text and role filters.
class VersionFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit VersionFilterModel(VersionProxyModel* owner);

    // Runs the filter again after the owner's search or filters changed.
    void refilter();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    VersionProxyModel* m_owner;
};
