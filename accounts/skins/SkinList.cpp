/*
 * Mirrors a folder of PNG skins and its index.json as list rows, and brings the skin the account
 * wears into that folder. directoryChanged picks the folder, moves the watch to it and calls
 * update, which merges index entries, the account's skin and undescribed files into sorted rows
 * and swaps them in under a model reset. Renames, deletions and updateSkin change a row and then
 * call save, while installSkin only copies a file and leaves its row to the next update. save
 * skips the write when the rows match m_savedIndex, so an unchanged list causes no folder event.
 */
#include "SkinList.h"

#include <QBuffer>
#include <QCollator>
#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QSet>
#include <QUrl>
#include <QtConcurrentMap>
#include <algorithm>
#include <vector>

#include "Exception.h"
#include "FileSystem.h"
#include "Json.h"

namespace {

SkinModel::Model modelOf(const QString& variant)
{
    return variant.toUpper() == QLatin1String("SLIM") ? SkinModel::SLIM : SkinModel::CLASSIC;
}

// An entry to make: what the index says of a skin, and the entry read before from the same
// unchanged file, if any.
struct Described {
    QJsonObject entry;
    // Borrowed from a row of m_skinList, so it holds only until update swaps the rows; both calls
    // of readAll return before that.
    const SkinModel* unchanged = nullptr;
};

// Reading a skin (decoding it, completing an old layout, drawing its preview) is nearly all an
// update costs, and each file stands alone: the files are read together on the pool, in order.
QList<SkinModel> readAll(const QDir& folder, const std::vector<Described>& described)
{
    // A folder of its own for each entry: a shared QDir fills its caches without a lock.
    const QString path = folder.absolutePath();
    return QtConcurrent::blockingMapped<QList<SkinModel>>(
        described, [&path](const Described& item) { return SkinModel(QDir(path), item.entry, item.unchanged); });
}

// A name from the index becomes a path only when it is a plain file name.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

}  // namespace

SkinList::SkinList(QObject* parent, QString path, MinecraftAccountPtr account) : QAbstractListModel(parent), m_account(std::move(account))
{
    m_dir.setFilter(QDir::Readable | QDir::NoDotAndDotDot | QDir::Files | QDir::Dirs);
    m_dir.setSorting(QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    // The watcher is a child of this list as well as held by the pointer. The deleter only posts a
    // deletion, and the QObject base then deletes the child together with that posted event, so it
    // is deleted once.
    m_watcher.reset(new QFileSystemWatcher(this), [](QFileSystemWatcher* watcher) { watcher->deleteLater(); });
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, &SkinList::directoryChanged);
    connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, &SkinList::fileChanged);
    directoryChanged(path);
}

SkinList::~SkinList()
{
    save();
}

QJsonObject SkinList::indexObject() const
{
    QJsonArray skins;
    // Rows go out in display order, and QJsonObject keeps its keys sorted, so equal rows give
    // equal text; the comparison in save depends on that.
    for (const SkinModel& entry : m_skinList)
        skins.append(entry.toJson());
    return {{QStringLiteral("skins"), skins}};
}

