/*
 * Sits between the instance list and the sidebar view, deciding which rows show, in what order,
 * and with which icon. Sorting and name matching both read an instance through sortKey, which
 * fills a cache on first use; the source's change signals and each explicit sort empty it again.
 * The cache is keyed by the BaseInstance pointer in a source index's internal pointer, so the
 * source model has to store one there. The filter works on source rows too, which is why the kept
 * row is held as a source index.
 */
#include "InstanceSidebarModel.h"

#include <QIcon>
#include <QLocale>
#include <utility>

#include "BaseInstance.h"
#include "InstanceList.h"
#include "ShellServices.h"

namespace {
// The C locale's collation is a plain code-point comparison without numeric runs, so "Pack 10"
// would come before "pack 2"; such systems get the neutral English collation instead.
QLocale collationLocale()
{
    const QLocale system = QLocale::system();
    return system.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : system;
}
}  // namespace

InstanceSidebarModel::InstanceSidebarModel(QObject* parent) : QSortFilterProxyModel(parent), m_collator(collationLocale())
{
    // Numeric mode compares runs of digits as numbers, which puts "pack 2" before "Pack 10". Both
    // options must be set before the first sortKey call, because stored collation keys carry the
    // options they were made with.
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Rows move by themselves after a source change only once sort() has chosen a column.
    setDynamicSortFilter(true);
}

QVariant InstanceSidebarModel::data(const QModelIndex& index, int role) const
{
    // For the decoration role the source delivers an icon key as text. Without shell services the
    // view gets an empty icon, not that text.
    const QVariant value = QSortFilterProxyModel::data(index, role);
    if (role != Qt::DecorationRole)
        return value;
    Tarvel::ShellServices* shell = Tarvel::shellServices();
    return shell ? QVariant(shell->instanceIcon(value.toString())) : QVariant(QIcon());
}

void InstanceSidebarModel::setFilterText(const QString& text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    // The kept row is judged by the new text like any other; the view picks another current row
    // (and so another kept one) when it goes.
    const QPersistentModelIndex kept = std::exchange(m_kept, QPersistentModelIndex());
    // m_kept is empty during this call; otherwise filterAcceptsRow would let the old kept row
    // through whatever the new text says.
    invalidateFilter();
    // A row that was filtered out maps to an invalid index. In that case m_kept stays as it is
    // now, including anything keepShown stored while the filter ran.
    if (kept.isValid() && mapFromSource(kept).isValid())
        m_kept = kept;
}

void InstanceSidebarModel::keepShown(const QModelIndex& index)
{
    // The persistent source index follows its row through moves and can be compared directly in
    // filterAcceptsRow. An index of another model counts as none, since mapToSource takes only
    // this proxy's own.
    m_kept = index.isValid() && index.model() == this ? QPersistentModelIndex(mapToSource(index)) : QPersistentModelIndex();
}

bool InstanceSidebarModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_filterText.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!index.isValid() || m_kept == index)
        return true;
    const auto* instance = static_cast<const BaseInstance*>(index.internalPointer());
    const QString name = instance ? sortKey(instance).name : index.data(Qt::DisplayRole).toString();
    if (name.contains(m_filterText, Qt::CaseInsensitive))
        return true;
    return index.data(InstanceList::InstanceGroupRole).toString().contains(m_filterText, Qt::CaseInsensitive);
}

void InstanceSidebarModel::setSourceModel(QAbstractItemModel* source)
{
    // Disconnecting by handle leaves the base class's own connections to the old source alone.
    for (const QMetaObject::Connection& connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    m_sortKeys.clear();
    // Connected before the base class connects its own handlers, so a changed row is re-sorted
    // by its new key.
    if (source) {
        // The keys are raw pointers: if a removed instance's address were used again, the new
        // instance would find the old one's values. The whole cache is therefore dropped before
        // rows go.
        const auto dropAll = [this] { m_sortKeys.clear(); };
        m_sourceConnections = {
            connect(source, &QAbstractItemModel::dataChanged, this, &InstanceSidebarModel::dropSortKeys),
            connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, dropAll),
            connect(source, &QAbstractItemModel::modelAboutToBeReset, this, dropAll),
            connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, dropAll),
        };
    }
    QSortFilterProxyModel::setSourceModel(source);
}

void InstanceSidebarModel::sort(int column, Qt::SortOrder order)
{
    // An explicit sort also picks up values that changed without a dataChanged signal.
    m_sortKeys.clear();
    QSortFilterProxyModel::sort(column, order);
}

void InstanceSidebarModel::dropSortKeys(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    // The range includes both ends, so a change from row 2 to row 4 erases three keys. Erasing one
    // that was never cached does nothing.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        m_sortKeys.erase(static_cast<const BaseInstance*>(sourceModel()->index(row, 0, topLeft.parent()).internalPointer()));
}

const InstanceSidebarModel::SortKey& InstanceSidebarModel::sortKey(const BaseInstance* instance) const
{
    auto found = m_sortKeys.find(instance);
    if (found == m_sortKeys.end()) {
        const QString name = instance->name();
        found = m_sortKeys.emplace(instance, SortKey{instance->isPinned(), instance->lastLaunch(), name, m_collator.sortKey(name)}).first;
    }
    return found->second;
}

bool InstanceSidebarModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const auto* a = static_cast<const BaseInstance*>(left.internalPointer());
    const auto* b = static_cast<const BaseInstance*>(right.internalPointer());
    // Answering false in both directions makes the two rows equal.
    if (!a || !b)
        return false;
    const SortKey& keyA = sortKey(a);
    const SortKey& keyB = sortKey(b);
    // True puts the left row first: a pinned instance with launch time 0 still precedes an
    // unpinned one launched today.
    if (keyA.pinned != keyB.pinned)
        return keyA.pinned;
    // Names decide only between equal times, as with two instances that both have 0. Otherwise the
    // larger time wins, so 2000 comes before 1000.
    if (keyA.lastLaunch == keyB.lastLaunch)
        return keyA.collation.compare(keyB.collation) < 0;
    return keyA.lastLaunch > keyB.lastLaunch;
}
