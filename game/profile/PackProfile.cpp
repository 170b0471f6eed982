/*
 * Keeps an instance's ordered component list in step with a JSON file, a Qt item model and the
 * launch profile derived from it. reload reads the file, swaps the list in and starts a
 * resolution, whose end drops the cached profile and tells listeners; getProfile then rebuilds it
 * on demand. Changes to the list, or reported by a component's dataChanged signal, set a dirty
 * flag and restart a save timer. m_components holds the order and m_componentIndex the same
 * components by uid, so both have to change together.
 */
#include "PackProfile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QSaveFile>
#include <QUuid>

#include "ComponentUpdateTask.h"
#include "FileSystem.h"
#include "Json.h"
#include "PSaveFile.h"
#include "PackProfileHost.h"
#include "ProfileLogging.h"
#include "ProfileUtils.h"
#include "versionfile/OneSixVersionFormat.h"

namespace {

const QString kMinecraftUid = QStringLiteral("net.minecraft");

}  // namespace

QJsonObject PackProfile::componentToJson(const ComponentPtr& component)
{
    QJsonObject obj;
    obj.insert(QStringLiteral("uid"), component->m_uid);
    // Optional keys are written only when they differ from what componentFromJson falls back to,
    // so an absent version and an empty one read back the same.
    if (!component->m_version.isEmpty())
        obj.insert(QStringLiteral("version"), component->m_version);
    if (component->m_dependencyOnly)
        obj.insert(QStringLiteral("dependencyOnly"), true);
    if (component->m_important)
        obj.insert(QStringLiteral("important"), true);
    if (component->m_disabled)
        obj.insert(QStringLiteral("disabled"), true);
    if (!component->m_cachedVersion.isEmpty())
        obj.insert(QStringLiteral("cachedVersion"), component->m_cachedVersion);
    if (!component->m_cachedName.isEmpty())
        obj.insert(QStringLiteral("cachedName"), component->m_cachedName);
    Meta::serializeRequires(obj, &component->m_cachedRequires, QStringLiteral("cachedRequires"));
    Meta::serializeRequires(obj, &component->m_cachedConflicts, QStringLiteral("cachedConflicts"));
    if (component->m_cachedVolatile)
        obj.insert(QStringLiteral("cachedVolatile"), true);
    return obj;
}

ComponentPtr PackProfile::componentFromJson(PackProfile* parent, const QJsonObject& obj)
{
    // A missing or mistyped uid throws, and readComponentsFile then rejects the whole list file,
    // not just this entry.
    const QString uid = Json::requireIsType<QString>(obj, QStringLiteral("uid"), QStringLiteral("Value"));
    // The uid names the component's patch file; a crafted one must not reach the file system.
    if (!ProfileUtils::isValidComponentUid(uid))
        throw Json::JsonException(
            QCoreApplication::translate("PackProfile", "The component uid '%1' contains illegal characters.").arg(uid));
    auto component = makeShared<Component>(parent, uid);
    // An absent key gives an undefined QJsonValue, which converts to an empty string or to false
    // instead of failing.
    component->m_version = obj.value(QStringLiteral("version")).toString();
    component->m_dependencyOnly = obj.value(QStringLiteral("dependencyOnly")).toBool();
    component->m_important = obj.value(QStringLiteral("important")).toBool();
    // A dataChanged signal raised at this point does not reach the list and schedules no save,
    // because reload connects the signal only after the whole file has been read.
    if (obj.value(QStringLiteral("disabled")).toBool())
        component->setEnabled(false);
    component->m_cachedVersion = obj.value(QStringLiteral("cachedVersion")).toString();
    component->m_cachedName = obj.value(QStringLiteral("cachedName")).toString();
    Meta::parseRequires(obj, &component->m_cachedRequires, QStringLiteral("cachedRequires"));
    Meta::parseRequires(obj, &component->m_cachedConflicts, QStringLiteral("cachedConflicts"));
    component->m_cachedVolatile = obj.value(QStringLiteral("cachedVolatile")).toBool();
    return component;
}

