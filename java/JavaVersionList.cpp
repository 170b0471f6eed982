/*
 * Shows the runtimes of one metadata version as rows, limited to this machine's platform. The end
 * of a metadata load triggers sortVersions, which rebuilds m_entries from the metadata, and data()
 * reads nothing but those entries. The constructor runs the same rebuild when the metadata is
 * loaded already, so the rows are there without a new load.
 */
#include "JavaVersionList.h"

#include <QDebug>
#include <QSysInfo>
#include <algorithm>

#include "BaseEntityLoadTask.h"
#include "SysInfo.h"

namespace Java {

VersionList::VersionList(Meta::Version::Ptr version, QObject* parent) : BaseVersionList(parent), m_version(std::move(version))
{
    if (m_version && m_version->isFullyLoaded())
        sortVersions();
}

Task::Ptr VersionList::getLoadTask(bool forceReload)
{
    // A list made without a metadata version has nothing to load, so callers must be ready for
    // null.
    if (!m_version)
        return nullptr;
    auto task = m_version->loadTask(Net::Mode::Online, forceReload);
    // sortVersions looks for the data itself, so a load that ends without any leaves the rows as
    // they were.
    connect(task.get(), &Task::finished, this, &VersionList::sortVersions);
    return task;
}

bool VersionList::isLoaded()
{
    return m_version && m_version->isFullyLoaded();
}

BaseVersionList::RoleList VersionList::providesRoles() const
{
    return {VersionItemRole, VersionIdRole, VersionRole, RecommendedRole, JavaNameRole, TypeRole, Meta::VersionList::TimeRole};
}

QVariant VersionList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return QVariant();
    const Java::Metadata::Ptr& entry = m_entries.at(index.row());
    switch (role) {
        case VersionItemRole:
            return QVariant::fromValue(BaseVersion::Ptr(entry));
        case VersionRole:
            return entry->version.toString();
        case VersionIdRole:
            return entry->descriptor();
        case RecommendedRole:
            return false;
        case TypeRole:
            return entry->packageType;
        case JavaNameRole:
            return entry->name();
        case JavaMajorRole:
            return javaMajorText(entry->version.toString());
        // Rows 0, 1, 2 give 0, -1, -2, so sorting by this role in descending order keeps the
        // list's own order.
        case SortRole:
            return -index.row();
        case Meta::VersionList::TimeRole:
            return entry->releaseTime;
        default:
            return QVariant();
    }
}

void VersionList::sortVersions()
{
    if (!m_version || !m_version->data())
        return;
    const QString platform = SysInfo::getSupportedJavaArchitecture();

    // The reset spans both the clearing and the refilling, as views must not read rows in between.
    beginResetModel();
    const QList<Java::Metadata::Ptr> runtimes = m_version->data()->runtimes;
    m_entries.clear();
    // With an unknown platform or no runtimes at all, the rows end up empty and a warning is
    // logged. Runtimes that merely fit another platform are left out silently.
    if (!platform.isEmpty() && !runtimes.isEmpty()) {
        for (const Java::Metadata::Ptr& runtime : runtimes) {
            if (runtime && runtime->runtimeOS == platform)
                m_entries.append(runtime);
        }
        // The operands are swapped to put the greatest first: 8, 21, 17 becomes 21, 17, 8.
        std::sort(m_entries.begin(), m_entries.end(), [](const Java::Metadata::Ptr& a, const Java::Metadata::Ptr& b) { return *b < *a; });
    } else {
        qWarning().noquote() << "No Java versions found for your operating system:" << QStringLiteral("linux")
                             << QSysInfo::currentCpuArchitecture();
    }
    endResetModel();
}

bool sortJavas(const BaseVersion::Ptr& left, const BaseVersion::Ptr& right)
{
    const auto rightMeta = std::dynamic_pointer_cast<Java::Metadata>(right);
    const auto leftMeta = std::dynamic_pointer_cast<Java::Metadata>(left);
    // Null and entries of another type end here, as the cast gives null for both.
    if (!rightMeta || !leftMeta)
        return false;
    return *rightMeta < *leftMeta;
}

QStringList getRecommendedJavaVersionsFromVersionList(const Meta::VersionList::Ptr& list)
{
    QStringList names;
    if (!list)
        return names;
    for (const Meta::Version::Ptr& version : list->versions()) {
        const QString id = version->descriptor();
        // Cutting four characters off "java21" leaves "21", which gives "Java 21".
        names.append(id.startsWith(QLatin1String("java")) ? QStringLiteral("Java ") + id.mid(4) : id);
    }
    return names;
}

}  // namespace Java