// Looks for the account's skin in three steps, cheapest first: an entry with the same address,
// then a file with the same bytes, then a new file. True comes back only when an entry was tied to
// the skin by its bytes or appended, and update then saves the index.
bool SkinList::addAccountSkin(QList<SkinModel>& entries, const QList<QFileInfo>& files)
{
    if (!m_account)
        return false;
    const MinecraftProfile& profile = m_account->profile();
    if (profile.skin.url.isEmpty() || profile.skin.data.isEmpty())
        return false;
    for (SkinModel& entry : entries) {
        if (entry.url() == profile.skin.url) {
            entry.setCapeId(profile.currentCape);
            entry.setModel(modelOf(profile.skin.variant));
            return false;
        }
    }
    // Only a skin the list can show is written. Anything else (a high-resolution texture from a
    // custom skin server) would get no row, and the folder watch this write triggers would read
    // the folder and write it once more, again and again.
    QImage image;
    if (!image.loadFromData(profile.skin.data, "PNG") || image.width() != 64 || (image.height() != 64 && image.height() != 32))
        return false;
    // The image is encoded afresh instead of storing the received bytes, so a file written here
    // equals encoded, while one from elsewhere may equal the received data; both are compared
    // below.
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            return false;
    }
    const auto describe = [&](SkinModel& entry) {
        entry.setModel(modelOf(profile.skin.variant));
        entry.setCapeId(profile.currentCape);
        entry.setUrl(profile.skin.url);
    };
    // A file that already holds the skin (written by an earlier read whose index was lost, or
    // imported by the user) becomes the account's skin instead of a copy of it.
    QList<QFileInfo> candidates;
    // Sizes are compared first so that few files get opened: with 1200 bytes encoded and 1350
    // received, a file of 1300 bytes is passed over.
    for (const QFileInfo& info : files)
        if (info.size() == encoded.size() || info.size() == profile.skin.data.size())
            candidates.append(info);
    // The files come from the values of a hash, in no fixed order. Sorting makes the same file win
    // each time when several hold the skin.
    std::sort(candidates.begin(), candidates.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.absoluteFilePath() < b.absoluteFilePath(); });
    for (const QFileInfo& info : std::as_const(candidates)) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (bytes != encoded && bytes != profile.skin.data)
            continue;
        for (SkinModel& entry : entries) {
            if (entry.path() == info.absoluteFilePath()) {
                describe(entry);
                return true;
            }
        }
        SkinModel entry(info.absoluteFilePath());
        if (!entry.isValid())
            continue;
        describe(entry);
        entries.append(entry);
        return true;
    }
    // The name comes from the services: made a plain file name, and never over a skin already there.
    QString base = FS::RemoveInvalidFilenameChars(m_account->accountData()->profileName());
    // A leading dot would hide the file on Unix: the listing would skip it, and the next update
    // would find no entry for the skin and write another file.
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base = QStringLiteral("skin");
    QString path;
    // With base "skin" the tries are skin.png, skin1.png and so on up to skin256.png, 257 names in
    // all; when they are all taken, path stays empty and nothing is written.
    for (int number = 0; number <= 256; ++number) {
        const QString candidate =
            m_dir.absoluteFilePath(number == 0 ? base + QStringLiteral(".png") : QStringLiteral("%1%2.png").arg(base).arg(number));
        if (!QFileInfo::exists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty())
        return false;
    try {
        FS::write(path, encoded);
    } catch (const Exception& e) {
        qWarning() << "Failed to write the account's skin:" << e.cause();
        return false;
    }
    SkinModel entry(path);
    describe(entry);
    if (!entry.isValid())
        return false;
    entries.append(entry);
    return true;
}

// Gathers entries in a fixed order: the index first, so the account's skin can be matched by
// address; then the account's skin, so its file counts as known; then files still without an
// entry. The old rows stay in place until the swap, since the unchanged pointers lead into them.
bool SkinList::update()
{
    QList<SkinModel> entries;
    m_dir.refresh();
    // The order of the listing does not matter: the rows are sorted below.
    const QFileInfoList listing = m_dir.entryInfoList(m_dir.nameFilters(), m_dir.filter(), QDir::Unsorted);
    QHash<QString, QFileInfo> files;
    // The suffix must be lower case: SkinModel builds its path as the name plus ".png", so "a.PNG"
    // could not be found again on a case-sensitive file system.
    for (const QFileInfo& info : listing)
        if (info.isFile() && info.suffix() == QLatin1String("png"))
            files.insert(info.absoluteFilePath(), info);
    // Entries already read keep their texture while their file stays as it was.
    QHash<QString, const SkinModel*> previous;
    for (const SkinModel& entry : std::as_const(m_skinList))
        previous.insert(entry.path(), &entry);
    const auto unchanged = [&](const QString& path) -> const SkinModel* {
        const SkinModel* entry = previous.value(path);
        return entry && files.contains(path) && entry->isCurrent() ? entry : nullptr;
    };
    const QString indexPath = m_dir.absoluteFilePath(QStringLiteral("index.json"));
    // Left empty when the index is missing or fails to parse. No serialised object is empty text,
    // so the next save then goes on to write.
    m_savedIndex.clear();
    if (QFileInfo::exists(indexPath)) {
        try {
            const QJsonDocument doc = Json::requireDocument(indexPath, QStringLiteral("SkinList JSON file"));
            // Serialised anew the way save does it, so spacing or key order in the file does not
            // count as a change.
            m_savedIndex = QJsonDocument(doc.object()).toJson();
            const QJsonArray skins = doc.object().value(QStringLiteral("skins")).toArray();
            std::vector<Described> described;
            for (const QJsonValue& value : skins) {
                const QJsonObject object = value.toObject();
                const QString name = object.value(QStringLiteral("name")).toString();
                if (!isPlainName(name))
                    continue;
                described.push_back({object, unchanged(m_dir.absoluteFilePath(name + QStringLiteral(".png")))});
            }
            for (const SkinModel& entry : readAll(m_dir, described))
                if (entry.isValid())
                    entries.append(entry);
        } catch (const Exception& e) {
            qCritical() << "Couldn't load skins json:" << e.cause();
        }
    }
    bool needsSave = addAccountSkin(entries, files.values());
    // Files the index already describes are not read again: only new ones are.
    QSet<QString> known;
    for (const SkinModel& entry : std::as_const(entries))
        known.insert(entry.name());
    std::vector<Described> undescribed;
    for (const QFileInfo& info : std::as_const(files)) {
        if (known.contains(info.completeBaseName()))
            continue;
        // A file the index does not describe starts without cape, address or slim arms.
        undescribed.push_back({QJsonObject{{QStringLiteral("name"), info.completeBaseName()}}, unchanged(info.absoluteFilePath())});
    }
    // Of the files read here, only valid skins ask for a save. A picture of another size stays
    // undescribed and is read again by the next update, but causes no write.
    for (const SkinModel& entry : readAll(m_dir, undescribed)) {
        if (!entry.isValid())
            continue;
        known.insert(entry.name());
        entries.append(entry);
        needsSave = true;
    }
    // One collation key per path rather than a collation per comparison.
    QCollator collator;
    std::vector<std::pair<QCollatorSortKey, qsizetype>> order;
    order.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        order.emplace_back(collator.sortKey(entries.at(i).path()), i);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QList<SkinModel> sorted;
    sorted.reserve(entries.size());
    for (const auto& [key, i] : order)
        sorted.append(entries.at(i));
    // Pointers handed out by skin() must not be kept past this point, and persistent indexes of
    // the views become invalid with the reset.
    beginResetModel();
    m_skinList.swap(sorted);
    endResetModel();
    // After the swap, since save writes m_skinList. If the write wakes the watch, the next update
    // finds the files described and does not save again, which ends the round.
    if (needsSave)
        save();
    return true;
}

