/*
 * Lists the instance folders of one instances folder as a flat Qt model and keeps their groups in
 * "instgroups.json". Folder notices, commits and undone trashing emit instancesChanged, which runs
 * loadList: it compares the folders on disk with the rows, drops the lost ones and loads the new
 * ones. Group maps, known ids and the two group-file flags are shared by loading, saving, trashing
 * and committing, so their order matters: nothing is saved before the first discovery, nor over a
 * groups file that could not be read. The watcher is paused around the list's own writes to the
 * folder.
 */
#include "InstanceList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMimeData>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <stdexcept>

#include "DesktopEntry.h"
#include "Exception.h"
#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "InstanceFactory.h"
#include "InstanceStaging.h"
#include "NullInstance.h"
#include "settings/INISettingsObject.h"

namespace {

// qDebug builds its whole line even when debug output is off; the lines for every instance check first.
const QLoggingCategory& defaultLog()
{
    return *QLoggingCategory::defaultCategory();
}

const QString instanceIdMimeType = QStringLiteral("application/x-instanceid");

QString groupsFilePath(const QString& instancesFolder)
{
    return instancesFolder + QStringLiteral("/instgroups.json");
}

// The shortcut list lives in "instance.cfg", which travels with copied and imported
// instances; only a desktop entry that launches this very instance is the instance's to remove.
bool isDesktopEntryOf(const QString& path, const QString& instanceId)
{
    // A link is refused even when it leads to a matching entry, and anything above 1 MiB is not
    // read at all. Each refusal returns false, which makes the callers leave the file in place.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() > 1024 * 1024)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    auto line = lines.cbegin();
    // Leading blank lines are allowed, but the first line with text must be the desktop entry
    // header; a file that starts with anything else is not taken for a desktop entry.
    while (line != lines.cend() && line->trimmed().isEmpty())
        ++line;
    if (line == lines.cend() || line->trimmed() != QStringLiteral("[Desktop Entry]"))
        return false;
    // Entries of older versions quote in single quotes; current ones follow the Exec quoting rules.
    QString quotedId = instanceId;
    // Inside single quotes a shell-style quote is closed, escaped and opened again: the id it's is
    // searched for as it'\''s between the outer quotes.
    quotedId.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    const QString oldLaunchArguments = QStringLiteral("'--launch' '") + quotedId + QLatin1Char('\'');
    const QString launchArguments = DesktopEntry::launchArguments(instanceId);
    for (; line != lines.cend(); ++line) {
        if (!line->startsWith(QStringLiteral("Exec=")))
            continue;
        // The id is the last argument of the launch: it must not be the start of a longer one.
        const QString exec = *line + QLatin1Char(' ');
        if (exec.contains(launchArguments + QLatin1Char(' ')) || line->contains(oldLaunchArguments))
            return true;
    }
    return false;
}

// A settings file that cannot be read, or that holds binary data or a section header the
// INI reader rejects: its values would all read as defaults, so the instance shows as broken.
// The whole file, or nothing when it cannot be read or is no regular file (a link to one counts).
// Read straight through the system: a list reads one per instance at start-up, and the file
// classes spend twice the system calls on it.
std::optional<QByteArray> readSettingsFile(const QString& path)
{
    // The system calls below take bytes, so the path is converted to the file system's encoding
    // first. stat follows links, which is why a link to a regular file passes the check.
    const QByteArray native = QFile::encodeName(path);
    struct stat status;
    // Looked at before opening: a pipe or device of that name is never opened.
    if (::stat(native.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // One byte more than the size, so that a file of the size it had needs no second read to end.
    QByteArray data(qsizetype(status.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    bool failed = false;
    while (true) {
        // There must be room left before each read: a read of zero bytes returns 0, which the loop
        // would take for the end of the file. A file of 100 bytes gets a buffer of 101, so after
        // the first 100 bytes one free byte remains, the next read returns 0 and no doubling
        // happens. Only a file that grew since stat makes the buffer double.
        if (filled == data.size())
            data.resize(data.size() * 2);
        const ssize_t got = ::read(fd, data.data() + filled, size_t(data.size() - filled));
        // A signal may interrupt the read before any byte arrives; that is no failure, so the same
        // read is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            failed = true;
            break;
        }
        if (got == 0)
            break;
        filled += got;
    }
    ::close(fd);
    if (failed)
        return std::nullopt;
    // Cuts off the unused rest of the uninitialized buffer. An empty file gives an empty array,
    // which differs from the missing value returned when reading failed.
    data.truncate(filled);
    return data;
}

// Takes a null byte anywhere, or a line that opens a section with '[' and has no ']' on it, as the
// sign of a broken file. Empty text passes, so an empty settings file is not broken.
bool isBrokenSettingsText(const QByteArray& data)
{
    if (data.contains('\0'))
        return true;
    const QByteArrayView text(data);
    // Walks the lines without copying them. For "a\n[b" the first line spans 0 to 1 and the next
    // starts at 2; no further line break is found, so its end becomes 4, and "[b" lacks the
    // closing bracket, which gives true. A start equal to the size is still in range for sliced
    // and yields an empty line.
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView trimmed = text.sliced(start, end - start).trimmed();
        if (trimmed.startsWith('[') && !trimmed.contains(']'))
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

// Prepares the folder and the watcher but loads no instance: the list stays empty until loadList
// runs, either called directly or through instancesChanged.
InstanceList::InstanceList(SettingsObjectPtr settings, const QString& instancesFolder, QObject* parent)
    : QAbstractListModel(parent), m_globalSettings(std::move(settings))
{
    if (!QDir::current().exists(instancesFolder))
        QDir::current().mkpath(instancesFolder);

    // Within one thread this connection is direct, so loadList has finished when an emit of
    // instancesChanged returns. The commit methods build on that when they ask for a selection
    // right after it.
    connect(this, &InstanceList::instancesChanged, this, &InstanceList::providerUpdated);

    // The canonical path is compared as text later on, for links, for a changed folder setting and
    // for commit destinations. It is empty when the folder does not exist even after mkpath, and
    // then no watch is set.
    m_instancesFolder = QDir(instancesFolder).canonicalPath();

    m_folderWatcher = new QFileSystemWatcher(this);
    connect(m_folderWatcher, &QFileSystemWatcher::directoryChanged, this, &InstanceList::instanceDirContentsChanged);
    watchInstancesFolder(true);
}

InstanceList::~InstanceList() = default;

// Adds or removes the current m_instancesFolder, so a change of folder has to switch the watch off
// before that member is replaced, or the old path would stay watched.
void InstanceList::watchInstancesFolder(bool watch)
{
    if (m_instancesFolder.isEmpty())
        return;
    if (watch)
        m_folderWatcher->addPath(m_instancesFolder);
    else
        m_folderWatcher->removePath(m_instancesFolder);
}

QModelIndex InstanceList::index(int row, int column, const QModelIndex&) const
{
    if (row < 0 || row >= count())
        return QModelIndex();
    // The index carries the raw instance pointer without owning it; the instance stays alive
    // through its shared pointer in m_instances while it has a row.
    return createIndex(row, column, m_instances.at(row).get());
}

int InstanceList::rowCount(const QModelIndex&) const
{
    return count();
}

QVariant InstanceList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return QVariant();
    BaseInstance* instance = m_instances.at(index.row()).get();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return instance->name();
        case Qt::DecorationRole:
            return instance->iconKey();
        case Qt::ToolTipRole:
            return instance->instanceRoot();
        case Qt::AccessibleTextRole:
            return tr("%1 Instance").arg(instance->name());
        case InstanceGroupRole:
            // The row is in the list, so no search for it by id (filters ask this of every row).
            return m_groupOfInstance.value(instance->id());
        case InstanceObjectRole:
            return QVariant::fromValue(static_cast<void*>(instance));
        case InstanceIdRole:
            return instance->id();
        default:
            return QVariant();
    }
}

Qt::ItemFlags InstanceList::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool InstanceList::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count() || role != Qt::EditRole)
        return false;
    BaseInstance* instance = m_instances.at(index.row()).get();
    const QString newName = value.toString();
    // An unchanged name counts as success, without a look at the disk and without a call to
    // setName. This method emits no dataChanged itself; that comes from propertiesChanged, which
    // is connected to every instance loadList adds.
    if (newName == instance->name())
        return true;
    // An instance whose folder went before the list noticed keeps its name: it is gone.
    if (!QFileInfo(instance->instanceRoot()).isDir())
        return false;
    instance->setName(newName);
    return true;
}

QStringList InstanceList::mimeTypes() const
{
    QStringList types = QAbstractListModel::mimeTypes();
    types.append(instanceIdMimeType);
    return types;
}

QMimeData* InstanceList::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    QMimeData* mime = QAbstractListModel::mimeData(indexes);
    if (!mime)
        return nullptr;
    // The ids travel as UTF-8 text, one on each line. Several indexes can belong to one row, so an
    // id already in the list is not added twice.
    QStringList ids;
    for (const QModelIndex& index : indexes) {
        const QString id = index.data(InstanceIdRole).toString();
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    if (!ids.isEmpty())
        mime->setData(instanceIdMimeType, ids.join(QLatin1Char('\n')).toUtf8());
    return mime;
}

bool InstanceList::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const
{
    return data && data->hasFormat(instanceIdMimeType);
}

bool InstanceList::dropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&)
{
    // Accepts exactly what canDropMimeData accepts and changes no row or group here; the return
    // value only tells the view that the drop was taken.
    return data && data->hasFormat(instanceIdMimeType);
}

