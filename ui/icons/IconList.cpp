/*
 * Serves icons as a flat Qt list model with one row per key, where an entry can hold built-in
 * files, a user's file or both. The built-in rows are made once in the constructor; user files
 * come and go through rescan, which compares the icon folder on disk with the paths recorded in
 * m_icons. The watcher, a changed folder setting and the constructor all lead there. Installing,
 * deleting and trashing touch only the disk, and the rows follow at the next rescan. Lookups go
 * through m_keyIndex, which must match the row order of m_icons after every change.
 */
#include "icons/IconList.h"

#include <QCollator>
#include <QDebug>
#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QImageReader>
#include <QMimeData>
#include <QPixmap>
#include <QQueue>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "FileSystem.h"
#include "icons/IconUtils.h"
#include "settings/Setting.h"

// Suffixes without the dot, as QFileInfo::suffix gives them. They limit what installIcon copies;
// rescan goes by whether the image can be read instead.
const QStringList IconList::validIconExtensions{QStringLiteral("svg"), QStringLiteral("png"),  QStringLiteral("ico"), QStringLiteral("gif"),
                                                QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp")};

namespace {

// "default" is an alias for "grass", so every lookup made through getIconIndex treats the two as
// one entry: deleteIcon("default") deletes the user's file of "grass".
QString lookupKey(const QString& key)
{
    return key == QLatin1String("default") ? QStringLiteral("grass") : key;
}

}  // namespace

IconList::IconList(const QStringList& builtinPaths, const QString& path, QObject* parent) : QAbstractListModel(parent)
{
    // Files are grouped by base name across all folders, so a grass.png in two of them gives one
    // entry "grass" with two paths, in the order of builtinPaths. The hash has no useful order of
    // its own; the rescan at the end of the constructor sorts the rows.
    QHash<QString, QStringList> builtinKeys;
    for (const QString& folder : builtinPaths) {
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo& file : files)
            builtinKeys[file.completeBaseName()].append(file.filePath());
    }
    for (auto builtin = builtinKeys.cbegin(); builtin != builtinKeys.cend(); ++builtin) {
        const QString& key = builtin.key();
        const int row = m_icons.size();
        beginInsertRows(QModelIndex(), row, row);
        ZVTIcon icon(key, key);
        icon.setBuiltin(key, builtin.value());
        m_icons.append(icon);
        m_keyIndex.insert(key, row);
        endInsertRows();
    }

    // Deleting the watcher later lets a notification being delivered finish first.
    m_watcher = std::shared_ptr<QFileSystemWatcher>(new QFileSystemWatcher(), [](QFileSystemWatcher* watcher) { watcher->deleteLater(); });
    // Which folder changed is ignored, as rescan compares the whole tree anyway. Changed contents
    // of a known file leave its path the same, so they need the fileChanged connection.
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, [this](const QString&) { rescan(); });
    connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, &IconList::fileChanged);

    directoryChanged(path);
    Q_EMIT iconUpdated(QString());
}

IconList::~IconList() = default;

// Switches to another folder if the path differs, and rescans in either case. After a switch none
// of the old paths are found any more, so the rescan takes the old user files out and brings the
// new ones in.
void IconList::directoryChanged(const QString& path)
{
    const QDir wanted(path);
    if (wanted.absolutePath() != m_dir.absolutePath()) {
        m_dir.setPath(path);
        m_dir.refresh();
        if (m_isWatching) {
            // removePaths warns when handed an empty list, hence the checks.
            if (!m_watcher->files().isEmpty())
                m_watcher->removePaths(m_watcher->files());
            if (!m_watcher->directories().isEmpty())
                m_watcher->removePaths(m_watcher->directories());
            m_isWatching = false;
        }
        FS::ensureFolderPathExists(m_dir.absolutePath());
        m_isWatching = addPathRecursively(m_dir.absolutePath());
        if (m_isWatching)
            qDebug() << "Started watching" << m_dir.absolutePath();
        else
            qDebug() << "Failed to start watching" << m_dir.absolutePath();
    }
    rescan();
}