PackProfile::PackProfile(PackProfileHost* instance) : m_instance(instance)
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(5000);
    // Takes the running state as it is now; the signal connected below reports only later changes.
    m_interactionDisabled = instance && instance->isRunning();
    // The instance announces its running state when it is a QObject with that signal.
    // Connected by meta method: a list makes one profile per instance, and parsing the signature
    // texts was most of the profile's construction.
    if (auto* object = dynamic_cast<QObject*>(instance)) {
        const QMetaObject* meta = object->metaObject();
        const int signal = meta->indexOfSignal("runningStatusChanged(bool)");
        // indexOfSignal gives -1 for a host without this signal, which then keeps the state taken
        // above.
        if (signal >= 0) {
            static const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("disableInteraction(bool)"));
            connect(object, meta->method(signal), this, slot);
        }
    }
    // A direct save_internal() clears the pending change but leaves the timer running: with
    // nothing pending at the timeout there is nothing to write (the folder may even have moved).
    connect(&m_saveTimer, &QTimer::timeout, this, [this] {
        if (m_dirty)
            save_internal();
    });
}

PackProfile::~PackProfile()
{
    // The task is stopped first, so that it can't change the list while it is being saved or after
    // it is gone.
    releaseUpdateTask();
    // The timer dies with this object, so a change still waiting for it is written now.
    if (m_dirty && save_internal())
        m_saveTimer.stop();
}

QString PackProfile::componentsFilePath() const
{
    return FS::PathCombine(m_instance->instanceRoot(), QStringLiteral("zvt-pack.json"));
}

QString PackProfile::patchesPattern() const
{
    return FS::PathCombine(m_instance->instanceRoot(), QStringLiteral("patches"), QStringLiteral("%1.json"));
}

QString PackProfile::patchFilePath(const QString& uid) const
{
    // An invalid uid gives an empty path instead of one that could point elsewhere; remove tests
    // for that before it touches the disk.
    if (!ProfileUtils::isValidComponentUid(uid))
        return QString();
    return patchesPattern().arg(uid);
}

// Saving

void PackProfile::scheduleSave()
{
    // Before a successful load the list in memory does not mirror the file, and saving it would
    // replace the stored components with an incomplete set.
    if (!m_loaded) {
        qDebug() << m_instance->name() << "|"
                 << "Component list should never save if it didn't successfully load";
        return;
    }
    if (!m_dirty) {
        m_dirty = true;
        qDebug() << m_instance->name() << "|"
                 << "Component list save is scheduled";
    }
    // Starting a running timer begins its interval anew, so a burst of edits ends in one write,
    // five seconds after the last of them.
    m_saveTimer.start();
}

bool PackProfile::saveNow()
{
    if (m_dirty && save_internal())
        m_saveTimer.stop();
    // True means that nothing is left to write, also when there was nothing to write in the first
    // place. After a failed save the flag is still set, so the result is false and the timer is
    // left as it was.
    return !m_dirty;
}

// Builds the whole document in memory, writes it and clears m_dirty only after the commit. Each
// failing path returns with the flag still set, so the next timeout, saveNow or reload tries
// again.
bool PackProfile::save_internal()
{
    qDebug() << m_instance->name() << "|"
             << "Component list save performed now";
    const QString path = componentsFilePath();

    QJsonArray components;
    // The array order is the list order, in which getProfile applies the version files, so it has
    // to survive the round trip through the file.
    for (const ComponentPtr& component : std::as_const(m_components))
        components.append(componentToJson(component));
    QJsonObject root;
    root.insert(QStringLiteral("formatVersion"), 1);
    root.insert(QStringLiteral("components"), components);
    const QByteArray data = QJsonDocument(root).toJson(QJsonDocument::Indented);

    PSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        qCCritical(instanceProfileC) << m_instance->name() << "|"
                                     << "Couldn't open" << out.fileName() << "for writing:" << out.errorString();
        return false;
    }
    // The flush is where a full disk shows for a buffered write; the commit would not report it.
    if (out.write(data) != data.size() || !out.flush()) {
        qCCritical(instanceProfileC) << m_instance->name() << "|"
                                     << "Couldn't write all the data into" << out.fileName() << "because:" << out.errorString();
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        qCCritical(instanceProfileC) << m_instance->name() << "|"
                                     << "Couldn't save" << out.fileName() << "because:" << out.errorString();
        return false;
    }
    m_dirty = false;
    return true;
}

