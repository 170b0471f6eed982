/*
 * Presents a version list as a flat table: rows come from the inner VersionFilterModel, columns
 * from m_columns, which setSourceModel builds from the roles the list provides. A cell is read by
 * turning its column into a role and asking the stage's column 0 for it. The search and the role
 * filters are stored here but applied by the stage, which reads them back through its owner
 * pointer, so they must be stored before the stage is told to run again. The stage's change
 * signals are passed on by hand, rows one to one, and a re-sort also carries the persistent
 * indexes over.
 */
#include "VersionProxyModel.h"

#include <QDateTime>
#include <QIcon>
#include <QPixmap>
#include <utility>

#include "StringUtils.h"
#include "VersionFilterModel.h"
#include "icons/PixmapCache.h"

namespace {
// The role whose value a column displays; the return after the switch covers values outside the
// enum.
int roleOf(VersionProxyModel::Column column)
{
    switch (column) {
        case VersionProxyModel::Version:
            return BaseVersionList::VersionRole;
        case VersionProxyModel::Branch:
            return BaseVersionList::BranchRole;
        case VersionProxyModel::Type:
            return BaseVersionList::TypeRole;
        case VersionProxyModel::Architecture:
            return BaseVersionList::ArchitectureRole;
        case VersionProxyModel::Path:
            return BaseVersionList::PathRole;
        case VersionProxyModel::Released:
            return VersionProxyModel::TimeRole;
        case VersionProxyModel::JavaName:
            return BaseVersionList::JavaNameRole;
        case VersionProxyModel::MajorVersion:
            return BaseVersionList::JavaMajorRole;
    }
    return BaseVersionList::VersionRole;
}

// A transparent icon that keeps names without a star or bug at the same indent as names with one.
// It is made on a cache miss and shared by key afterwards.
QPixmap placeholderPixmap()
{
    const QString key = QStringLiteral("placeholder");
    QPixmap pixmap;
    if (PixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap(16, 16);
    pixmap.fill(Qt::transparent);
    PixmapCache::insert(key, pixmap);
    return pixmap;
}
}  // namespace

// The stage is a child of this model and is created after m_filters and m_search, which it reads
// through its owner.
VersionProxyModel::VersionProxyModel(QObject* parent) : QAbstractProxyModel(parent), m_filterModel(new VersionFilterModel(this))
{
    connect(m_filterModel, &QAbstractItemModel::dataChanged, this, &VersionProxyModel::sourceDataChanged);
    connect(m_filterModel, &QAbstractItemModel::rowsAboutToBeInserted, this, &VersionProxyModel::sourceRowsAboutToBeInserted);
    connect(m_filterModel, &QAbstractItemModel::rowsInserted, this, &VersionProxyModel::sourceRowsInserted);
    connect(m_filterModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, &VersionProxyModel::sourceRowsAboutToBeRemoved);
    connect(m_filterModel, &QAbstractItemModel::rowsRemoved, this, &VersionProxyModel::sourceRowsRemoved);
    connect(m_filterModel, &QAbstractItemModel::modelAboutToBeReset, this, &VersionProxyModel::sourceAboutToBeReset);
    connect(m_filterModel, &QAbstractItemModel::modelReset, this, &VersionProxyModel::sourceReset);
    // The stage re-sorts when versions change; views keep their rows through it.
    connect(m_filterModel, &QAbstractItemModel::layoutAboutToBeChanged, this, &VersionProxyModel::sourceLayoutAboutToBeChanged);
    connect(m_filterModel, &QAbstractItemModel::layoutChanged, this, &VersionProxyModel::sourceLayoutChanged);
    // The base class call is named outright because this class's own setSourceModel accepts only a
    // BaseVersionList and would treat the stage as no list at all.
    QAbstractProxyModel::setSourceModel(m_filterModel);
}

void VersionProxyModel::setSourceModel(QAbstractItemModel* model)
{
    m_columns.clear();
    auto* list = qobject_cast<BaseVersionList*>(model);
    if (!list) {
        m_roles.clear();
        m_hasRecommended = false;
        m_hasLatest = false;
        m_filterModel->setSourceModel(nullptr);
        return;
    }
    m_roles = list->providesRoles();
    // This is the order of the columns on screen, which differs from the enum's. A list that
    // provides only the version, type and time roles gets Version, Released, Type, so column 1 is
    // Released.
    const std::pair<int, Column> order[] = {
        {BaseVersionList::VersionRole, Version},
        {BaseVersionList::ArchitectureRole, Architecture},
        {BaseVersionList::PathRole, Path},
        {BaseVersionList::JavaNameRole, JavaName},
        {BaseVersionList::JavaMajorRole, MajorVersion},
        {TimeRole, Released},
        {BaseVersionList::BranchRole, Branch},
        {BaseVersionList::TypeRole, Type},
    };
    for (const auto& [role, column] : order) {
        if (provides(role))
            m_columns.append(column);
    }
    m_hasRecommended = provides(BaseVersionList::RecommendedRole);
    m_hasLatest = provides(BaseVersionList::LatestRole);
    // Comes last: the stage resets when it takes the list, and views that rebuild on that reset
    // must already find the new columns and flags.
    m_filterModel->setSourceModel(list);
}

// A role has one filter, so a second call for the same role replaces the first. Filters of
// different roles must all accept a row.
void VersionProxyModel::setFilter(BaseVersionList::ModelRoles role, Filters::Filter filter)
{
    m_filters.insert(role, std::move(filter));
    m_filterModel->refilterRoles();
}

void VersionProxyModel::setSearch(const QString& search)
{
    m_search = search;
    // The role filters have not changed, so the stage may keep what it remembers of each row and
    // test only the names again.
    m_filterModel->researched();
}

void VersionProxyModel::clearFilters()
{
    m_filters.clear();
    m_search.clear();
    // One run is enough for both, since the stage tests the search text together with the role
    // filters.
    m_filterModel->refilterRoles();
}

// Compared in data() with the name a row shows, not with its VersionIdRole; an empty string marks
// no row.
void VersionProxyModel::setCurrentVersion(const QString& version)
{
    m_currentVersion = version;
}

QModelIndex VersionProxyModel::getRecommended() const
{
    if (!m_hasRecommended)
        return index(0, 0);
    // The loop runs to the end without a break: with rows 2 and 5 recommended, found ends at 5;
    // with none it stays 0.
    int found = 0;
    for (int row = 0; row < rowCount(); row++) {
        if (roleValue(row, BaseVersionList::RecommendedRole).toBool())
            found = row;
    }
    return index(found, 0);
}

// The list hands out its values by role, so column 0 of the stage serves every column of this
// table.
QVariant VersionProxyModel::roleValue(int row, int role) const
{
    return m_filterModel->data(m_filterModel->index(row, 0), role);
}

// The column is checked against this table's own columns, not the list's. Row and column alone
// identify a cell, so the index carries no pointer.
QModelIndex VersionProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex VersionProxyModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int VersionProxyModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_filterModel->sourceModel())
        return 0;
    return m_filterModel->rowCount();
}

int VersionProxyModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant VersionProxyModel::data(const QModelIndex& index, int role) const
{
    // The columns can shrink when another list is set, so an index made earlier may lie beyond
    // them.
    if (!index.isValid() || index.column() >= m_columns.size())
        return QVariant();
    const Column column = m_columns.at(index.column());
    const int row = index.row();
    switch (role) {
        case Qt::DisplayRole: {
            const QVariant value = roleValue(row, roleOf(column));
            if (column == Version) {
                const QString name = value.toString();
                // The whole name must match: with "1.20" current, "1.20" gets the mark and
                // "1.20.1" does not.
                if (!m_currentVersion.isEmpty() && name == m_currentVersion)
                    return tr("%1 (installed)").arg(name);
                return name;
            }
            // Only the day is shown. The order of the rows does not suffer, because the stage
            // sorts by SortRole and not by this value.
            if (column == Released)
                return value.toDateTime().date();
            return value;
        }
        case Qt::DecorationRole: {
            // Without the recommended role there is no icon column to align, so not even the
            // placeholder is returned. Where a row is both recommended and latest, the star wins,
            // as it does in the tooltip.
            if (column != Version || !m_hasRecommended)
                return QVariant();
            if (roleValue(row, BaseVersionList::RecommendedRole).toBool())
                return QIcon::fromTheme(QStringLiteral("star"));
            if (m_hasLatest && roleValue(row, BaseVersionList::LatestRole).toBool())
                return QIcon::fromTheme(QStringLiteral("bug"));
            return placeholderPixmap();
        }
        case Qt::ToolTipRole: {
            if (column == Version && m_hasRecommended) {
                if (roleValue(row, BaseVersionList::RecommendedRole).toBool())
                    return tr("Recommended");
                if (m_hasLatest && roleValue(row, BaseVersionList::LatestRole).toBool())
                    return tr("Latest");
            }
            // The metadata server's id.
            return StringUtils::plainToolTip(roleValue(row, BaseVersionList::VersionIdRole).toString());
        }
        default:
            // Other roles pass through from whichever column is asked, but only those the list
            // declares; the rest get an invalid value.
            if (provides(role))
                return roleValue(row, role);
            return QVariant();
    }
}