Qt::DropActions InstanceList::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions InstanceList::supportedDropActions() const
{
    return Qt::MoveAction;
}

// Throws for a row outside the list instead of returning null, unlike the look-ups by id and by
// managed name, so callers need to check the row beforehand.
BaseInstance::Ptr InstanceList::at(int row) const
{
    if (row < 0 || row >= count())
        throw std::out_of_range("InstanceList::at: row out of range");
    return m_instances.at(row);
}

BaseInstance::Ptr InstanceList::getInstanceById(const QString& id) const
{
    if (id.isEmpty())
        return nullptr;
    for (const BaseInstance::Ptr& instance : m_instances) {
        if (instance->id() == id)
            return instance;
    }
    return nullptr;
}

QModelIndex InstanceList::getInstanceIndexById(const QString& id) const
{
    const BaseInstance::Ptr instance = getInstanceById(id);
    if (!instance)
        return QModelIndex();
    return index(rowOf(instance.get()));
}

BaseInstance::Ptr InstanceList::getInstanceByManagedName(const QString& managedName) const
{
    // Without this check an empty name would match the first instance whose own managed pack name
    // is empty. When several instances share a name, the one in the lowest row is returned.
    if (managedName.isEmpty())
        return nullptr;
    for (const BaseInstance::Ptr& instance : m_instances) {
        if (instance->getManagedPackName() == managedName)
            return instance;
    }
    return nullptr;
}

