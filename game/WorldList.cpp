/*
 * Presents the saves folder as a table model, one row per world folder, and lets worlds be
 * deleted, dragged out and dropped in. A scan builds a fresh list of World records and swaps it in
 * under a model reset, then starts background jobs for the sizes, whose results come back to the
 * list one by one. While watching is on, each change of the folder leads to a new scan. Rows may
 * therefore move or vanish between any two events, so late results are matched by path and not by
 * row alone.
 */
#include "WorldList.h"

#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QLocale>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent>

#include "BaseInstance.h"
#include "FileSystem.h"
#include "StringUtils.h"

namespace {

// Runs on a pool thread, so it works on its own copy of the file info and touches no state of the
// list. A world that has vanished gives -1, while an empty folder gives 0.
qint64 computeSize(const QFileInfo& world)
{
    // Looked at afresh: the copy's cached state is that of the last scan.
    const QFileInfo file(world.absoluteFilePath());
    if (file.isFile() && file.suffix() == QLatin1String("zip"))
        return file.size();
    if (!file.isDir())
        return -1;
    qint64 total = 0;
    // Goes through the whole tree but does not enter linked folders, as the iterator follows them
    // just on request. Files of 100 and 250 bytes in different subfolders give 350.
    QDirIterator it(file.absoluteFilePath(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

}  // namespace

// Creates the folder, since a path that does not exist cannot be watched. Nothing is scanned yet:
// the list stays empty until update() or startWatching() is called.
WorldList::WorldList(const QString& dir, BaseInstance* instance)
    : QAbstractListModel(), m_instance(instance), m_watcher(new QFileSystemWatcher(this)), m_dir(dir)
{
    FS::ensureFolderPathExists(m_dir.absolutePath());
    m_dir.setFilter(QDir::Readable | QDir::NoDotAndDotDot | QDir::Files | QDir::Dirs);
    m_dir.setSorting(QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &WorldList::directoryChanged);
}

void WorldList::startWatching()
{
    if (m_watching)
        return;
    // Scans even if the watch then fails, so the list is filled either way. A failed watch leaves
    // m_watching false, and the next call tries again.
    update();
    m_watching = m_watcher->addPath(m_dir.absolutePath());
    if (m_watching)
        qDebug() << "Started watching" << m_dir.absolutePath();
    else
        qDebug() << "Failed to start watching" << m_dir.absolutePath();
}

void WorldList::stopWatching()
{
    if (!m_watching)
        return;
    // removePath returns true once the path is no longer watched, hence the negation; on failure
    // the flag stays true.
    m_watching = !m_watcher->removePath(m_dir.absolutePath());
    if (!m_watching)
        qDebug() << "Stopped watching" << m_dir.absolutePath();
    else
        qDebug() << "Failed to stop watching" << m_dir.absolutePath();
}

// Rebuilds the list from disk. When the folder is missing or unreadable it returns false and the
// rows already shown stay.
bool WorldList::update()
{
    if (!isValid())
        return false;

    QList<World> newWorlds;
    // QDir keeps its entry list once read, so without the refresh a later scan would see the old
    // entries.
    m_dir.refresh();
    const QFileInfoList entries = m_dir.entryInfoList();
    for (const QFileInfo& entry : entries) {
        // Loose files pass the filter set in the constructor but are no worlds in place; a zip has
        // to be installed first.
        if (!entry.isDir())
            continue;
        World world(entry);
        // An unreadable world stays in sight, so that the user learns of it and can delete it.
        if (world.isValid() || world.isUnreadable())
            newWorlds.append(world);
    }
    // The slow reading is finished by now, so the reset spans no more than the swap. Indexes and
    // World pointers handed out earlier end here.
    beginResetModel();
    m_worlds.swap(newWorlds);
    endResetModel();
    // Comes after the swap, because the jobs remember row numbers of the new list.
    loadWorldsAsync();
    return true;
}

// The path is ignored, as one folder is watched.
void WorldList::directoryChanged(QString)
{
    update();
}

bool WorldList::isValid()
{
    return m_dir.exists() && QFileInfo(m_dir.absolutePath()).isReadable();
}

// Leaves out the unreadable worlds that the model itself does show, so positions in this result
// need not match model rows.
QList<World> WorldList::allWorlds() const
{
    QList<World> readable;
    for (const World& world : m_worlds) {
        if (world.isValid())
            readable.append(world);
    }
    return readable;
}

QString WorldList::instDirPath() const
{
    return QFileInfo(m_instance->instanceRoot()).absoluteFilePath();
}

// Deletes on disk first, so a world that could not be deleted keeps its row.
bool WorldList::deleteWorld(int row)
{
    if (row < 0 || row >= m_worlds.size())
        return false;
    if (!m_worlds[row].destroy())
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_worlds.removeAt(row);
    endRemoveRows();
    Q_EMIT changed();
    return true;
}

// Takes an inclusive range and goes on after a failure, so some worlds may be gone although the
// result is false.
bool WorldList::deleteWorlds(int first, int last)
{
    if (first < 0 || last >= m_worlds.size() || first > last)
        return false;
    QList<int> deleted;
    for (int row = first; row <= last; ++row) {
        if (m_worlds[row].destroy())
            deleted.append(row);
        else
            qWarning() << "Failed to delete the world" << m_worlds[row].containerFile().absoluteFilePath();
    }
    // An inclusive range holds last - first + 1 rows: 2 to 4 makes 3. One block removal is enough
    // when all of them went.
    const bool all = deleted.size() == last - first + 1;
    if (all) {
        beginRemoveRows(QModelIndex(), first, last);
        m_worlds.remove(first, last - first + 1);
        endRemoveRows();
    } else {
        // Backwards, so the rows still to be removed keep their numbers. With 2 and 4 deleted,
        // removing 2 first would move the other world to row 3, and removing row 4 would hit the
        // wrong one.
        for (auto it = deleted.crbegin(); it != deleted.crend(); ++it) {
            beginRemoveRows(QModelIndex(), *it, *it);
            m_worlds.removeAt(*it);
            endRemoveRows();
        }
    }
    if (!deleted.isEmpty())
        Q_EMIT changed();
    return all;
}

// Deletes the icon file itself and forgets its path after that succeeded, so a failure leaves the
// icon shown. False also when the world has no icon.
bool WorldList::resetIcon(int row)
{
    if (row < 0 || row >= m_worlds.size())
        return false;
    World& world = m_worlds[row];
    if (world.iconFile().isNull())
        return false;
    if (!QFile::remove(world.iconFile()))
        return false;
    world.resetIconFile();
    Q_EMIT dataChanged(index(row), index(row), {IconFileRole});
    return true;
}

int WorldList::columnCount(const QModelIndex& parent) const
{
    // A table has no children, so a valid parent gets 0. The 5 must agree with the columns that
    // data() and headerData() answer for.
    return parent.isValid() ? 0 : 5;
}

int WorldList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_worlds.size());
}

// Answers both the columns of the table and the custom roles, which depend on the row alone. An
// index outside the current list gets an empty value.
QVariant WorldList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    if (row < 0 || row >= m_worlds.size())
        return QVariant();