// Collects the components in a local list and hands them over only when every entry has parsed, so
// a failure leaves the caller's list untouched and puts a text for the user into error. Duplicates
// are passed on as they are and no signals are connected here; reload takes care of both.
bool PackProfile::readComponentsFile(QList<ComponentPtr>& components, QString& error)
{
    const QString path = componentsFilePath();
    const QString fileName = QFileInfo(path).fileName();
    if (!QFileInfo::exists(path)) {
        error = tr("Components file %1 doesn't exist. This should never happen.").arg(path);
        qCWarning(instanceProfileC) << m_instance->name() << "|" << error;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = tr("Couldn't open %1 for reading: %2").arg(fileName, file.errorString());
        qCCritical(instanceProfileC) << m_instance->name() << "|" << error;
        qCWarning(instanceProfileC) << m_instance->name() << "|"
                                    << "Ignoring overridden order";
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    file.close();
    if (parseError.error != QJsonParseError::NoError) {
        error = tr("Couldn't parse %1 as json: %2").arg(fileName, parseError.errorString());
        qCCritical(instanceProfileC) << m_instance->name() << "|" << error;
        qCWarning(instanceProfileC) << m_instance->name() << "|"
                                    << "Ignoring overridden order";
        return false;
    }

    QList<ComponentPtr> read;
    try {
        const QJsonObject root = Json::requireObject(doc, QStringLiteral("Document"));
        // Accepts exactly the number that save_internal writes; the two have to change together.
        if (Json::requireIsType<int>(root, QStringLiteral("formatVersion"), QStringLiteral("Value")) != 1)
            throw Json::JsonException(tr("Invalid component file version, expected %1").arg(1));
        const QJsonArray entries = Json::requireIsType<QJsonArray>(root, QStringLiteral("components"), QStringLiteral("Value"));
        for (const QJsonValue& entry : entries) {
            const QJsonObject obj = Json::requireIsType<QJsonObject>(entry, QStringLiteral("Component must be an object."));
            read.append(componentFromJson(this, obj));
        }
    } catch (const Json::JsonException& e) {
        // The precise cause goes to the log alone, while the caller gets a general text.
        error = tr("Couldn't parse %1 : bad file format").arg(fileName);
        qCCritical(instanceProfileC) << m_instance->name() << "|" << error;
        qCWarning(instanceProfileC) << m_instance->name() << "|"
                                    << "error:" << e.cause();
        return false;
    }
    components = read;
    return true;
}

// Model

int PackProfile::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is one of its cells, which has no children, so it gets
    // zero rows. Answering with the list size there would make tree views nest the list inside
    // itself.
    return parent.isValid() ? 0 : int(m_components.size());
}

int PackProfile::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant PackProfile::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
        case 0:
            return tr("Name");
        case 1:
            return tr("Version");
        default:
            return QVariant();
    }
}

QVariant PackProfile::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_components.size())
        return QVariant();
    const ComponentPtr& component = m_components.at(index.row());
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
            if (column == 0)
                return component->getName();
            if (column == 1) {
                if (component->isCustom())
                    return QStringLiteral("%1 (Custom)").arg(component->getVersion());
                return component->getVersion();
            }
            return QVariant();
        // The mark is a text, "warning" or "error", and not an icon; other severities give no
        // mark.
        case Qt::DecorationRole:
            if (column != 0)
                return QVariant();
            // A component whose data the running resolution is still loading has no known problem.
            if (!component->getVersionFile() && m_updateTask && m_updateTask->isRunning())
                return QVariant();
            switch (component->getProblemSeverity()) {
                case ProblemSeverity::Warning:
                    return QStringLiteral("warning");
                case ProblemSeverity::Error:
                    return QStringLiteral("error");
                default:
                    return QVariant();
            }
        case Qt::CheckStateRole:
            if (column != 0)
                return QVariant();
            return component->isEnabled() ? Qt::Checked : Qt::Unchecked;
        default:
            return QVariant();
    }
}

bool PackProfile::setData(const QModelIndex& index, const QVariant&, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_components.size() || role != Qt::CheckStateRole)
        return false;
    const ComponentPtr& component = m_components.at(index.row());
    // The passed value is ignored and the current state is flipped, so a caller that sends the
    // state already shown still changes it.
    return component->setEnabled(!component->isEnabled());
}

Qt::ItemFlags PackProfile::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_components.size())
        return Qt::NoItemFlags;
    // While the instance runs, only the check box is locked; the rows stay selectable.
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_components.at(index.row())->canBeDisabled() && !m_interactionDisabled)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

