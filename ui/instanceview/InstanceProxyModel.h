#pragma once

#include <QCollator>
#include <QSortFilterProxyModel>
#include <vector>

#include "widgets/SourceChangeWatch.h"

class BaseInstance;

// Sorts the instance list for the instance choosers: by group, then by the sort mode the user
// chose ("InstSortMode"), and turns icon keys into icons.
class InstanceProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit InstanceProxyModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void setSourceModel(QAbstractItemModel* model) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // What a comparison reads of a source row, read once per row and kept until the row changes:
    // a sort compares each row about log2(n) times, and every read is a round through the model.
    struct SortKeys {
        bool valid = false;
        QString group;
        QString name;
        BaseInstance* instance = nullptr;
    };
    // The keys of a top-level row of the sort column, or null for any other index.
    const SortKeys* keysOf(const QModelIndex& sourceIndex) const;
    void forgetKeys() { m_keys.clear(); }
    void forgetKeys(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    QCollator m_naturalSort;
    QCollator m_groupSort;
    mutable std::vector<SortKeys> m_keys;
    SourceChangeWatch m_sourceWatch;
};