// The section is looked up in m_columns, as in data(), so headers and cells agree for whatever
// columns the list gives.
QVariant VersionProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QVariant();
    const Column column = m_columns.at(section);
    if (role == Qt::DisplayRole) {
        switch (column) {
            case Version:
                return tr("Version");
            case Branch:
                return tr("Branch");
            case Type:
                return tr("Type");
            case Architecture:
                return tr("Architecture");
            case Path:
                return tr("Path");
            case Released:
                return tr("Released");
            case JavaName:
                return tr("Java Name");
            case MajorVersion:
                return tr("Major Version");
        }
    } else if (role == Qt::ToolTipRole) {
        switch (column) {
            case Version:
                return tr("The name of the version.");
            case Branch:
                return tr("The version's branch");
            case Type:
                return tr("The version's type");
            case Architecture:
                return tr("CPU Architecture");
            case Path:
                return tr("Filesystem path to this version");
            case Released:
                return tr("Release date of this version");
            case JavaName:
                return tr("The alternative name of the Java version");
            case MajorVersion:
                return tr("The Java major version");
        }
    }
    return QVariant();
}

// Every cell of a row maps to column 0 of the stage, so the column is lost on the way back: row 3,
// column 2 returns from mapFromSource as row 3, column 0.
QModelIndex VersionProxyModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid())
        return QModelIndex();
    return m_filterModel->index(proxyIndex.row(), 0);
}

QModelIndex VersionProxyModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return QModelIndex();
    return index(sourceIndex.row(), 0);
}

Qt::ItemFlags VersionProxyModel::flags(const QModelIndex& index) const
{
    return m_filterModel->flags(mapToSource(index));
}

// A changed value may feed a column, the icon or the tooltip, so the whole row is reported: with
// three columns, a change in row 4 covers (4, 0) to (4, 2). Without columns there is no last cell
// to name.
void VersionProxyModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (topLeft.parent() != bottomRight.parent() || m_columns.isEmpty())
        return;
    Q_EMIT dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), columnCount() - 1));
}

void VersionProxyModel::sourceAboutToBeReset()
{
    beginResetModel();
}

void VersionProxyModel::sourceReset()
{
    endResetModel();
}

// Row numbers are the same in both models, so they pass unchanged. The begin call must come before
// the stage's rows change and the end call after, or persistent indexes would shift wrongly.
void VersionProxyModel::sourceRowsAboutToBeInserted(const QModelIndex& parent, int first, int last)
{
    beginInsertRows(parent, first, last);
}

void VersionProxyModel::sourceRowsInserted(const QModelIndex&, int, int)
{
    endInsertRows();
}

void VersionProxyModel::sourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    beginRemoveRows(parent, first, last);
}

void VersionProxyModel::sourceRowsRemoved(const QModelIndex&, int, int)
{
    endRemoveRows();
}

void VersionProxyModel::sourceLayoutAboutToBeChanged()
{
    // Emitted before the indexes are collected, so that persistent indexes which listeners create
    // in response are collected too.
    Q_EMIT layoutAboutToBeChanged();
    m_layoutProxy = persistentIndexList();
    m_layoutSource.clear();
    // The stage moves its own persistent indexes along with the rows; each one stands at the same
    // position as the proxy index it will relocate.
    for (const QModelIndex& proxyIndex : std::as_const(m_layoutProxy))
        m_layoutSource.append(QPersistentModelIndex(m_filterModel->index(proxyIndex.row(), 0)));
}

void VersionProxyModel::sourceLayoutChanged()
{
    QModelIndexList moved;
    for (qsizetype i = 0; i < m_layoutProxy.size(); i++) {
        const QPersistentModelIndex& source = m_layoutSource.at(i);
        // An index at row 5, column 1 whose version now sorts to row 2 becomes row 2, column 1. A
        // row that was filtered away has an invalid source and so gives an invalid index.
        moved.append(source.isValid() ? index(source.row(), m_layoutProxy.at(i).column()) : QModelIndex());
    }
    // Must be done before layoutChanged goes out, since views read their persistent indexes in
    // answer to it.
    changePersistentIndexList(m_layoutProxy, moved);
    m_layoutProxy.clear();
    m_layoutSource.clear();
    Q_EMIT layoutChanged();
}