void PackProfile::disableInteraction(bool disabled)
{
    if (m_interactionDisabled == disabled)
        return;
    m_interactionDisabled = disabled;
    // flags() depends on the value just changed, so views are told to ask again. The last row is
    // computed as size minus one, which would give an invalid index for an empty list.
    if (!m_components.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_components.size()) - 1, 0));
}

// Lookups

ComponentPtr PackProfile::getComponent(const QString& uid) const
{
    // An unknown uid gives a null pointer, which callers have to test for.
    return m_componentIndex.value(uid);
}

ComponentPtr PackProfile::getComponent(int index) const
{
    if (index < 0 || index >= m_components.size())
        return nullptr;
    return m_components.at(index);
}

QString PackProfile::getComponentVersion(const QString& uid) const
{
    const ComponentPtr component = getComponent(uid);
    // An absent component gives a null string, so comparing the result with a version such as
    // 1.20.1 is simply false and needs no check of its own.
    return component ? component->getVersion() : QString();
}

// Searches by address and not by uid, so a component dropped by a reload is not mistaken for its
// successor with the same uid.
int PackProfile::findRow(const Component* component) const
{
    for (int i = 0; i < m_components.size(); ++i) {
        if (m_components.at(i).get() == component)
            return i;
    }
    return -1;
}

std::optional<ModPlatform::ModLoaderTypes> PackProfile::getModLoaders() const
{
    ModPlatform::ModLoaderTypes result;
    bool any = false;
    for (auto it = Component::KNOWN_MODLOADERS.cbegin(); it != Component::KNOWN_MODLOADERS.cend(); ++it) {
        const ComponentPtr component = getComponent(it.key());
        if (component && component->isEnabled()) {
            result |= it.value().type;
            any = true;
        }
    }
    // No enabled loader is reported as nullopt, so callers can tell it from a set of flags.
    if (!any)
        return std::nullopt;
    return result;
}

// Starts from the enabled loaders and adds those whose mods they can run as well. Quilt alone
// gives Quilt and Fabric; NeoForge gives Forge too, but only when the game version is exactly
// 1.20.1.
std::optional<ModPlatform::ModLoaderTypes> PackProfile::getSupportedModLoaders() const
{
    auto loaders = getModLoaders();
    if (!loaders)
        return loaders;
    if (loaders->testFlag(ModPlatform::ModLoaderType::Quilt))
        *loaders |= ModPlatform::ModLoaderType::Fabric;
    if (loaders->testFlag(ModPlatform::ModLoaderType::NeoForge) && getComponentVersion(kMinecraftUid) == QLatin1String("1.20.1"))
        *loaders |= ModPlatform::ModLoaderType::Forge;
    return loaders;
}

// Applies the same compatibility rules as getSupportedModLoaders, but keeps an order: enabled
// loaders come in component order and implied ones at the end. With no enabled loader the list is
// empty.
QList<ModPlatform::ModLoaderType> PackProfile::getModLoadersList() const
{
    QList<ModPlatform::ModLoaderType> result;
    for (const ComponentPtr& component : m_components) {
        const auto entry = Component::KNOWN_MODLOADERS.constFind(component->getID());
        if (entry != Component::KNOWN_MODLOADERS.cend() && component->isEnabled())
            result.append(entry->type);
    }
    // With Quilt and Fabric both enabled, the second test keeps Fabric from being listed twice.
    if (result.contains(ModPlatform::ModLoaderType::Quilt) && !result.contains(ModPlatform::ModLoaderType::Fabric))
        result.append(ModPlatform::ModLoaderType::Fabric);
    if (getComponentVersion(kMinecraftUid) == QLatin1String("1.20.1") && result.contains(ModPlatform::ModLoaderType::NeoForge) &&
        !result.contains(ModPlatform::ModLoaderType::Forge))
        result.append(ModPlatform::ModLoaderType::Forge);
    return result;
}

// Changes

void PackProfile::appendComponent(ComponentPtr component)
{
    insertComponent(size_t(m_components.size()), std::move(component));
}

