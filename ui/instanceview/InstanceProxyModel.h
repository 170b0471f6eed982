#pragma once

#include <QCollator>
#include <QSortFilterProxyModel>

// Sorts the instance list for the instance choosers: by group, then by the sort mode the user
// chose ("InstSortMode"), and turns icon keys into icons.
class InstanceProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit InstanceProxyModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool subSortLessThan(const QModelIndex& left, const QModelIndex& right) const;

private:
    QCollator m_naturalSort;
    QCollator m_groupSort;
};
