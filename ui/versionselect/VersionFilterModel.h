#pragma once

#include <QList>
#include <QSortFilterProxyModel>

#include "widgets/SourceChangeWatch.h"

class VersionProxyModel;

// The sort-and-filter stage between a version list and its VersionProxyModel: newest first by
// the list's sort key, rows kept by the owner's search text and role filters.
class VersionFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit VersionFilterModel(VersionProxyModel* owner);

    void setSourceModel(QAbstractItemModel* model) override;
    // Runs the filter again after the owner's search changed: the rows are sorted afresh in one
    // layout change, which costs far less than taking away and bringing back hundreds of runs of
    // rows one by one. Rows that stay keep their persistent indexes, and so their selection.
    void researched();
    // Runs the filter again after the owner's role filters changed.
    void refilterRoles();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    struct Row;
    void forgetRows();
    // The row's entry, read from the list when it is not known yet; null for rows below others.
    Row* rowOf(int sourceRow, const QModelIndex& sourceParent) const;

    VersionProxyModel* m_owner;
    // What the filter and the sort read of each source row, so that a keystroke in the search
    // asks the list for nothing: its name, its sort key, and whether the role filters take it.
    // Forgotten whenever the list changes; rows not read yet are unknown.
    struct Row {
        QString name;
        QVariant sortKey;
        bool known = false;
        bool rolesAccept = false;
    };
    mutable QList<Row> m_rows;
    SourceChangeWatch m_sourceWatch;
};
