#pragma once

#include <QCollator>
#include <QSortFilterProxyModel>
#include <unordered_map>

class BaseInstance;

// The instance list as the home page's sidebar shows it: pinned instances first, then the most
// recently launched, then natural name order; filtered by name or group name, and with icon
// keys turned into icons.
class InstanceSidebarModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit InstanceSidebarModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void setSourceModel(QAbstractItemModel* sourceModel) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    QString filterText() const { return m_filterText; }
    // Stores the text and refilters when it differs; used as typed, without trimming.
    void setFilterText(const QString& text);
    // The row (an index of this model) that only a new filter text may hide; a change of its own
    // name or group leaves it shown. An invalid index keeps none.
    void keepShown(const QModelIndex& index);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // What the order and the search compare, read once per instance: the settings lookups and the
    // name collation would otherwise run in every comparison. Dropped when the list reports a
    // change.
    struct SortKey {
        bool pinned;
        qint64 lastLaunch;
        QString name;
        QCollatorSortKey collation;
    };
    const SortKey& sortKey(const BaseInstance* instance) const;
    void dropSortKeys(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    QString m_filterText;
    QPersistentModelIndex m_kept;
    QCollator m_collator;
    // Node-based, so a key stays where it is while another one is added.
    mutable std::unordered_map<const BaseInstance*, SortKey> m_sortKeys;
    QList<QMetaObject::Connection> m_sourceConnections;
};
