#pragma once

#include <QCollator>
#include <QSortFilterProxyModel>

// The instance list as the home page's sidebar shows it: pinned instances first, then the most
// recently launched, then natural name order; filtered by name or group name, and with icon
// keys turned into icons.
class InstanceSidebarModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit InstanceSidebarModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    QString filterText() const { return m_filterText; }
    // Stores the text and refilters when it differs; used as typed, without trimming.
    void setFilterText(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QString m_filterText;
    QCollator m_collator;
};