// Compares the object, not its id, so an instance that has left the list gives -1 even if a newly
// loaded one has the same id. The scan is linear, which is why the batch in setInstanceGroups
// builds its own table.
int InstanceList::rowOf(const BaseInstance* instance) const
{
    for (int row = 0; row < count(); ++row) {
        if (m_instances.at(row).get() == instance)
            return row;
    }
    return -1;
}

// Returns the folder names that serve as instance ids and replaces m_knownIds with them as a side
// effect. A folder counts only when it holds an "instance.cfg".
QStringList InstanceList::discoverInstances()
{
    qInfo() << "Discovering instances in" << m_instancesFolder;
    QStringList ids;
    const QString instancesCanonical = QDir(m_instancesFolder).canonicalPath();
    QDirIterator it(m_instancesFolder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable | QDir::Hidden, QDirIterator::FollowSymlinks);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (!QFileInfo::exists(FS::PathCombine(path, QStringLiteral("instance.cfg"))))
            continue;
        if (info.isSymLink()) {
            const QFileInfo target(info.symLinkTarget());
            // A link whose target lies directly in the instances folder would show the same
            // instance twice, once under each name. With a link B to the folder A beside it, only
            // A is listed; a link to a folder elsewhere is kept and listed under the link's name.
            if (target.absoluteDir().canonicalPath() == instancesCanonical) {
                qDebug() << "Ignoring symlink" << path << "that leads into the instances folder";
                continue;
            }
        }
        const QString id = info.fileName();
        ids.append(id);
        qInfo() << "Found instance ID" << id;
    }
    // saveGroupList writes only ids found in this set, so an id that disappeared from the disk
    // loses its place in the groups file at the next save. The flag allows saving from now on,
    // even when no instance was found.
    m_knownIds = QSet<QString>(ids.cbegin(), ids.cend());
    m_discoveryDone = true;
    return ids;
}

// Returns an instance for whatever the folder holds, never null: when the settings are unreadable,
// the type is not handled, no factory is installed or the factory fails, a NullInstance stands in,
// so the folder keeps a visible row.
BaseInstance::Ptr InstanceList::loadInstance(const QString& id)
{
    const QString folder = FS::PathCombine(m_instancesFolder, id);
    const QString settingsPath = FS::PathCombine(folder, QStringLiteral("instance.cfg"));

    // Read once: the same bytes are checked and become the settings.
    const std::optional<QByteArray> content = readSettingsFile(settingsPath);
    auto settings =
        content ? std::make_shared<INISettingsObject>(settingsPath, *content) : std::make_shared<INISettingsObject>(settingsPath);
    // The folder is the instance: once it is deleted or moved away, no save makes it again.
    settings->setFolderMayBeMade(false);
    // The setting is registered with an empty default before it is read, so a file without the key
    // gives an empty type, and that is passed on to the factory just like "OneSix".
    settings->registerSetting(QStringLiteral("InstanceType"), QString());
    const QString type = settings->get(QStringLiteral("InstanceType")).toString();

    BaseInstance* instance = nullptr;
    if (!content || isBrokenSettingsText(*content)) {
        qWarning() << "The settings file" << settingsPath << "cannot be read; the instance is shown as broken";
    } else if (type == QStringLiteral("OneSix") || type.isEmpty()) {
        if (InstanceFactory* factory = InstanceFactory::installed()) {
            try {
                instance = factory->createInstance(type, m_globalSettings, settings, folder);
            } catch (const Exception& e) {
                qWarning() << "Could not load the instance in" << folder << ":" << e.cause();
                instance = nullptr;
            }
        }
    }
    if (!instance)
        instance = new NullInstance(m_globalSettings, settings, folder);

    // From here the shared pointer owns the object, whichever branch made it.
    BaseInstance::Ptr result(instance);
    qCDebug(defaultLog) << "Loaded instance" << result->name() << "from" << folder;
    // Reading the shortcut list is work done only for this log line, so it is skipped when debug
    // output is off.
    if (defaultLog().isDebugEnabled()) {
        const QList<ShortcutData> shortcuts = result->shortcuts();
        if (!shortcuts.isEmpty())
            qCDebug(defaultLog) << "Loaded" << shortcuts.size() << "shortcut(s) for instance" << result->name();
    }
    return result;
}

