#include "JavaInstallList.h"

#include <algorithm>

#include "JavaInstall.h"
#include "JavaListLoadTask.h"

JavaInstallList::JavaInstallList(QObject* parent, bool onlyManaged) : BaseVersionList(parent), m_onlyManaged(onlyManaged)
{
}

JavaInstallList::~JavaInstallList() = default;

Task::Ptr JavaInstallList::getLoadTask(bool)
{
    if (m_status == Status::Loading && m_loadTask)
        return m_loadTask;
    m_status = Status::Loading;
    auto task = makeShared<JavaListLoadTask>(this, m_onlyManaged);
    m_loadTask = task;
    task->start();
    return task;
}

BaseVersionList::RoleList JavaInstallList::providesRoles() const
{
    return {VersionItemRole, VersionIdRole, VersionRole, RecommendedRole, PathRole, ArchitectureRole};
}

QVariant JavaInstallList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return QVariant();
    const auto install = std::dynamic_pointer_cast<JavaInstall>(m_versions.at(index.row()));
    if (!install)
        return QVariant();
    switch (role) {
        case VersionItemRole:
            return QVariant::fromValue(m_versions.at(index.row()));
        case VersionRole:
            return install->version.toString();
        case VersionIdRole:
            return install->descriptor();
        case RecommendedRole:
            return false;
        case PathRole:
            return install->path;
        case ArchitectureRole:
            return install->architecture;
        case SortRole:
            return -index.row();
        default:
            return QVariant();
    }
}

void JavaInstallList::sortVersions()
{
    beginResetModel();
    std::sort(m_versions.begin(), m_versions.end(), sortJavas);
    endResetModel();
}

void JavaInstallList::updateListData(QList<BaseVersion::Ptr> versions)
{
    beginResetModel();
    m_versions = std::move(versions);
    std::sort(m_versions.begin(), m_versions.end(), sortJavas);
    endResetModel();
    m_status = Status::Loaded;
    m_loadTask.reset();
}

bool sortJavas(const BaseVersion::Ptr& left, const BaseVersion::Ptr& right)
{
    const auto rightInstall = std::dynamic_pointer_cast<JavaInstall>(right);
    const auto leftInstall = std::dynamic_pointer_cast<JavaInstall>(left);
    if (!rightInstall || !leftInstall)
        return false;
    return *rightInstall > *leftInstall;
}
