#pragma once

#include <QAbstractListModel>
#include <QList>

#include "BaseVersion.h"
#include "Task.h"

// The one-column list model over selectable versions that version selection works against. The
// concrete lists (metadata versions, installed and downloadable Javas) own their items, their
// order and their load state.
class BaseVersionList : public QAbstractListModel {
    Q_OBJECT
public:
    enum ModelRoles {
        VersionItemRole = Qt::UserRole,
        VersionRole,
        VersionIdRole,
        ParentGameVersionRole,
        RecommendedRole,
        LatestRole,
        TypeRole,
        BranchRole,
        PathRole,
        JavaNameRole,
        JavaMajorRole,
        ArchitectureRole,
        SortRole,
    };
    using RoleList = QList<int>;

    explicit BaseVersionList(QObject* parent = nullptr);

    // The task that (re)loads the list; force asks for a reload from the server.
    virtual Task::Ptr getLoadTask(bool forceReload = false) = 0;
    virtual bool isLoaded() = 0;
    // The row must lie from 0 to count() - 1.
    virtual BaseVersion::Ptr at(int index) const = 0;
    virtual int count() const = 0;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    virtual RoleList providesRoles() const;
    // The first item whose descriptor() equals the text; null when none does.
    virtual BaseVersion::Ptr findVersion(const QString& descriptor);
    // The first item; null for an empty list.
    virtual BaseVersion::Ptr getRecommended() const;
    virtual void sortVersions() = 0;

    // "java17" reads "Java 17".
    static QString javaMajorText(const QString& name);

public Q_SLOTS:
    // How a loader hands a list its new items.
    virtual void updateListData(QList<BaseVersion::Ptr> versions) = 0;
};