// The watcher does not descend into subfolders by itself, so each one is added. The result is true
// if at least one folder of the tree could be watched.
bool IconList::addPathRecursively(const QString& path)
{
    const QDir dir(path);
    if (!dir.exists())
        return false;
    bool watched = m_watcher->addPath(dir.absolutePath());
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The recursive call stands left of the ||, since on the right it would be skipped as soon as
    // one folder was watched.
    for (const QFileInfo& folder : folders)
        watched = addPathRecursively(folder.absoluteFilePath()) || watched;
    return watched;
}

// The folder part is dropped and only the last suffix is cut: "tools/axe.old.png" gives "axe.old".
// Files of the same base name in different subfolders therefore share a key. A path outside m_dir
// still yields its base name, which the removal after a folder switch depends on.
QString IconList::keyOfFile(const QString& absolutePath) const
{
    return QFileInfo(m_dir.relativeFilePath(absolutePath)).completeBaseName();
}

// Shows the subfolders in the name: "tools/iron/axe.png" becomes "tools » iron » axe", while a
// file directly in the folder, whose relative path is ".", is just "axe".
QString IconList::nameOfFile(const QString& absolutePath) const
{
    const QFileInfo relative(m_dir.relativeFilePath(absolutePath));
    const QString key = relative.completeBaseName();
    const QString folder = relative.path();
    if (folder.isEmpty() || folder == QLatin1String("."))
        return key;
    QString name = folder + QLatin1Char('/') + key;
    name.replace(QLatin1Char('/'), QStringLiteral(" \u00BB "));
    return name;
}