void SkinList::save()
{
    const QJsonObject root = indexObject();
    const QByteArray text = QJsonDocument(root).toJson();
    if (text == m_savedIndex)
        return;
    try {
        Json::write(root, m_dir.absoluteFilePath(QStringLiteral("index.json")));
        // Moves on only after a successful write, so a failed one is tried again by the next save.
        m_savedIndex = text;
    } catch (const Exception& e) {
        qCritical() << "Failed to write skin index file :" << e.cause();
    }
}

int SkinList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_skinList.size());
}

QVariant SkinList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_skinList.size())
        return {};
    const SkinModel& entry = m_skinList.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::UserRole:
            return entry.name();
        case Qt::DecorationRole:
            return entry.preview().isNull() ? entry.texture() : entry.preview();
        default:
            return {};
    }
}

Qt::ItemFlags SkinList::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags base = QAbstractListModel::flags(index);
    if (!index.isValid())
        return base | Qt::ItemIsDropEnabled;
    return base | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
}

// Renames the file first and touches the row only once that worked, so a refused or failed rename
// leaves row and index as they were.
bool SkinList::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() < 0 || index.row() >= m_skinList.size())
        return false;
    SkinModel& entry = m_skinList[index.row()];
    const QString newName = value.toString();
    if (newName == entry.name())
        return true;
    // The name becomes a file next to the others, never a path elsewhere.
    if (!isPlainName(newName))
        return false;
    const QString newPath = FS::PathCombine(QFileInfo(entry.path()).absolutePath(), newName + QStringLiteral(".png"));
    if (QFileInfo::exists(newPath))
        return false;
    if (!QFile::rename(entry.path(), newPath))
        return false;
    const SkinModel renamed = entry;
    // An entry's path is set by its constructors and has no setter, so the renamed file is read as
    // a new entry and the cape, address and arm model are carried over.
    SkinModel moved(newPath);
    moved.setCapeId(renamed.capeId());
    moved.setUrl(renamed.url());
    moved.setModel(renamed.model());
    entry = moved;
    // Saved before control returns to the event loop, where the watch reports the rename: update
    // must find the new name in the index, or it would take the file for a new one and lose its
    // cape and address.
    save();
    return true;
}

QStringList SkinList::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

Qt::DropActions SkinList::supportedDropActions() const
{
    return Qt::CopyAction;
}

// Where the drop lands does not matter, since update sorts the rows by path. Rows are not added
// here either: the copies show up through the folder watch.
bool SkinList::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int, const QModelIndex&)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!data || !(action & Qt::CopyAction) || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            installSkin(url.toLocalFile());
    return true;
}