    const World& world = m_worlds[row];
    // An unreadable world has no level name; its folder names it.
    const QString name = world.isValid() ? world.levelName() : world.folderName();
    switch (role) {
        case Qt::DisplayRole:
            switch (column) {
                case NameColumn:
                    return name;
                case GameModeColumn:
                    return world.gameType().toTranslatedString();
                case LastPlayedColumn:
                    return world.lastPlayed();
                case SizeColumn:
                    // Shown in binary units with two decimals, so 1536 bytes read as 1.50 KiB
                    // where the decimal sign is a point. The size is 0 until the background job
                    // has delivered it.
                    return QLocale().formattedDataSize(world.sizeOnDisk(), 2, QLocale::DataSizeIecFormat);
                case InfoColumn:
                    // The first match wins: unreadable, then symbolic link, then hard link. The
                    // tooltip below tests in the same order, so text and tooltip speak of the same
                    // thing.
                    if (world.isUnreadable())
                        return tr("Unreadable: the level.dat of this world could not be read.");
                    if (world.isSymLinkUnder(instDirPath()))
                        return tr("This world is symbolically linked from elsewhere.");
                    if (world.isMoreThanOneHardLink())
                        return tr("\nThis world is hard linked elsewhere.");
                    return QString();
                default:
                    return QVariant();
            }
        case Qt::ToolTipRole:
            // An Info cell without anything to report falls through to the folder name, as the
            // other columns do.
            if (column == InfoColumn) {
                if (world.isUnreadable())
                    return tr(
                        "The level.dat of this world could not be read, so neither its name nor its game mode is known. "
                        "The game may not be able to open it.");
                if (world.isSymLinkUnder(instDirPath()))
                    return tr("Warning: This world is symbolically linked from elsewhere. Editing it will also change the original."
                              "\nCanonical Path: %1")
                        .arg(world.containerFile().canonicalFilePath());
                if (world.isMoreThanOneHardLink())
                    return tr("Warning: This world is hard linked elsewhere. Editing it will also change the original.");
            }
            // The folder name comes with the world's archive or pack.
            return StringUtils::plainToolTip(world.folderName());
        case SortRole:
            // Sorts by the raw number of bytes: as text, "10.00 MiB" would come before "2.00 KiB".
            // The other columns sort by the value they display, which for the last played column
            // is a date and not a text.
            if (column == SizeColumn)
                return QVariant::fromValue<qlonglong>(world.sizeOnDisk());
            return data(index, Qt::DisplayRole);
        case WorldPointerRole:
            // Points straight at the element in m_worlds, so it may be used until the next scan or
            // deletion and must not be stored beyond that. The cast is needed because this method
            // is const.
            return QVariant::fromValue<void*>(const_cast<World*>(&world));
        case FolderPathRole:
            return QDir::toNativeSeparators(m_dir.absoluteFilePath(world.folderName()));
        case SeedRole:
            return QVariant::fromValue<qlonglong>(world.seed());
        case NameRole:
            return name;
        case LastPlayedRole:
            return world.lastPlayed();
        case SizeRole:
            return QVariant::fromValue<qlonglong>(world.sizeOnDisk());
        case IconFileRole:
            return world.iconFile();
        case ReadableRole:
            // Lets a view tell unreadable worlds apart, for which renaming and copying are
            // refused.
            return world.isValid();
        default:
            return QVariant();
    }
}

