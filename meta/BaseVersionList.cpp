#include "BaseVersionList.h"

BaseVersionList::BaseVersionList(QObject* parent) : QAbstractListModel(parent)
{
    qRegisterMetaType<BaseVersion::Ptr>("BaseVersion::Ptr");
    qRegisterMetaType<QList<BaseVersion::Ptr>>();
}

int BaseVersionList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

int BaseVersionList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QString BaseVersionList::javaMajorText(const QString& name)
{
    if (name.startsWith(QLatin1String("java")))
        return QStringLiteral("Java ") + name.mid(4);
    return name;
}

QVariant BaseVersionList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= count())
        return QVariant();
    const BaseVersion::Ptr version = at(index.row());
    switch (role) {
        case VersionItemRole:
            return QVariant::fromValue(version);
        case VersionRole:
            return version->name();
        case VersionIdRole:
            return version->descriptor();
        case TypeRole:
            return version->typeString();
        case JavaMajorRole:
            return javaMajorText(version->name());
        default:
            return QVariant();
    }
}

QHash<int, QByteArray> BaseVersionList::roleNames() const
{
    QHash<int, QByteArray> roles = QAbstractListModel::roleNames();
    roles.insert(VersionRole, "version");
    roles.insert(VersionIdRole, "versionId");
    roles.insert(ParentGameVersionRole, "parentGameVersion");
    roles.insert(RecommendedRole, "recommended");
    roles.insert(LatestRole, "latest");
    roles.insert(TypeRole, "type");
    roles.insert(BranchRole, "branch");
    roles.insert(PathRole, "path");
    roles.insert(JavaNameRole, "javaName");
    roles.insert(JavaMajorRole, "javaMajor");
    roles.insert(ArchitectureRole, "architecture");
    return roles;
}

BaseVersionList::RoleList BaseVersionList::providesRoles() const
{
    return {VersionItemRole, VersionRole, VersionIdRole, TypeRole};
}

BaseVersion::Ptr BaseVersionList::findVersion(const QString& descriptor)
{
    for (int i = 0; i < count(); i++) {
        if (at(i)->descriptor() == descriptor)
            return at(i);
    }
    return nullptr;
}

BaseVersion::Ptr BaseVersionList::getRecommended() const
{
    if (count() <= 0)
        return nullptr;
    return at(0);
}
