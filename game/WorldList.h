#pragma once

#include <QAbstractListModel>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMimeData>
#include <QString>

#include "World.h"

class BaseInstance;
class QFileSystemWatcher;

// The table of one instance's saves folder: one row per world folder, those whose level.dat
// cannot be read included (marked so). The game
// instance owns it for its lifetime; the worlds page shows it through a proxy sorting by
// SortRole and drives watching, deletion and icon resets. Sizes on disk are computed on the
// global thread pool; everything else runs on the GUI thread.
class WorldList : public QAbstractListModel {
    Q_OBJECT
public:
    enum Columns { NameColumn, GameModeColumn, LastPlayedColumn, SizeColumn, InfoColumn };

    enum Roles {
        SortRole = Qt::UserRole,
        WorldPointerRole,
        FolderPathRole,
        SeedRole,
        NameRole,
        GameModeRole,
        LastPlayedRole,
        SizeRole,
        IconFileRole,
        // Whether the world's level.dat could be read; unreadable worlds are listed to be deleted.
        ReadableRole
    };

    WorldList(const QString& dir, BaseInstance* instance);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

    // Rebuilds every row from the folder; false (rows kept) when the folder cannot be read.
    virtual bool update();
    // Deletes the world of the row (to the trash where possible); false keeps the row.
    virtual bool deleteWorld(int row);
    virtual bool resetIcon(int row);
    // Deletes the worlds of the rows first to last; false when any of them could not be
    // deleted, whose rows then stay.
    virtual bool deleteWorlds(int first, int last);
    virtual bool isValid();

    void startWatching();
    void stopWatching();

    // Copies or extracts a dropped or imported world into the saves folder. A refusal or a
    // failure is told through installFailed().
    bool installWorld(const QFileInfo& filename);

    QDir dir() const { return m_dir; }
    // The readable worlds, in row order.
    QList<World> allWorlds() const;
    QString instDirPath() const;

Q_SIGNALS:
    void changed();
    // A world was not installed: the file or folder offered, and why, for the user.
    void installFailed(const QString& path, const QString& reason);
    // A world was installed without those of its files (paths below the game folder), which no
    // page would show.
    void installedWithout(const QString& path, const QStringList& left);

private Q_SLOTS:
    void directoryChanged(QString path);
    void loadWorldsAsync();

private:
    void applySize(int row, const QFileInfo& file, qint64 size);

    BaseInstance* m_instance;
    QFileSystemWatcher* m_watcher;
    bool m_watching = false;
    QDir m_dir;
    QList<World> m_worlds;
};