// Brings the rows in line with the disk by comparing ids: known folders keep their object,
// vanished ones are invalidated and dropped, new ones are loaded and appended. Running it again
// with nothing changed on disk alters no row.
void InstanceList::loadList()
{
    QHash<QString, QPair<BaseInstance::Ptr, int>> existing;
    for (int row = 0; row < count(); ++row) {
        const BaseInstance::Ptr& instance = m_instances.at(row);
        const QString id = instance->id();
        if (existing.contains(id))
            qWarning() << "Duplicate ID" << id << "in instance list";
        existing.insert(id, qMakePair(instance, row));
    }

    const QStringList ids = discoverInstances();
    QList<BaseInstance::Ptr> pending;
    // Looked for once per load: without a groups file there is nothing to read for the next instance either.
    bool groupsLookedFor = m_groupsLoaded;
    for (const QString& id : ids) {
        // Whatever is still in this map after the loop has no folder any more. A kept instance
        // stays the same object in the model and its settings file is not read again here.
        if (existing.remove(id)) {
            qInfo() << "Should keep and soft-reload" << id;
            continue;
        }
        // The groups are read before new rows are inserted, because views can ask for the group
        // role as soon as endInsertRows announces them. Once m_groupsLoaded is set, later rescans
        // use the assignments in memory.
        if (!groupsLookedFor) {
            loadGroupList();
            groupsLookedFor = true;
        }
        pending.append(loadInstance(id));
    }

    if (!existing.isEmpty()) {
        QList<QPair<BaseInstance::Ptr, int>> gone = existing.values();
        // Highest row first, so that removing rows leaves the numbers of those still to be removed
        // valid. Neighbouring rows are merged into one removal: for the rows 7, 6 and 3 the range
        // grows from 7..7 to 6..7, row 3 does not adjoin it, so 6..7 is dropped, and 3..3 follows
        // after the loop.
        std::sort(gone.begin(), gone.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        int front = -1;
        int back = -1;
        for (const auto& [instance, row] : gone) {
            // Done while the instance still has its row and before dropRows may let go of the
            // list's reference to it.
            instance->invalidate();
            qDebug() << "Instance" << instance->id() << "has been invalidated.";
            if (front < 0) {
                front = back = row;
            } else if (row == front - 1) {
                front = row;
            } else {
                dropRows(front, back);
                front = back = row;
            }
        }
        if (front >= 0)
            dropRows(front, back);
    }

    if (!pending.isEmpty()) {
        // The last row is inclusive: with 5 rows and 2 new instances the announced range is 5 to
        // 6. The count is taken after the removals above, so it already fits the shortened list.
        beginInsertRows(QModelIndex(), count(), count() + static_cast<int>(pending.size()) - 1);
        for (const BaseInstance::Ptr& instance : pending) {
            m_instances.append(instance);
            connect(instance.get(), &BaseInstance::propertiesChanged, this, &InstanceList::propertiesChanged);
        }
        endInsertRows();
    }
}

// Takes an inclusive range that must lie within the list; 6 and 7 remove two rows. The shared
// pointers are copied out first, so the objects outlive the model's removal signals and are
// released only when the views no longer have the rows.
void InstanceList::dropRows(int first, int last)
{
    beginRemoveRows(QModelIndex(), first, last);
    QList<BaseInstance::Ptr> dropped = m_instances.mid(first, last - first + 1);
    m_instances.remove(first, last - first + 1);
    endRemoveRows();
    for (BaseInstance::Ptr& instance : dropped)
        release(std::move(instance));
}

void InstanceList::release(BaseInstance::Ptr instance)
{
    // Disconnected even when the object lives on, since an instance without a row has nothing to
    // report to the views.
    disconnect(instance.get(), &BaseInstance::propertiesChanged, this, &InstanceList::propertiesChanged);
    if (!instance->isRunning())
        return;
    // The launch still works with this object: it goes once the game has ended.
    BaseInstance* raw = instance.get();
    m_runningRetired.append(instance);
    // The lambda holds the raw pointer because a shared one would be stored in the instance's own
    // connection and keep it alive by itself. The entry in m_runningRetired keeps the pointer
    // valid until the running status turns false.
    connect(raw, &BaseInstance::runningStatusChanged, this, [this, raw](bool running) {
        if (running)
            return;
        for (qsizetype i = 0; i < m_runningRetired.size(); ++i) {
            if (m_runningRetired.at(i).get() == raw) {
                // The connection goes before the reference does. Removing the entry may drop the
                // last owner, so raw is not touched afterwards and the loop is left at once.
                disconnect(raw, &BaseInstance::runningStatusChanged, this, nullptr);
                m_runningRetired.removeAt(i);
                return;
            }
        }
    });
}

// Moves the whole list to another folder. The steps depend on m_instancesFolder: the groups are
// saved and the watch removed under the old path, then the member changes, and staging clean-up,
// watch and rescan work on the new one.
void InstanceList::on_InstFolderChanged(const Setting&, QVariant value)
{
    const QString requested = value.toString();
    if (!QDir::current().exists(requested))
        QDir::current().mkpath(requested);
    const QString newFolder = QDir(requested).canonicalPath();
    if (newFolder.isEmpty()) {
        // An empty path would make the working folder the instances folder.
        qWarning() << "The instances folder" << requested << "cannot be used; keeping" << m_instancesFolder;
        return;
    }
    // Both paths are canonical, so another spelling of the current folder, or a link to it, causes
    // no reload.
    if (newFolder == m_instancesFolder)
        return;

    if (m_groupsLoaded)
        saveGroupList();
    watchInstancesFolder(false);
    m_instancesFolder = newFolder;
    // As at a start, before anything of the folder is shown: what a copy of the program that ended
    // left staged goes, and its cut-off updates are finished or undone.
    InstanceStaging::clearStagingFolder(m_instancesFolder);
    QStringList records;
    const QStringList needRepair = InstanceStaging::recoverInterruptedCommits(m_instancesFolder, &records);
    watchInstancesFolder(true);
    // Both flags describe the old folder's groups file. Cleared, they make the next loadList read
    // the new folder's file as soon as it finds an instance there.
    m_groupsLoaded = false;
    m_groupsFileUnreadable = false;
    // The assignments belong to the old folder's instances.
    m_groupOfInstance.clear();
    m_groupMemberCounts.clear();
    // The rows must all go before the rescan: loadList matches by id alone, so an instance of the
    // old folder would otherwise be kept for a folder of the same name in the new one.
    if (count() > 0)
        dropRows(0, count() - 1);
    // The rescan runs inside this signal, so the new folder's instances are listed before
    // listeners hear which of them need repair.
    Q_EMIT instancesChanged();
    if (!needRepair.isEmpty())
        Q_EMIT interruptedUpdatesNeedRepair(needRepair, records);
}

void InstanceList::propertiesChanged(BaseInstance* inst)
{
    // Looks up the row at the time of the signal, since rows shift as others are removed; an
    // object without a row is ignored.
    const int row = rowOf(inst);
    if (row < 0)
        return;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed);
}

