/*
 * Keeps the versions of one component as model rows, with m_lookup finding the same objects by id.
 * A loaded file is parsed into a temporary list and merged: known ids are updated in place, new
 * ones are appended. getVersion can add a placeholder before any load, and a later merge fills
 * that same object. Each added version is wired to its row number, so its change signals become
 * dataChanged for that row. m_recommended is carried along as versions arrive.
 */
#include "MetaVersionList.h"

#include <QDebug>
#include <QEventLoop>
#include <algorithm>

#include "ApplicationServices.h"
#include "BaseEntityLoadTask.h"
#include "Index.h"
#include "JsonFormat.h"
#include "ParseException.h"
#include "SequentialTask.h"

namespace Meta {

VersionList::VersionList(const QString& uid, QObject* parent)
    : BaseVersionList(parent), m_uid(uid), m_providedRoles{VersionItemRole, VersionRole,     VersionIdRole, ParentGameVersionRole,
                                                           TypeRole,        UidRole,         TimeRole,      RequiresRole,
                                                           SortRole,        RecommendedRole, LatestRole,    MetaVersionRole}
{
    setObjectName(QStringLiteral("Version list: ") + uid);
    qRegisterMetaType<Meta::VersionList::Ptr>("Meta::VersionList::Ptr");
    qRegisterMetaType<Meta::RequireSet>();
}

VersionList::~VersionList() = default;

Task::Ptr VersionList::getLoadTask(bool forceReload)
{
    // The index task is queued before the list's own task and runs first. Without services or an
    // index, only the list is loaded.
    auto task = makeShared<SequentialTask>(tr("Load meta for %1", "This is for the task name that loads the meta index.").arg(m_uid));
    if (auto* services = Tarvel::services(); services && services->metadataIndex())
        task->addTask(services->metadataIndex()->loadTask(Net::Mode::Online, forceReload));
    task->addTask(loadTask(Net::Mode::Online, forceReload));
    return task;
}

bool VersionList::isLoaded()
{
    return BaseEntity::isLoaded();
}

BaseVersion::Ptr VersionList::at(int i) const
{
    // Not bounds-checked: i must be from 0 to count() - 1.
    return m_versions.at(i);
}

int VersionList::count() const
{
    return int(m_versions.size());
}

void VersionList::sortVersions()
{
    beginResetModel();
    std::sort(m_versions.begin(), m_versions.end(), [](const Version::Ptr& a, const Version::Ptr& b) { return *a < *b; });
    endResetModel();
}

BaseVersion::Ptr VersionList::getRecommended() const
{
    return m_recommended;
}

QVariant VersionList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_versions.size() || index.parent().isValid())
        return QVariant();
    const Version::Ptr& version = m_versions.at(index.row());
    switch (role) {
        case VersionItemRole:
            // The explicit base type matters: a QVariant is read back by its stored type, so code
            // asking for a BaseVersion::Ptr would not find one in a Version::Ptr. MetaVersionRole
            // hands out the latter.
            return QVariant::fromValue<BaseVersion::Ptr>(version);
        case VersionRole:
        case VersionIdRole:
            return version->version();
        case ParentGameVersionRole: {
            // The game version is the exact version demanded of this uid. A RequireSet holds one
            // entry per uid, so the first match is the only one; without a match the value is
            // invalid.
            for (const Require& require : version->requiredSet()) {
                if (require.uid == QLatin1String("net.minecraft"))
                    return require.equals;
            }
            return QVariant();
        }
        case RecommendedRole:
            // An id added through addExtraRecommendedIds counts as recommended here even when the
            // metadata does not say so.
            return version->isRecommended() || m_externalRecommendsVersions.contains(version->version());
        case TypeRole:
            return version->type();
        case JavaMajorRole:
            return javaMajorText(version->version());
        case SortRole:
            // Plain seconds, so that sorting compares numbers; TimeRole gives the same moment as a
            // date.
            return version->rawTime();
        case UidRole:
            return version->uid();
        case TimeRole:
            return version->time();
        case RequiresRole:
            return QVariant::fromValue(version->requiredSet());
        case MetaVersionRole:
            return QVariant::fromValue(version);
        default:
            return QVariant();
    }
}

QHash<int, QByteArray> VersionList::roleNames() const
{
    QHash<int, QByteArray> roles = BaseVersionList::roleNames();
    roles.insert(UidRole, "uid");
    roles.insert(TimeRole, "time");
    roles.insert(SortRole, "sort");
    roles.insert(RequiresRole, "requires");
    return roles;
}

QString VersionList::localFilename() const
{
    return m_uid + QStringLiteral("/index.json");
}

void VersionList::parse(const QJsonObject& obj)
{
    if (parseFormatVersion(obj, true) == -1)
        throw ParseException(QObject::tr("Unknown format version!"));
    // The whole file is read before anything is merged, so an unreadable one leaves the current
    // rows alone.
    merge(parseVersionListInternal(obj));
}

void VersionList::setName(const QString& name)
{
    m_name = name;
    Q_EMIT nameChanged(name);
}