// Holds the rule that each uid in the list is non-empty, valid and unique. A refusal is only
// logged, so a caller that needs the outcome looks the component up afterwards, as
// setComponentVersion does.
void PackProfile::insertComponent(size_t index, ComponentPtr component)
{
    const QString id = component ? component->getID() : QString();
    if (id.isEmpty()) {
        qCWarning(instanceProfileC) << m_instance->name() << "|"
                                    << "Attempt to add a component with empty ID!";
        return;
    }
    if (m_componentIndex.contains(id)) {
        qCWarning(instanceProfileC) << m_instance->name() << "|"
                                    << "Attempt to add a component that is already present!";
        return;
    }
    // A uid names the component's patch file and must read back from the list file.
    if (!ProfileUtils::isValidComponentUid(id)) {
        qCWarning(instanceProfileC) << m_instance->name() << "|"
                                    << "Attempt to add a component with an invalid ID:" << id;
        return;
    }
    // An index past the end means append: with 3 components, index 10 gives row 3.
    const int row = int(std::min(index, size_t(m_components.size())));
    beginInsertRows(QModelIndex(), row, row);
    m_components.insert(row, component);
    m_componentIndex.insert(id, component);
    endInsertRows();
    // Connected only once the component is in the list, since componentDataChanged looks up its
    // row and would treat an earlier signal as coming from a stranger.
    connect(component.get(), &Component::dataChanged, this, &PackProfile::componentDataChanged);
    scheduleSave();
}

// Deletes the files that belong to the component before taking it out of the list, so a file that
// can't be deleted ends in false with the row still in place. Non-removable components are refused
// before anything on disk is touched.
bool PackProfile::remove(int index)
{
    // Held as a shared pointer of its own: after removeAt the list no longer keeps the object
    // alive, yet its ID is still needed for the index. An index out of range gives null here.
    const ComponentPtr component = getComponent(index);
    if (!component)
        return false;
    if (!component->isRemovable()) {
        qCWarning(instanceProfileC) << m_instance->name() << "|"
                                    << "Patch" << component->getID() << "is non-removable";
        return false;
    }

    const QString patchPath = patchFilePath(component->getID());
    if (!patchPath.isEmpty() && QFileInfo::exists(patchPath)) {
        QFile patchFile(patchPath);
        if (!patchFile.remove()) {
            qCCritical(instanceProfileC) << m_instance->name() << "|"
                                         << "File" << patchPath << "could not be removed because:" << patchFile.errorString();
            qCCritical(instanceProfileC) << m_instance->name() << "|"
                                         << "Patch" << component->getID() << "could not be removed";
            return false;
        }
    }

    if (const VersionFile::Ptr file = component->getVersionFile()) {
        bool failed = false;
        const QString jarModsDir = QFileInfo(m_instance->jarModsDir()).absoluteFilePath();
        for (const Library::Ptr& jarMod : std::as_const(file->jarMods)) {
            // Only jar mods with the "local" hint, which installJarMods sets, are deleted; the
            // files of others stay on disk.
            if (jarMod->hint() != QLatin1String("local"))
                continue;
            QStringList jars, natives, natives32, natives64;
            jarMod->getApplicableFiles(m_instance->runtimeContext(), jars, natives, natives32, natives64, jarModsDir);
            if (jars.isEmpty())
                continue;
            QFile jar(jars.first());
            if (jar.exists() && !jar.remove()) {
                qCCritical(instanceProfileC) << m_instance->name() << "|"
                                             << "File" << jars.first() << "could not be removed because:" << jar.errorString();
                // The loop goes on after a failure, so that each jar that can't be deleted is
                // logged; the removal is refused only afterwards.
                failed = true;
            }
        }
        if (failed) {
            qCCritical(instanceProfileC) << m_instance->name() << "|"
                                         << "Patch" << component->getID() << "could not be removed";
            return false;
        }
    }

    beginRemoveRows(QModelIndex(), index, index);
    m_components.removeAt(index);
    m_componentIndex.remove(component->getID());
    endRemoveRows();
    // A profile built earlier still contains the data of the removed component.
    invalidateLaunchProfile();
    scheduleSave();
    return true;
}

bool PackProfile::remove(const QString& uid)
{
    // A uid occurs at most once in the list, so the first hit is the only one.
    for (int i = 0; i < m_components.size(); ++i) {
        if (m_components.at(i)->getID() == uid)
            return remove(i);
    }
    return false;
}