void InstanceList::providerUpdated()
{
    loadList();
}

void InstanceList::instanceDirContentsChanged(const QString&)
{
    // Goes through the signal rather than calling loadList, so that other listeners of
    // instancesChanged hear of the folder change as well.
    Q_EMIT instancesChanged();
}

// Groups

QStringList InstanceList::getGroups() const
{
    // A group exists here only while its member count is above zero; leaveGroup erases the entry
    // with the last member.
    return m_groupMemberCounts.keys();
}

QString InstanceList::getInstanceGroup(const QString& id) const
{
    const BaseInstance::Ptr instance = getInstanceById(id);
    if (!instance)
        return QString();
    return m_groupOfInstance.value(instance->id());
}

void InstanceList::leaveGroup(const QString& group)
{
    if (group.isEmpty())
        return;
    auto found = m_groupMemberCounts.find(group);
    if (found == m_groupMemberCounts.end())
        return;
    // When the last member leaves, the count goes from 1 to 0 and the group disappears together
    // with its collapsed state, so a later group of the same name starts expanded. The empty name,
    // meaning no group, is not counted at all.
    --found.value();
    if (found.value() <= 0) {
        m_groupMemberCounts.erase(found);
        m_hiddenGroups.remove(group);
    }
}

void InstanceList::joinGroup(const QString& group)
{
    if (group.isEmpty())
        return;
    // A missing entry starts at 0, so the first member makes the count 1 and thereby creates the
    // group.
    ++m_groupMemberCounts[group];
}

void InstanceList::setInstanceGroup(const QString& id, const QString& name)
{
    const BaseInstance::Ptr instance = getInstanceById(id);
    if (!instance) {
        qDebug() << "Attempt to set a null instance's group";
        return;
    }
    if (assignGroup(rowOf(instance.get()), name))
        saveGroupList();
}

// Returns how many assignments named a listed instance, whether or not they changed anything, and
// writes the file at most once. Of three assignments, one with an unknown id and one naming the
// group its instance is already in, two are counted and the third alone causes the save.
int InstanceList::setInstanceGroups(const QList<QPair<QString, QString>>& assignments)
{
    // One look-up table for the batch: finding each instance by a scan made a restore quadratic.
    QHash<QString, int> rowById;
    rowById.reserve(m_instances.size());
    for (int row = 0; row < m_instances.size(); ++row)
        rowById.insert(m_instances.at(row)->id(), row);

    int known = 0;
    bool changed = false;
    for (const auto& [id, name] : assignments) {
        const auto found = rowById.constFind(id);
        if (found == rowById.constEnd())
            continue;
        ++known;
        // The call stands on the left of the "or" on purpose: the other way round, the first
        // change would short-circuit all further assignments away.
        changed = assignGroup(found.value(), name) || changed;
    }
    if (changed)
        saveGroupList();
    return known;
}

// Needs a valid row. Updates the map and the member counts together and returns true when
// something was stored; saving is left to the caller, so that a batch can save once.
bool InstanceList::assignGroup(int row, const QString& name)
{
    const QString group = name.isEmpty() ? QString() : name;
    const QString instanceId = m_instances.at(row)->id();
    auto found = m_groupOfInstance.find(instanceId);
    if (found == m_groupOfInstance.end()) {
        m_groupOfInstance.insert(instanceId, group);
    } else {
        if (found.value() == group)
            return false;
        // The old group is left while the map entry still holds its name. Moving the only member
        // of A into B, which has 2, erases A and raises B to 3.
        leaveGroup(found.value());
        found.value() = group;
    }
    joinGroup(group);

    const QModelIndex changed = index(row);
    // Naming the role lets views and filters refresh only what depends on the group.
    Q_EMIT dataChanged(changed, changed, {InstanceGroupRole});
    return true;
}

void InstanceList::on_GroupStateChanged(const QString& group, bool collapsed)
{
    qDebug() << "Group" << group << (collapsed ? "collapsed" : "expanded");
    // The empty name stands for the section of ungrouped instances; saveGroupList writes its state
    // under "ungrouped" instead of among the groups.
    if (collapsed)
        m_hiddenGroups.insert(group);
    else
        m_hiddenGroups.remove(group);
    saveGroupList();
}