QString SkinList::installSkin(const QString& file, const QString& name, QString* installedPath)
{
    if (file.isEmpty())
        return tr("Path is empty.");
    const QFileInfo info(file);
    if (!info.exists())
        return tr("File doesn't exist.");
    if (!info.isFile())
        return tr("Not a file.");
    if (!info.isReadable())
        return tr("File is not readable.");
    if (info.suffix() != QLatin1String("png") || !SkinModel(info.absoluteFilePath()).isValid())
        return tr("Skin images must be 64x64 or 64x32 pixel PNG files.");
    const QString targetName = name.isEmpty() ? info.fileName() : name;
    QString target = FS::PathCombine(m_dir.absolutePath(), targetName);
    const QFileInfo targetInfo(targetName);
    // With hero.png taken, the tries run from hero1.png to hero256.png; if that last one exists
    // too, target is cleared and the copy is refused below.
    for (int number = 1; QFileInfo::exists(target); ++number) {
        if (number > 256) {
            target.clear();
            break;
        }
        target = FS::PathCombine(m_dir.absolutePath(),
                                 QStringLiteral("%1%2.%3").arg(targetInfo.completeBaseName()).arg(number).arg(targetInfo.suffix()));
    }
    if (target.isEmpty() || !QFile::copy(file, target))
        return tr("Unable to copy file");
    if (installedPath)
        *installedPath = target;
    return {};
}

// The file goes first, and the row follows only if that worked. Inside Flatpak a request for the
// trash fails at once, so a caller has to ask again with trash false to delete there.
bool SkinList::deleteSkin(const QString& name, bool trash)
{
    const int row = getSkinIndex(name);
    if (row < 0)
        return false;
    const QString path = m_skinList.at(row).path();
    if (trash) {
        if (FS::isFlatpak() || !FS::trash(path))
            return false;
    } else if (!QFile::remove(path)) {
        return false;
    }
    beginRemoveRows({}, row, row);
    m_skinList.removeAt(row);
    endRemoveRows();
    save();
    return true;
}

// The pointer leads into m_skinList and is good until the rows next change; it is null when no row
// has the name. Changes made through it reach the index with the next save.
SkinModel* SkinList::skin(const QString& name)
{
    for (SkinModel& entry : m_skinList)
        if (entry.name() == name)
            return &entry;
    return nullptr;
}

int SkinList::getSkinIndex(const QString& name) const
{
    for (int row = 0; row < m_skinList.size(); ++row)
        if (m_skinList.at(row).name() == name)
            return row;
    return -1;
}

int SkinList::getSelectedAccountSkin() const
{
    const QString url = m_account ? m_account->profile().skin.url : QString();
    // Skins imported from files have no address either: an account without one wears none.
    if (url.isEmpty())
        return -1;
    for (int row = 0; row < m_skinList.size(); ++row)
        if (m_skinList.at(row).url() == url)
            return row;
    return -1;
}

// Entries are matched by path. An existing row keeps its texture and takes over cape, arm model
// and address; a new entry goes to the end and finds its sorted place in the next update.
void SkinList::updateSkin(const SkinModel& entry)
{
    bool found = false;
    for (SkinModel& existing : m_skinList) {
        if (existing.path() == entry.path()) {
            existing.setCapeId(entry.capeId());
            existing.setModel(entry.model());
            existing.setUrl(entry.url());
            found = true;
            break;
        }
    }
    if (!found) {
        const int row = int(m_skinList.size());
        beginInsertRows({}, row, row);
        m_skinList.append(entry);
        endInsertRows();
    }
    save();
}

void SkinList::directoryChanged(const QString& path)
{
    const QDir folder(path);
    if (!folder.exists() && !FS::ensureFolderPathExists(folder.absolutePath()))
        return;
    if (folder.absolutePath() == m_dir.absolutePath()) {
        update();
        return;
    }
    if (m_isWatching) {
        // save writes to m_dir, so the old folder's index has to be written before setPath.
        save();
        const QString old = m_dir.absolutePath();
        if (m_watcher->removePath(old)) {
            qDebug() << "Stopped watching" << old;
            m_isWatching = false;
        } else {
            qDebug() << "Failed to stop watching" << old;
        }
    }
    m_dir.setPath(path);
    m_dir.refresh();
    // Watched before the one read, so a change made during the read is reported afterwards.
    if (!m_isWatching) {
        const QString current = m_dir.absolutePath();
        m_isWatching = m_watcher->addPath(current);
        qDebug() << (m_isWatching ? "Started watching" : "Failed to start watching") << current;
    }
    update();
}

// A file that is gone is left to update, which drops its row. Otherwise the row is read again in
// place and keeps its cape, address and arm model.
void SkinList::fileChanged(const QString& path)
{
    qDebug() << "Checking" << path;
    const QFileInfo info(path);
    if (!info.exists())
        return;
    for (int row = 0; row < m_skinList.size(); ++row) {
        if (m_skinList.at(row).path() == info.absoluteFilePath()) {
            m_skinList[row].reload();
            Q_EMIT dataChanged(index(row), index(row));
            return;
        }
    }
}