void PackProfile::move(int index, MoveDirection direction)
{
    if (index < 0 || index >= m_components.size())
        return;
    const int target = direction == MoveUp ? index - 1 : index + 1;
    if (target < 0 || target >= m_components.size())
        return;
    if (!getComponent(index) || !getComponent(target))
        return;
    // Qt expects the row before which the item lands, counted before the move. Moving row 2 down
    // gives target 3 and destination 4; passing 3 would mean no move at all, and beginMoveRows
    // refuses that. Moving row 2 up gives 1 for both.
    const int destination = direction == MoveDown ? target + 1 : target;
    beginMoveRows(QModelIndex(), index, index, QModelIndex(), destination);
    // A move by one step is the same as a swap with the neighbour. The index by uid holds no
    // positions and needs no update.
    m_components.swapItemsAt(index, target);
    endMoveRows();
    invalidateLaunchProfile();
    scheduleSave();
}

// Changes a known component in place, or appends a new one for an unknown uid. Only an important
// change to a known component starts a resolution here, and it does so online.
bool PackProfile::setComponentVersion(const QString& uid, const QString& version, bool important)
{
    if (const ComponentPtr component = getComponent(uid)) {
        // A component that can't be reverted keeps its version, and nothing else is changed.
        if (!component->revert())
            return false;
        // Read before setVersion replaces it, because the update action below carries the old
        // version into the resolution.
        const QString previous = component->getVersion();
        component->setVersion(version);
        if (component->m_important != important) {
            component->m_important = important;
            // The field is set directly, so the change has to be announced by hand; the signal
            // leads to componentDataChanged, which schedules the save.
            Q_EMIT component->dataChanged();
        }
        if (important) {
            // The action has to be in place before resolve, since the task started there is what
            // performs it.
            component->m_updateAction = UpdateActionImportantChanged{previous};
            resolve(Net::Mode::Online);
        }
        return true;
    }
    auto component = makeShared<Component>(this, uid);
    component->m_version = version;
    component->m_important = important;
    appendComponent(component);
    // When insertComponent refuses the uid, for instance as invalid, the lookup gives null and the
    // result is false.
    return getComponent(uid) == component;
}

void PackProfile::componentDataChanged()
{
    // sender() is set only while the slot runs through a signal connection, so a direct call of
    // this method ends in the warning below.
    auto* component = qobject_cast<Component*>(sender());
    if (!component) {
        qCWarning(instanceProfileC) << m_instance->name() << "|"
                                    << "PackProfile got dataChanged signal from a non-Component!";
        return;
    }
    if (component->getID() == kMinecraftUid)
        Q_EMIT minecraftChanged();
    const int row = findRow(component);
    if (row < 0) {
        qCWarning(instanceProfileC) << m_instance->name() << "|"
                                    << "PackProfile got dataChanged signal from a Component which does not belong to it!";
        return;
    }
    // Covers both columns, as one signal can stand for a change of name, version, enabled state or
    // mark.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount(QModelIndex()) - 1));
    scheduleSave();
}

void PackProfile::invalidateLaunchProfile()
{
    m_launchProfile.reset();
}

// For a list that was not read from a file: lifts the guard in scheduleSave and marks the content
// as unsaved. No timer is started, so the write comes with saveNow, the next scheduled change, a
// reload or the destructor.
void PackProfile::markAsNew()
{
    m_loaded = true;
    m_dirty = true;
}

// Resolution

void PackProfile::releaseUpdateTask()
{
    if (!m_updateTask)
        return;
    // The replaced task must not end this list's next resolution, nor keep changing the list.
    disconnect(m_updateTask.get(), nullptr, this, nullptr);
    // The order matters: aborted while still connected, the task could run updateFailed, which
    // would announce an end for a resolution that is only being replaced.
    m_updateTask->abort();
    m_updateTask.reset();
}

// Replaces a resolution still under way with a new one. The outcome arrives through
// updateSucceeded or updateFailed, both of which end by emitting resolutionEnded.
void PackProfile::resolve(Net::Mode netmode)
{
    releaseUpdateTask();
    auto task = makeShared<ComponentUpdateTask>(ComponentUpdateTask::Mode::Resolve, netmode, this);
    // Kept in the member and in a local pointer, so the task outlives start() even when one of the
    // handlers resets the member meanwhile.
    m_updateTask = task;
    // Connected before the start, because the task may finish inside start() and its signal would
    // otherwise be lost.
    connect(task.get(), &Task::succeeded, this, &PackProfile::updateSucceeded);
    connect(task.get(), &Task::failed, this, &PackProfile::updateFailed);
    connect(task.get(), &Task::aborted, this, [this] { updateFailed(tr("Aborted")); });
    task->start();
    // If the task has already ended, the member is empty and the handler has refreshed the marks
    // itself. Otherwise the marks are refreshed now, since data() hides them for components that
    // are still loading.
    if (m_updateTask == task)
        problemMarksChanged();
}