// Reads the groups file into the maps. A missing file is a normal start without groups, while one
// that cannot be read or understood sets m_groupsFileUnreadable, which keeps saveGroupList from
// replacing it. In both cases the function returns before the maps are touched.
void InstanceList::loadGroupList()
{
    qDebug() << "Will load group list now.";
    const QString path = groupsFilePath(m_instancesFolder);
    if (!QFileInfo::exists(path)) {
        m_groupsFileUnreadable = false;
        return;
    }

    QByteArray data;
    try {
        data = FS::read(path);
    } catch (const FS::FileSystemException& e) {
        qCritical() << "Failed to read instance group file :" << e.cause();
        m_groupsFileUnreadable = true;
        return;
    }

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        qCritical() << QStringLiteral("Failed to parse instance group file: %1 at offset %2").arg(error.errorString()).arg(error.offset);
        m_groupsFileUnreadable = true;
        return;
    }
    if (!document.isObject()) {
        qWarning() << "Invalid group file. Root entry should be an object.";
        m_groupsFileUnreadable = true;
        return;
    }
    const QJsonObject root = document.object();
    // Written as the text "1"; a number is compared as it is, never converted to an integer.
    const QJsonValue format = root.value(QStringLiteral("formatVersion"));
    // The text "1" and the number 1 are accepted. A number such as 1.5 is refused instead of being
    // cut to 1, and a missing value converts to 0 and is refused too.
    if (format.isDouble() ? format.toDouble() != 1 : format.toVariant().toInt() != 1) {
        // A newer program's file: its groups are unknown here, so it must not be replaced.
        qWarning() << "Unknown format version of the instance group file; it is left as it is.";
        m_groupsFileUnreadable = true;
        return;
    }
    if (!root.value(QStringLiteral("groups")).isObject()) {
        qWarning() << "Invalid group list JSON: 'groups' should be an object.";
        m_groupsFileUnreadable = true;
        return;
    }

    // Cleared only now that the file has passed every check on its outer structure, so a refused
    // file leaves the assignments in memory alone.
    m_groupOfInstance.clear();
    m_groupMemberCounts.clear();
    const QJsonObject groups = root.value(QStringLiteral("groups")).toObject();
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it) {
        const QString groupName = it.key();
        if (groupName.isEmpty()) {
            qWarning() << "Redundant empty group found";
            continue;
        }
        if (!it.value().isObject()) {
            qWarning() << QStringLiteral("Group '%1' in the group list should be an object").arg(groupName);
            continue;
        }
        const QJsonObject group = it.value().toObject();
        if (!group.value(QStringLiteral("instances")).isArray()) {
            qWarning()
                << QStringLiteral("Group '%1' in the group list is invalid. It should contain an array called 'instances'.").arg(groupName);
            continue;
        }
        if (group.value(QStringLiteral("hidden")).toBool(false))
            m_hiddenGroups.insert(groupName);
        const QJsonArray members = group.value(QStringLiteral("instances")).toArray();
        for (const QJsonValue& member : members) {
            m_groupOfInstance.insert(member.toString(), groupName);
            joinGroup(groupName);
        }
    }
    // The ungrouped section has no member list, only its collapsed state, which is kept in the
    // same set under the empty name.
    const QJsonValue ungrouped = root.value(QStringLiteral("ungrouped"));
    if (ungrouped.isObject() && ungrouped.toObject().value(QStringLiteral("hidden")).toBool(false))
        m_hiddenGroups.insert(QString());

    m_groupsLoaded = true;
    m_groupsFileUnreadable = false;
    qDebug() << "Group list loaded.";
}

// Rebuilds the whole file from memory on each call. It does nothing until a discovery has filled
// m_knownIds, since without those ids every assignment would look like that of a missing instance
// and be left out.
void InstanceList::saveGroupList()
{
    qDebug() << "Will save group list now.";
    if (!m_discoveryDone) {
        qDebug() << "Group saving prevented because we don't know the full list of instances yet.";
        return;
    }
    if (m_groupsFileUnreadable) {
        qWarning() << "Group saving prevented because the existing groups file could not be read; it is left as it is.";
        return;
    }

    // Turns the map from instance to group around into one set of ids for each group. Ungrouped
    // instances are left out, so no group with an empty name is written.
    QMap<QString, QSet<QString>> members;
    for (auto it = m_groupOfInstance.constBegin(); it != m_groupOfInstance.constEnd(); ++it) {
        if (it.value().isEmpty())
            continue;
        if (!m_knownIds.contains(it.key())) {
            qDebug() << "Skipping saving missing instance" << it.key() << "to groups list.";
            continue;
        }
        members[it.value()].insert(it.key());
    }

    QJsonObject groups;
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        QJsonObject group;
        group.insert(QStringLiteral("hidden"), m_hiddenGroups.contains(it.key()));
        QJsonArray ids;
        for (const QString& id : it.value())
            ids.append(id);
        group.insert(QStringLiteral("instances"), ids);
        groups.insert(it.key(), group);
    }
    QJsonObject root;
    root.insert(QStringLiteral("formatVersion"), QStringLiteral("1"));
    root.insert(QStringLiteral("groups"), groups);
    // Written only when the section is collapsed; loadGroupList reads a missing entry as expanded.
    if (m_hiddenGroups.contains(QString()))
        root.insert(QStringLiteral("ungrouped"), QJsonObject{{QStringLiteral("hidden"), true}});

    // The file lies directly in the watched folder, so writing it would otherwise be reported as a
    // folder change and start a rescan. A failed write is caught below, so the watch is set again
    // in that case too.
    watchInstancesFolder(false);
    try {
        FS::write(groupsFilePath(m_instancesFolder), QJsonDocument(root).toJson(QJsonDocument::Indented));
        qDebug() << "Group list saved.";
    } catch (const FS::FileSystemException& e) {
        qCritical() << "Failed to write instance group file :" << e.cause();
    }
    watchInstancesFolder(true);
}