void IconList::rescan()
{
    // With no folder and no way to make one, the list stays as it was.
    if (!m_dir.exists() && !QDir().mkpath(m_dir.absolutePath()))
        return;
    m_dir.refresh();

    // Breadth-first over the tree. A folder reached again by another path (a link back up the
    // tree) is listed only once, so a cycle of links cannot make the scan endless.
    QSet<QString> found;
    QSet<QString> seenFolders;
    QQueue<QString> queue;
    queue.enqueue(m_dir.absolutePath());
    while (!queue.isEmpty()) {
        const QString folder = queue.dequeue();
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        // The canonical path is empty for a folder that has vanished or a link that leads nowhere.
        if (canonical.isEmpty() || seenFolders.contains(canonical))
            continue;
        seenFolders.insert(canonical);
        // The order of the listing does not matter: the result is a set.
        QDirIterator entries(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        while (entries.hasNext()) {
            entries.next();
            const QFileInfo entry = entries.fileInfo();
            if (entry.isDir())
                queue.enqueue(entry.absoluteFilePath());
            else
                found.insert(entry.absoluteFilePath());
        }
    }

    QSet<QString> known;
    for (const ZVTIcon& icon : std::as_const(m_icons)) {
        // Recorded as absolute paths when they were added.
        if (icon.hasUserFile())
            known.insert(icon.filePath());
    }
    // With known {a, b} and found {b, c}, a is removed, c is added and b is left alone. Removal
    // has to come first: when grass.png is replaced by grass.svg both have the key "grass", and
    // clearing the old file last would take the new one with it.
    const QSet<QString> toRemove = known - found;
    const QSet<QString> toAdd = found - known;

    for (const QString& path : toRemove) {
        qDebug() << "Removing icon" << path;
        const QString key = keyOfFile(path);
        const auto indexed = m_keyIndex.constFind(key);
        if (indexed == m_keyIndex.cend())
            continue;
        const int row = *indexed;
        ZVTIcon& icon = m_icons[row];
        icon.clearUserFile();
        // Nothing is left to show without the user's file, so the row goes. An entry with built-in
        // files keeps its row and only changes its picture.
        if (icon.currentKind() == IconKind::Unset) {
            beginRemoveRows(QModelIndex(), row, row);
            m_icons.removeAt(row);
            // Rows behind the removed one move up by one, and the next path in this loop looks its
            // row up in the index. The reference icon is no longer valid from here on.
            reindex();
            endRemoveRows();
        } else {
            Q_EMIT dataChanged(index(row), index(row));
        }
        m_watcher->removePath(path);
        Q_EMIT iconUpdated(key);
    }

    for (const QString& path : toAdd) {
        qDebug() << "Adding icon" << path;
        const QString key = keyOfFile(path);
        const QIcon image = loadIconFile(path);
        // A file that is no image is not recorded, so each later rescan tries it again.
        if (image.isNull())
            continue;
        const auto indexed = m_keyIndex.constFind(key);
        // A user's file whose key is taken joins that entry, which keeps its display name.
        if (indexed != m_keyIndex.cend()) {
            const int row = *indexed;
            m_icons[row].setUserFile(image, path);
            Q_EMIT dataChanged(index(row), index(row));
        } else {
            const int row = m_icons.size();
            beginInsertRows(QModelIndex(), row, row);
            ZVTIcon icon(key, nameOfFile(path));
            icon.setUserFile(image, path);
            m_icons.append(icon);
            // Indexed at once, so that another file of the same key later in this loop finds this
            // row instead of adding a second.
            m_keyIndex.insert(key, row);
            endInsertRows();
        }
        m_watcher->addPath(path);
        Q_EMIT iconUpdated(key);
    }

    qDebug() << "Sorting icon list...";
    sortIconList();
    // Sorting moves rows, so the index built during the loops no longer fits.
    reindex();
}

QIcon IconList::loadIconFile(const QString& path)
{
    // The icon engines accept any file and fail only when drawing; a file that is no readable
    // image must count as no image here.
    if (!QImageReader(path).canRead())
        return {};
    QIcon icon;
    // JPEG files are decoded here, and one that fails to decode leaves the icon null. Other
    // formats are handed to the icon by path.
    if (path.endsWith(QLatin1String(".jpg")) || path.endsWith(QLatin1String(".jpeg"))) {
        const QPixmap pixmap(path);
        if (!pixmap.isNull())
            icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    } else {
        icon.addFile(path, QSize(), QIcon::Normal, QIcon::Off);
    }
    return icon;
}

// Reloads the picture of a known file in place; key, path and row stay the same. A file that is
// gone is left to rescan.
void IconList::fileChanged(const QString& path)
{
    qDebug() << "Checking icon" << path;
    if (!QFileInfo::exists(path))
        return;
    const QString key = keyOfFile(QFileInfo(path).absoluteFilePath());
    const auto indexed = m_keyIndex.constFind(key);
    if (indexed == m_keyIndex.cend())
        return;
    const QIcon image = loadIconFile(path);
    // A file caught half written may give no usable image; the entry then keeps the picture it
    // had.
    if (image.availableSizes(QIcon::Normal, QIcon::Off).isEmpty())
        return;
    const int row = *indexed;
    m_icons[row].replaceUserImage(image);
    Q_EMIT dataChanged(index(row), index(row));
    Q_EMIT iconUpdated(key);
}

void IconList::SettingChanged(const Setting& setting, const QVariant& value)
{
    if (setting.id() != QLatin1String("IconsDir"))
        return;
    directoryChanged(value.toString());
}

void IconList::sortIconList()
{
    // The order of QString::localeAwareCompare, with each key's collation computed once per
    // locale: a rescan re-sorts every entry.
    const QLocale locale;
    // Sort keys made under different locales cannot be compared with each other, so a change of
    // locale empties the cache.
    if (locale != m_sortLocale) {
        m_sortKeys.clear();
        m_sortLocale = locale;
    }
    const QCollator collator(locale);
    std::vector<std::pair<QCollatorSortKey, ZVTIcon>> keyed;
    keyed.reserve(m_icons.size());
    // The entries are moved out, but m_icons keeps its size, so the last loop can put them back by
    // row in sorted order.
    for (ZVTIcon& icon : m_icons) {
        auto cached = m_sortKeys.constFind(icon.key());
        if (cached == m_sortKeys.cend())
            cached = m_sortKeys.insert(icon.key(), collator.sortKey(icon.key()));
        keyed.emplace_back(*cached, std::move(icon));
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    for (qsizetype row = 0; row < m_icons.size(); ++row)
        m_icons[row] = std::move(keyed[row].second);
}

// Rebuilds the map from key to row; needed after anything that moves rows. The signals wait until
// the map is complete, so that a slot calling getIcon meets no half-filled index. Every key is
// announced, changed or not.
void IconList::reindex()
{
    m_keyIndex.clear();
    for (int row = 0; row < m_icons.size(); ++row)
        m_keyIndex.insert(m_icons[row].key(), row);
    for (const ZVTIcon& icon : std::as_const(m_icons))
        Q_EMIT iconUpdated(icon.key());
}

int IconList::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : m_icons.size();
}

QVariant IconList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_icons.size())
        return {};
    const ZVTIcon& icon = m_icons[index.row()];
    switch (role) {
        case Qt::DisplayRole:
            return icon.displayName();
        case Qt::DecorationRole:
            return icon.image();
        case Qt::UserRole:
            return icon.key();
        default:
            return {};
    }
}

