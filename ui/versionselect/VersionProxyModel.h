#pragma once

#include <QAbstractProxyModel>
#include <QHash>
#include <QList>
#include <QPersistentModelIndex>

#include "BaseVersionList.h"
#include "Filters.h"

class VersionFilterModel;

// One version list as a sorted, searchable, filterable table whose columns follow the roles the
// list provides. The source is always the inner sort-and-filter stage; setSourceModel binds the
// list behind it.
class VersionProxyModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    enum Column { Version, Branch, Type, Architecture, Path, Released, JavaName, MajorVersion };
    // Release date and time of the metadata lists.
    static constexpr int TimeRole = Qt::UserRole + 101;

    explicit VersionProxyModel(QObject* parent = nullptr);

    // A model that is not a version list counts as none.
    void setSourceModel(QAbstractItemModel* model) override;
    void setFilter(BaseVersionList::ModelRoles role, Filters::Filter filter);
    void setSearch(const QString& search);
    // Drops every role filter and the search text, so the whole list shows.
    void clearFilters();
    void setCurrentVersion(const QString& version);
    // Column 0 of the last recommended row, else of row 0; invalid for an empty table.
    QModelIndex getRecommended() const;

    const QString& search() const { return m_search; }
    const QHash<int, Filters::Filter>& filters() const { return m_filters; }
    const QList<Column>& columns() const { return m_columns; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

public Q_SLOTS:
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void sourceAboutToBeReset();
    void sourceReset();
    void sourceRowsAboutToBeInserted(const QModelIndex& parent, int first, int last);
    void sourceRowsInserted(const QModelIndex& parent, int first, int last);
    void sourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void sourceRowsRemoved(const QModelIndex& parent, int first, int last);

private Q_SLOTS:
    void sourceLayoutAboutToBeChanged();
    void sourceLayoutChanged();

private:
    QVariant roleValue(int row, int role) const;
    bool provides(int role) const { return m_roles.contains(role); }

    QList<Column> m_columns;
    QHash<int, Filters::Filter> m_filters;
    QString m_search;
    BaseVersionList::RoleList m_roles;
    VersionFilterModel* m_filterModel;
    bool m_hasRecommended = false;
    bool m_hasLatest = false;
    QString m_currentVersion;
    // Views' persistent indexes across a re-sort of the stage.
    QModelIndexList m_layoutProxy;
    QList<QPersistentModelIndex> m_layoutSource;
};