// Trash and deletion

void InstanceList::rescanSoon()
{
    // Saving the groups takes the folder off the watcher, which may swallow the notice of the
    // folder that just went; the rescan it would have started runs in the next turn instead.
    QMetaObject::invokeMethod(this, &InstanceList::loadList, Qt::QueuedConnection);
}

void InstanceList::removeGroupAssignment(const QString& id)
{
    // The group name is read before the entry is removed, because leaveGroup needs it to lower the
    // right member count.
    const QString group = m_groupOfInstance.value(id);
    m_groupOfInstance.remove(id);
    leaveGroup(group);
    saveGroupList();
}

// Moves the instance's folder to the trash, then its desktop entries, and records where each went
// for undoTrashInstance. False means the folder was not trashed, and then group, shortcuts and
// history are unchanged.
bool InstanceList::trashInstance(const QString& id)
{
    const BaseInstance::Ptr instance = getInstanceById(id);
    if (!instance) {
        qWarning() << "Cannot trash instance" << id << ". No such instance is present (deleted externally?).";
        return false;
    }
    if (instance->isRunning() || instance->isUpdating()) {
        qWarning() << "Cannot trash instance" << id << "while it runs or an update moves its files.";
        return false;
    }
    // Both are fetched up front: removeGroupAssignment erases the group below, and the shortcut
    // list belongs to settings whose file moves away with the folder.
    const QString group = m_groupOfInstance.value(id);
    const QList<ShortcutData> shortcuts = instance->shortcuts();
    qDebug() << "Will trash instance" << id;

    QString trashedLocation;
    if (FS::isFlatpak() || !FS::trash(instance->instanceRoot(), &trashedLocation)) {
        // Nothing moved, so the instance keeps its group.
        qWarning() << "Trash of instance" << id << "has not been completely successful...";
        return false;
    }
    removeGroupAssignment(id);
    qDebug() << "Instance" << id << "has been trashed by the launcher.";

    TrashHistoryItem item{id, instance->instanceRoot(), trashedLocation, group, {}};
    for (const ShortcutData& shortcut : shortcuts) {
        if (!isDesktopEntryOf(shortcut.filePath, id)) {
            qWarning() << "Shortcut" << shortcut.name << "at path" << shortcut.filePath << "for instance" << id
                       << "is not a desktop entry of this instance, leaving it in place.";
            continue;
        }
        QString shortcutTrash;
        if (FS::trash(shortcut.filePath, &shortcutTrash)) {
            qDebug() << "Shortcut" << shortcut.name << "at path" << shortcut.filePath << "for instance" << id
                     << "has been trashed by the launcher.";
            // Only shortcuts that reached the trash are recorded. One that had to be deleted
            // instead has no trash path, so undo does not bring it back.
            item.shortcuts.append(TrashShortcutItem{shortcut, shortcutTrash});
            continue;
        }
        qWarning() << "Trash of shortcut" << shortcut.name << "at path" << shortcut.filePath << "for instance" << id
                   << "has not been successful, trying to delete it instead...";
        if (FS::deletePath(shortcut.filePath))
            qDebug() << "Shortcut" << shortcut.name << "at path" << shortcut.filePath << "for instance" << id
                     << "has been deleted by the launcher.";
        else
            qWarning() << "Deletion of shortcut" << shortcut.name << "at path" << shortcut.filePath << "for instance" << id
                       << "has not been successful, given up...";
    }
    // Appended last and taken from the end again, so undo restores the most recently trashed
    // instance first.
    m_trashHistory.append(item);
    rescanSoon();
    return true;
}

bool InstanceList::undoTrashInstance()
{
    if (m_trashHistory.isEmpty()) {
        qWarning() << "Nothing to recover from trash.";
        // An empty history counts as success, as nothing was left unrestored.
        return true;
    }
    TrashHistoryItem item = m_trashHistory.takeLast();

    // Finds a free folder name when the old one has been taken since. The path and the id grow
    // together because the id is the folder's name: Pack becomes Pack1, and Pack11 if that exists
    // too.
    while (QFileInfo::exists(item.originalPath)) {
        item.originalPath += QLatin1Char('1');
        item.instanceId += QLatin1Char('1');
    }
    if (!QDir().rename(item.trashPath, item.originalPath)) {
        qWarning() << "Moving" << item.trashPath << "back to" << item.originalPath << "failed!";
        return false;
    }
    qDebug() << "Moving" << item.trashPath << "back to" << item.originalPath;

    // From here on the instance itself is back. A shortcut that cannot be restored turns the
    // result to false, but the remaining shortcuts, the group and the rescan still follow.
    bool result = true;
    for (const TrashShortcutItem& shortcut : item.shortcuts) {
        const QString original = shortcut.shortcut.filePath;
        if (QFileInfo(original).isDir()) {
            qWarning() << "Shortcut" << shortcut.trashPath << "original directory" << original << "already exists!";
            result = false;
            continue;
        }
        // QFile::rename does not overwrite, so a file that has appeared at the old place stays and
        // the move counts as failed.
        if (QFile::rename(shortcut.trashPath, original)) {
            qDebug() << "Moving shortcut from" << shortcut.trashPath << "back to" << original;
        } else {
            qWarning() << "Moving shortcut from" << shortcut.trashPath << "back to" << original << "failed!";
            result = false;
        }
    }

    m_groupOfInstance.insert(item.instanceId, item.groupName);
    joinGroup(item.groupName);
    // Known before the rescan, so the save keeps the group and the rescan reads it back.
    m_knownIds.insert(item.instanceId);
    saveGroupList();
    Q_EMIT instancesChanged();
    return result;
}