void PackProfile::updateSucceeded()
{
    qCDebug(instanceProfileC) << m_instance->name() << "|"
                              << "Component list update/resolve task succeeded";
    // Cleared before the marks are refreshed, so that data() no longer takes a missing version
    // file for one that is still loading. It also leaves the list ready for a new resolve from a
    // listener of resolutionEnded.
    m_updateTask.reset();
    invalidateLaunchProfile();
    explainUnloaded(QString());
    Q_EMIT resolutionEnded();
}

// An aborted task ends here as well, with "Aborted" as the reason.
void PackProfile::updateFailed(const QString& error)
{
    qCDebug(instanceProfileC) << m_instance->name() << "|"
                              << "Component list update/resolve task failed. Reason:" << error;
    m_updateTask.reset();
    // A run that failed may still have loaded or changed some components, so the cached profile is
    // dropped here too.
    invalidateLaunchProfile();
    explainUnloaded(error);
    Q_EMIT resolutionEnded();
}

void PackProfile::explainUnloaded(const QString& error)
{
    for (const ComponentPtr& component : std::as_const(m_components)) {
        // The resolution names the cause where it knows it; every other one takes its reason.
        if (component->getVersionFile() || component->hasLoadProblem())
            continue;
        // A component without a version would leave a space at the end of the text, which
        // trimmed() takes off.
        const QString what = QStringLiteral("%1 %2").arg(component->getName(), component->m_version).trimmed();
        // An empty error comes from updateSucceeded: the run as a whole went through, but this
        // component still has no data and no reason of its own.
        component->addLoadProblem(error.isEmpty() ? tr("The version data of %1 could not be loaded.").arg(what)
                                                  : tr("The version data of %1 could not be loaded: %2").arg(what, error));
    }
    problemMarksChanged();
}

void PackProfile::problemMarksChanged()
{
    // Naming the role tells views that only the marks changed. This is the model's signal and not
    // a component's, so it schedules no save.
    if (!m_components.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_components.size()) - 1, 0), {Qt::DecorationRole});
}

PackProfile::Result PackProfile::reload(Net::Mode netmode)
{
    // A resolution running in the same network mode already serves this request, so the file is
    // not read again. One in the other mode is stopped and replaced.
    if (m_updateTask && m_updateTask->isRunning()) {
        if (m_updateTask->netMode() == netmode)
            return Result::Success();
    }
    releaseUpdateTask();

    // The file is read back below, so pending changes have to reach it first or the reload would
    // undo them.
    if (m_dirty && save_internal())
        m_saveTimer.stop();

    invalidateLaunchProfile();

    // Read into a list of its own, so that a missing or broken file returns before the model reset
    // and the components held so far stay in use.
    QList<ComponentPtr> read;
    QString error;
    if (!readComponentsFile(read, error)) {
        qCritical() << m_instance->name() << "|"
                    << "Failed to load the component config";
        return Result::Error(error);
    }

    beginResetModel();
    // Old components may still be held elsewhere; once disconnected, their changes no longer reach
    // this list.
    for (const ComponentPtr& component : std::as_const(m_components))
        disconnect(component.get(), &Component::dataChanged, this, &PackProfile::componentDataChanged);
    m_components.clear();
    m_componentIndex.clear();
    for (const ComponentPtr& component : std::as_const(read)) {
        // Of entries with the same uid the first one stays. The file keeps the duplicate until the
        // list is next saved.
        if (m_componentIndex.contains(component->getID())) {
            qWarning() << "Ignoring duplicate component entry" << component->getID();
            continue;
        }
        connect(component.get(), &Component::dataChanged, this, &PackProfile::componentDataChanged);
        m_components.append(component);
        m_componentIndex.insert(component->getID(), component);
    }
    endResetModel();
    // Set before resolve, because the resolution may change components and scheduleSave would
    // refuse to record that.
    m_loaded = true;

    resolve(netmode);
    // Success means that the file was read; the end of the resolution is announced by
    // resolutionEnded.
    return Result::Success();
}

// Launch profile