void VersionList::setVersions(const QList<Version::Ptr>& versions)
{
    beginResetModel();
    m_versions = versions;
    // Sorting must come before the loop below, which ties each version to its final row.
    std::sort(m_versions.begin(), m_versions.end(),
              [](const Version::Ptr& a, const Version::Ptr& b) { return a->rawTime() > b->rawTime(); });
    for (int i = 0; i < m_versions.size(); ++i) {
        m_lookup.insert(m_versions.at(i)->version(), m_versions.at(i));
        setupAddedVersion(i, m_versions.at(i));
    }
    // The rows are newest first, so the first release found is the newest one. With times 300
    // (snapshot), 200 (release) and 100 (release), the one at 200 is chosen; a list without
    // releases recommends nothing.
    const auto release =
        std::find_if(m_versions.cbegin(), m_versions.cend(), [](const Version::Ptr& v) { return v->type() == QLatin1String("release"); });
    m_recommended = release != m_versions.cend() ? *release : nullptr;
    endResetModel();
}

// Brings a newer reading into this list without replacing version objects or moving rows. Versions
// that the reading lacks stay. New ones go to the end: rows [B, A] merged with [C, B, A] become
// [B, A, C]. On a first load into an empty list, the reading's own order is kept.
void VersionList::merge(const VersionList::Ptr& other)
{
    if (m_name != other->m_name)
        setName(other->m_name);
    if (!other->getSha256().isEmpty())
        m_sha256 = other->getSha256();

    beginResetModel();
    // An empty reading is only logged; it removes no rows.
    if (other->m_versions.isEmpty())
        qWarning() << "Empty list loaded ...";
    for (const Version::Ptr& version : other->m_versions) {
        Version::Ptr kept;
        if (const auto existing = m_lookup.constFind(version->version()); existing != m_lookup.constEnd()) {
            kept = existing.value();
            // This also fills placeholders made by getVersion, so whoever asked for the version
            // early sees its data after the load.
            kept->mergeFromList(version);
        } else {
            kept = version;
            m_lookup.insert(version->version(), version);
            // The size before the append is the row the version is about to get.
            setupAddedVersion(int(m_versions.size()), version);
            m_versions.append(version);
        }
        // The kept object is compared, not the reading, so that m_recommended points to an object
        // that is in the list. The previous recommendation is the starting point and holds unless
        // a better version turns up.
        m_recommended = getBetterVersion(m_recommended, kept);
    }
    endResetModel();
}

Version::Ptr VersionList::getVersion(const QString& version)
{
    if (const auto existing = m_lookup.constFind(version); existing != m_lookup.constEnd())
        return existing.value();
    auto placeholder = std::make_shared<Version>(m_uid, version);
    // Taken before the append, as beginInsertRows needs the new row's number while the list still
    // has its old size.
    const int row = int(m_versions.size());
    // Announced, so that views and proxies on the list stay consistent with its rows.
    beginInsertRows(QModelIndex(), row, row);
    m_lookup.insert(version, placeholder);
    setupAddedVersion(row, placeholder);
    m_versions.append(placeholder);
    endInsertRows();
    return placeholder;
}

Version::Ptr VersionList::getRecommendedForParent(const QString& uid, const QString& version)
{
    // Returns the first match in row order, or null when no recommended version requires exactly
    // this parent version.
    for (const Version::Ptr& candidate : std::as_const(m_versions)) {
        if (!candidate->isRecommended())
            continue;
        for (const Require& require : candidate->requiredSet()) {
            if (require.uid == uid && require.equals == version)
                return candidate;
        }
    }
    return nullptr;
}

Version::Ptr VersionList::getLatestForParent(const QString& uid, const QString& version)
{
    // Folds the matching versions through getBetterVersion, so a release beats a newer version of
    // another type. A snapshot at 300 followed by a release at 100 leaves the release, and a later
    // release at 200 then replaces that. Null when nothing matches.
    Version::Ptr latest;
    for (const Version::Ptr& candidate : std::as_const(m_versions)) {
        for (const Require& require : candidate->requiredSet()) {
            if (require.uid == uid && require.equals == version) {
                latest = getBetterVersion(latest, candidate);
                break;
            }
        }
    }
    return latest;
}

void VersionList::waitToLoad()
{
    if (isLoaded())
        return;
    const Task::Ptr task = getLoadTask(false);
    QEventLoop loop;
    // Connected before start(), so that the end of the task cannot be missed.
    connect(task.get(), &Task::finished, &loop, &QEventLoop::quit);
    task->start();
    // A task may finish inside start(). Its quit() then reached a loop that was not running and
    // had no effect, so entering the loop now would wait forever.
    if (!task->isFinished())
        loop.exec();
}

void VersionList::setupAddedVersion(int row, const Version::Ptr& version)
{
    // Drops earlier connections from this version to this list, so that setting it up again
    // neither doubles the signals nor reports an old row.
    disconnect(version.get(), nullptr, this, nullptr);
    // The row is captured by value, so it has to be the version's position in m_versions.
    connect(version.get(), &Version::requiresChanged, this, [this, row] { Q_EMIT dataChanged(index(row), index(row), {RequiresRole}); });
    connect(version.get(), &Version::timeChanged, this, [this, row] { Q_EMIT dataChanged(index(row), index(row), {TimeRole, SortRole}); });
    connect(version.get(), &Version::typeChanged, this, [this, row] { Q_EMIT dataChanged(index(row), index(row), {TypeRole}); });
}

Version::Ptr getBetterVersion(Version::Ptr a, Version::Ptr b)
{
    // A null loses to any version, which lets callers start from an empty best; two nulls give
    // null.
    if (!a)
        return b;
    if (!b)
        return a;
    if (a->type() == b->type())
        return b->rawTime() >= a->rawTime() ? b : a;
    return a->type() == QLatin1String("release") ? a : b;
}

}  // namespace Meta