// Deletes for good: unlike trashInstance it leaves no history entry, so undo cannot bring the
// instance back. The folder goes first, and if that fails the shortcuts are not touched; a
// shortcut that cannot be deleted is only logged and the result stays true.
bool InstanceList::deleteInstance(const QString& id)
{
    const BaseInstance::Ptr instance = getInstanceById(id);
    if (!instance) {
        qWarning() << "Cannot delete instance" << id << ". No such instance is present (deleted externally?).";
        return false;
    }
    if (instance->isRunning() || instance->isUpdating()) {
        qWarning() << "Cannot delete instance" << id << "while it runs or an update moves its files.";
        return false;
    }
    // Read before the deletion, since the shortcut list comes from the instance's settings, whose
    // file goes with the folder.
    const QList<ShortcutData> shortcuts = instance->shortcuts();
    qDebug() << "Will delete instance" << id;
    if (!FS::deletePath(instance->instanceRoot())) {
        // Whatever is left keeps its row and its group at the next rescan.
        qWarning() << "Deletion of instance" << id << "has not been completely successful...";
        return false;
    }
    removeGroupAssignment(id);
    qDebug() << "Instance" << id << "has been deleted by the launcher.";
    rescanSoon();

    for (const ShortcutData& shortcut : shortcuts) {
        if (!isDesktopEntryOf(shortcut.filePath, id)) {
            qWarning() << "Shortcut" << shortcut.name << "at path" << shortcut.filePath << "for instance" << id
                       << "is not a desktop entry of this instance, leaving it in place.";
            continue;
        }
        if (FS::deletePath(shortcut.filePath))
            qDebug() << "Shortcut" << shortcut.name << "at path" << shortcut.filePath << "for instance" << id
                     << "has been deleted by the launcher.";
        else
            qWarning() << "Deletion of shortcut" << shortcut.name << "at path" << shortcut.filePath << "for instance" << id
                       << "has not been successful...";
    }
    return true;
}

// Commit of staged instances

bool InstanceList::commitStagedInstance(const QString& stagingPath,
                                        const QString& id,
                                        const QString& group,
                                        bool overrideExisting,
                                        FS::MoveFailure* failure,
                                        const std::function<void()>& afterEachMove)
{
    const QString destination = FS::PathCombineSafe(m_instancesFolder, id);
    // An instance must lie directly in the instances folder. For the id a/b the parent of the
    // destination would be the subfolder a, which differs from m_instancesFolder, so the commit is
    // refused before anything moves.
    if (destination.isEmpty() || QFileInfo(destination).path() != m_instancesFolder) {
        qWarning() << "Refusing to commit instance under the folder name" << id;
        return false;
    }

    // An update goes into the existing folder. The group argument is not used on this path, so the
    // instance keeps the group it has; afterEachMove, in turn, is used only here.
    if (overrideExisting) {
        if (!moveStagedOver(stagingPath, destination, failure, afterEachMove))
            return false;
        stagedMovedOver(id);
        return true;
    }

    // The move creates an entry in the watched folder. With the watch off, the rescan comes from
    // the signal below, after group and id are entered, and not from the watcher.
    watchInstancesFolder(false);
    const bool ok = FS::move(stagingPath, destination, failure);
    if (!ok) {
        qWarning() << "Failed to move" << stagingPath << "to" << destination;
        watchInstancesFolder(true);
        return false;
    }
    // Entered before instancesChanged, since loadList runs inside that signal and views may ask
    // for the group as soon as the row appears.
    m_groupOfInstance.insert(id, group);
    joinGroup(group);
    m_knownIds.insert(id);
    Q_EMIT instancesChanged();
    // Sent after the rescan, when the new instance has a row that can be selected.
    Q_EMIT instanceSelectRequest(id);
    watchInstancesFolder(true);
    saveGroupList();
    return true;
}

// Does only the file work and touches no list state. After it succeeds, stagedMovedOver has to be
// called to bring the list up to date, as commitStagedInstance does.
bool InstanceList::moveStagedOver(const QString& stagingPath,
                                  const QString& destination,
                                  FS::MoveFailure* failure,
                                  const std::function<void()>& afterEachMove)
{
    // Moved, not copied: a large pack would otherwise stay twice on the disk until the staging goes.
    // The moves are inside the instance's folder, which the watch of the instances folder does not see.
    if (FS::moveOver(stagingPath, destination, failure, afterEachMove))
        return true;
    qWarning() << "Failed to override" << stagingPath << "to" << destination;
    return false;
}

// The list's half of an update, for use after moveStagedOver has succeeded. An instance already
// listed keeps its object and row in the rescan, and the selection request follows once that
// rescan is done.
void InstanceList::stagedMovedOver(const QString& id)
{
    m_knownIds.insert(id);
    Q_EMIT instancesChanged();
    Q_EMIT instanceSelectRequest(id);
    saveGroupList();
}