std::shared_ptr<LaunchProfile> PackProfile::getProfile() const
{
    // Built once and shared until invalidateLaunchProfile drops it, so a change that affects the
    // launch data has to call that.
    if (m_launchProfile)
        return m_launchProfile;
    auto profile = std::make_shared<LaunchProfile>();
    // List order decides what wins: when two components name a main class, the later one's is
    // used.
    for (const ComponentPtr& component : m_components) {
        if (instanceProfileC().isDebugEnabled()) {
            qCDebug(instanceProfileC) << m_instance->name() << "|"
                                      << "Applying" << component->getID()
                                      << (component->getProblemSeverity() == ProblemSeverity::Error ? "ERROR" : "GOOD");
        }
        // A disabled component adds neither its data nor its problems to the profile.
        if (!component->isEnabled())
            continue;
        const VersionFile::Ptr file = component->getVersionFile();
        // Without version data only the severity can be passed on, so that the profile still shows
        // that something is wrong.
        if (!file) {
            profile->applyProblemSeverity(component->getProblemSeverity());
            continue;
        }
        const RuntimeContext runtimeContext = m_instance->runtimeContext();
        profile->applyVersionFile(file, runtimeContext);
    }
    m_launchProfile = profile;
    return profile;
}

// Jar mods

PackProfile::Result PackProfile::installJarMods(const QStringList& selectedFiles)
{
    const QString patchesFolder = FS::PathCombine(m_instance->instanceRoot(), QStringLiteral("patches"));
    // Both folders are ensured before the loop, so no jar is copied when its patch file would have
    // nowhere to go.
    if (!FS::ensureFolderPathExists(patchesFolder))
        return Result::Error(tr("Couldn't create the folder %1.").arg(patchesFolder));
    const QString jarModsDir = QFileInfo(m_instance->jarModsDir()).absoluteFilePath();
    if (!FS::ensureFolderPathExists(jarModsDir))
        return Result::Error(tr("Couldn't create the folder %1.").arg(jarModsDir));

    // The first failure ends the loop and is returned; components added for earlier files stay in
    // the list, with their save already scheduled by insertComponent.
    for (const QString& filename : selectedFiles) {
        const QFileInfo sourceInfo(filename);
        // A random id instead of the file name lets two jars with the same name be installed side
        // by side; QFile::copy does not overwrite an existing target and would fail for the
        // second.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString target = FS::PathCombine(jarModsDir, id + QStringLiteral(".jar"));
        // Only the last suffix is cut: "My.Mod.jar" gives "My.Mod". This name is for display and
        // plays no part in any path.
        const QString baseName = sourceInfo.completeBaseName();

        if (!QFile::copy(sourceInfo.absoluteFilePath(), target)) {
            qCCritical(instanceProfileC) << m_instance->name() << "|"
                                         << "Couldn't copy" << sourceInfo.absoluteFilePath() << "to" << target;
            return Result::Error(tr("Couldn't copy the jar mod %1 into the instance.").arg(sourceInfo.fileName()));
        }

        auto library = std::make_shared<Library>();
        library->setRawName(GradleSpecifier(QStringLiteral("custom.jarmods:%1:1").arg(id)));
        library->setFilename(id + QStringLiteral(".jar"));
        library->setDisplayName(baseName);
        // remove looks for this hint before it deletes the jar together with its component.
        library->setHint(QStringLiteral("local"));

        auto file = std::make_shared<VersionFile>();
        file->uid = QStringLiteral("custom.jarmod.") + id;
        file->name = baseName + QStringLiteral(" (jar mod)");
        file->jarMods.append(library);

        const QString patchPath = patchFilePath(file->uid);
        QString error;
        // Written before the component joins the list, because the list file stores the uid and
        // some cached values but no jar mods; after a restart that data can come only from this
        // patch file.
        if (!ProfileUtils::saveJsonFile(file, patchPath, &error)) {
            qCCritical(instanceProfileC) << m_instance->name() << "|"
                                         << "Error opening" << patchPath << error;
            // Without its patch file nothing refers to the copy any more.
            QFile::remove(target);
            return Result::Error(tr("Couldn't write the component file for the jar mod %1: %2").arg(sourceInfo.fileName(), error));
        }

        // The component is given the version file just built, so its data need not be read back
        // from disk.
        appendComponent(makeShared<Component>(this, file->uid, file));
    }
    scheduleSave();
    // Appending a component leaves the cached profile alone, so it is dropped here, once for all
    // the new jar mods.
    invalidateLaunchProfile();
    return Result::Success();
}