// The orientation is not looked at: a section is taken as a column number, and one outside the
// five columns gets an empty value.
QVariant WorldList::headerData(int section, Qt::Orientation, int role) const
{
    if (role == Qt::DisplayRole) {
        switch (section) {
            case NameColumn:
                return tr("Name");
            case GameModeColumn:
                return tr("Game Mode");
            case LastPlayedColumn:
                return tr("Last Played");
            case SizeColumn:
                return tr("Size");
            case InfoColumn:
                return tr("Info");
            default:
                return QVariant();
        }
    }
    if (role == Qt::ToolTipRole) {
        switch (section) {
            case NameColumn:
                return tr("The name of the world.");
            case GameModeColumn:
                return tr("Game mode of the world.");
            case LastPlayedColumn:
                return tr("Date and time the world was last played.");
            case SizeColumn:
                return tr("Size of the world on disk.");
            case InfoColumn:
                return tr("Information and warnings about the world.");
            default:
                return QVariant();
        }
    }
    return QVariant();
}

Qt::ItemFlags WorldList::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags defaultFlags = QAbstractListModel::flags(index);
    if (index.isValid())
        return Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | defaultFlags;
    // An invalid index is the empty area of the view, which has to accept drops too, or nothing
    // could be dropped into an empty list.
    return Qt::ItemIsDropEnabled | defaultFlags;
}

QStringList WorldList::mimeTypes() const
{
    // The default drop check of the model compares incoming data with this list, so it must name
    // the format that mimeData() and dropMimeData() work with.
    return {QStringLiteral("text/uri-list")};
}

