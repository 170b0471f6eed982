/*
 * Lists FTB App instances for a view and sorts and filters them through a proxy. update() rescans
 * the chosen and the default folder with scanFolder, which reads each new subfolder into a Modpack
 * and appends those that are instances. data() hands out the whole Modpack under Qt::UserRole, and
 * FilterModel relies on that role for its search and its order. The scan runs inside a model reset
 * and blocks the calling thread until the folders are read.
 */
#include "ListModel.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QSize>
#include <QtConcurrent>
#include <algorithm>

#include "ApplicationServices.h"
#include "StringUtils.h"
#include "Version.h"
#include "modplatform/SortCaptions.h"
#include "settings/SettingsObject.h"

namespace FTBImportAPP {

// The default folder is looked up once, here; update() scans the same path each time.
ListModel::ListModel(QObject* parent) : QAbstractListModel(parent), m_instancesPath(getDynamicPath())
{
}

// A flat list: rows have no children, so a valid parent has none to report.
int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_modpacks.size());
}

int ListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_modpacks.size())
        return {};
    const Modpack& pack = m_modpacks[index.row()];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::UserRole + 1:
            return pack.name;
        case Qt::DecorationRole:
            return pack.icon;
        case Qt::ToolTipRole:
            return StringUtils::plainToolTip(tr("Minecraft %1").arg(pack.mcVersion));  // the FTB App's version text
        case Qt::UserRole + 2:
            return tr("Minecraft %1").arg(pack.mcVersion);
        case Qt::SizeHintRole:
            return QSize(0, 58);
        case Qt::UserRole:
            return QVariant::fromValue(pack);
        case Qt::UserRole + 3:
            return false;
        default:
            return {};
    }
}

// The folder from the settings is scanned first, so an instance path found in both scans is kept
// from that one. The rows change only between the begin and end of the reset, as views require;
// scanFolder sends no signals of its own and must be called within it.
void ListModel::update()
{
    beginResetModel();
    m_modpacks.clear();
    const auto* services = Tarvel::services();
    const auto settings = services ? services->settings() : nullptr;
    if (settings)
        scanFolder(settings->get(QStringLiteral("FTBAppInstancesPath")).toString());
    scanFolder(m_instancesPath);
    endResetModel();
}

void ListModel::scanFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir())
        return;
    // Direct subfolders only, those with hidden names included.
    QDirIterator it(folder, QDir::Dirs | QDir::Readable | QDir::Hidden | QDir::NoDotAndDotDot);
    QSet<QString> known;
    // Paths listed by an earlier scan are left out, so that one folder given twice does not double
    // its rows.
    for (const Modpack& pack : std::as_const(m_modpacks))
        known.insert(pack.path);
    QStringList paths;
    while (it.hasNext()) {
        const QString path = it.next();
        if (!known.contains(path))
            paths.append(path);
    }
    // Many folders are read on the pool, their pictures decoded there too; only the icons are
    // made here, where pixmaps may be made. A few are read faster than the pool wakes up.
    struct Read {
        Modpack pack;
        QImage picture;
    };
    const auto readOne = [](const QString& path) {
        Read result;
        result.pack = readInstanceRecord(path, &result.picture);
        return result;
    };
    QList<Read> read;
    // 63 folders are read one after another here, 64 go to the pool. blockingMapped returns the
    // results in the order of paths, so both ways give the same row order.
    if (paths.size() >= 64) {
        read = QtConcurrent::blockingMapped(paths, readOne);
    } else {
        for (const QString& path : std::as_const(paths))
            read.append(readOne(path));
    }
    for (const Read& each : read) {
        // An empty path marks a subfolder without a readable instance.json.
        if (each.pack.path.isEmpty())
            continue;
        Modpack pack = each.pack;
        pack.icon = iconFrom(each.picture);
        m_modpacks.append(std::move(pack));
    }
}

FilterModel::FilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    m_sortCaptions.insert(tr("Sort by Name"), SortByName);
    m_sortCaptions.insert(tr("Sort by Game Version"), SortByGameVersion);
}

// Looks up the caption for the active sorting, the reverse of the map's direction from caption to
// sorting.
QString FilterModel::translateCurrentSorting() const
{
    return ModPlatform::sortCaption(m_sortCaptions, m_activeSorting);
}

// invalidate() makes the proxy filter and sort all rows again.
void FilterModel::setSorting(Sorting sorting)
{
    m_activeSorting = sorting;
    invalidate();
}

void FilterModel::setSearchTerm(const QString& term)
{
    m_searchTerm = term;
    invalidate();
}

// An empty term accepts every row; otherwise the name must contain the term in any case, so "sky"
// finds "SkyFactory".
bool FilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_searchTerm.isEmpty())
        return true;
    const auto pack = sourceModel()->index(sourceRow, 0, sourceParent).data(Qt::UserRole).value<Modpack>();
    return pack.name.contains(m_searchTerm, Qt::CaseInsensitive);
}

// Both indexes belong to the source model. The result is for a descending view, so the higher game
// version comes first.
bool FilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const auto leftPack = left.data(Qt::UserRole).value<Modpack>();
    const auto rightPack = right.data(Qt::UserRole).value<Modpack>();
    switch (m_activeSorting) {
        case SortByGameVersion:
            return Version(leftPack.mcVersion) < Version(rightPack.mcVersion);
        case SortByName:
            // Inverted because the view sorts descending; strict so that equal names keep their order.
            return StringUtils::naturalCompare(leftPack.name, rightPack.name, Qt::CaseSensitive) > 0;
    }
    qWarning() << "Invalid sorting set!";
    return false;
}

}  // namespace FTBImportAPP