QStringList IconList::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

Qt::DropActions IconList::supportedDropActions() const
{
    return Qt::CopyAction;
}

Qt::ItemFlags IconList::flags(const QModelIndex& index) const
{
    // An invalid index gets the flag too, so a drop beside the rows is accepted as well.
    return QAbstractListModel::flags(index) | Qt::ItemIsDropEnabled;
}

// The drop position is ignored because the list is sorted by key. Each local file is copied under
// its own name, and other addresses are passed over.
bool IconList::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int, const QModelIndex&)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!data || action != Qt::CopyAction || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            installIcon(url.toLocalFile(), QString());
    }
    return true;
}

int IconList::getIconIndex(const QString& key) const
{
    return m_keyIndex.value(lookupKey(key), -1);
}

// An unknown key gets the "grass" icon, and a null icon if that is missing too.
QIcon IconList::getIcon(const QString& key) const
{
    int row = getIconIndex(key);
    if (row < 0)
        row = getIconIndex(QStringLiteral("grass"));
    return row < 0 ? QIcon() : m_icons[row].image();
}

// The pointer leads into m_icons and holds only until the list next changes, so it must not be
// kept.
const ZVTIcon* IconList::findIcon(const QString& key) const
{
    const int row = getIconIndex(key);
    return row < 0 ? nullptr : &m_icons[row];
}

bool IconList::hasUserFile(const QString& key) const
{
    const ZVTIcon* icon = findIcon(key);
    return icon && icon->hasUserFile();
}

QString IconList::userIconFile(const QString& key) const
{
    const ZVTIcon* icon = findIcon(key);
    return icon && icon->hasUserFile() ? icon->filePath() : QString();
}

// A given name is used as it stands, suffix included. QFile::copy does not overwrite, so an
// existing file of that name makes this return false.
bool IconList::installIcon(const QString& file, const QString& name)
{
    const QFileInfo source(file);
    if (!source.isReadable() || !source.isFile() || !validIconExtensions.contains(source.suffix()))
        return false;
    const QString target = name.isEmpty() ? source.fileName() : name;
    // Only a plain file name: a folder part or ".." would place the copy outside the folder.
    if (target.contains(QLatin1Char('/')) || target.contains(QLatin1Char('\\')) || target == QLatin1String(".") ||
        target == QLatin1String(".."))
        return false;
    return QFile::copy(file, FS::PathCombine(m_dir.absolutePath(), target));
}

void IconList::deleteIcon(const QString& key)
{
    const ZVTIcon* icon = findIcon(key);
    if (!icon || !icon->hasUserFile())
        return;
    FS::deletePath(icon->filePath());
}

bool IconList::trashIconFile(const QString& key)
{
    const ZVTIcon* icon = findIcon(key);
    if (!icon || !icon->hasUserFile())
        return false;
    return FS::trash(icon->filePath());
}

// A user's file in a subfolder gives that subfolder; a key without a user's file gives the icon
// folder itself.
QString IconList::iconFolder(const QString& key) const
{
    for (const ZVTIcon& icon : m_icons) {
        if (icon.key() == key && icon.hasUserFile())
            return QFileInfo(icon.filePath()).absolutePath();
    }
    return m_dir.absolutePath();
}

QString IconList::findBestIconIn(const QString& folder, const QString& name) const
{
    return IconUtils::findBestIconIn(folder, name);
}