// Returns a new object that the caller owns, without any URLs when no selected world qualifies.
// Unreadable worlds are left out.
QMimeData* WorldList::mimeData(const QModelIndexList& indexes) const
{
    QList<QUrl> urls;
    for (const QModelIndex& index : indexes) {
        // Selecting a row selects its five cells, and each arrives as an index of its own; taking
        // column 0 gives one URL per world.
        if (index.column() != 0)
            continue;
        const int row = index.row();
        if (row < 0 || row >= m_worlds.size())
            continue;
        const World& world = m_worlds[row];
        if (!world.isValid() || !world.containerFile().isDir())
            continue;
        const QString path = world.containerFile().absoluteFilePath();
        qDebug() << "Dragged world:" << path;
        urls.append(QUrl::fromLocalFile(path));
    }
    auto* data = new QMimeData();
    data->setUrls(urls);
    return data;
}

Qt::DropActions WorldList::supportedDragActions() const
{
    return Qt::MoveAction;
}

// A copy and a move end the same way here, since dropMimeData() installs a copy and leaves the
// source in place.
Qt::DropActions WorldList::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

// Installs each dropped local file or folder. The position of the drop does not matter, because
// the sort order of the folder decides the row. True means the drop was handled; a world that
// could not be installed is reported by the installFailed signal.
bool WorldList::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int, const QModelIndex&)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!data || !(action & supportedDropActions()))
        return false;
    if (!data->hasUrls())
        return false;

    // Paused so that a drop of several worlds does not set off a scan per world. startWatching()
    // below then makes one scan that shows them all.
    const bool wasWatching = m_watching;
    if (wasWatching)
        stopWatching();
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo dropped(url.toLocalFile());
        bool alreadyHere = false;
        // Read again for each URL, as an install earlier in this loop may have added a folder.
        m_dir.refresh();
        const QFileInfoList entries = m_dir.entryInfoList();
        for (const QFileInfo& entry : entries) {
            // A world of this very folder dropped back onto the list would otherwise be installed
            // a second time under another name.
            if (entry == dropped) {
                alreadyHere = true;
                break;
            }
        }
        if (!alreadyHere)
            installWorld(dropped);
    }
    if (wasWatching)
        startWatching();
    return true;
}

// Installs under the world's own level name, hence the empty name. It does not touch the rows: the
// new world appears with the next scan, started by the watcher or by the caller.
bool WorldList::installWorld(const QFileInfo& filename)
{
    qDebug() << "installing:" << filename.absoluteFilePath();
    World world(filename);
    QString reason;
    QStringList left;
    if (world.install(m_dir.absolutePath(), QString(), &reason, &left)) {
        if (!left.isEmpty())
            Q_EMIT installedWithout(filename.absoluteFilePath(), left);
        return true;
    }
    Q_EMIT installFailed(filename.absoluteFilePath(), reason);
    return false;
}

// Starts one job per row. Each job gets a copy of the file info, so the list may be reset or
// shortened while it runs.
void WorldList::loadWorldsAsync()
{
    for (int row = 0; row < m_worlds.size(); ++row) {
        const QFileInfo file = m_worlds[row].containerFile();
        // The watcher is a child of the list: a list destroyed first takes it along, and the
        // result of the job is never delivered.
        auto* watcher = new QFutureWatcher<qint64>(this);
        // Connected before the future is set, so that even a job that finishes at once is noticed.
        // The slot runs in the list's thread, which lets it change m_worlds without a lock.
        connect(watcher, &QFutureWatcher<qint64>::finished, this, [this, watcher, row, file] {
            applySize(row, file, watcher->result());
            // Deferred, because the watcher is still in the middle of sending its own signal.
            watcher->deleteLater();
        });
        watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [file] { return computeSize(file); }));
    }
}

// Takes a size if the world it was measured for still sits in that row. If row 3 is deleted while
// the job for row 4 runs, that world has moved up to row 3; the paths no longer agree and the
// result is dropped instead of landing on its neighbour.
void WorldList::applySize(int row, const QFileInfo& file, qint64 size)
{
    // By path: the folder may be gone by now, and a vanished file compares unequal to itself.
    if (row < 0 || row >= m_worlds.size() || m_worlds[row].containerFile().absoluteFilePath() != file.absoluteFilePath())
        return;
    m_worlds[row].setSizeOnDisk(size);
    const QModelIndex cell = index(row, SizeColumn);
    Q_EMIT dataChanged(cell, cell, {SizeRole});
}
