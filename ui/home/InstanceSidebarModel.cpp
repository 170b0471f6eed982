#include "InstanceSidebarModel.h"

#include <QIcon>
#include <QLocale>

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
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    setDynamicSortFilter(true);
}

QVariant InstanceSidebarModel::data(const QModelIndex& index, int role) const
{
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
    invalidateFilter();
}

bool InstanceSidebarModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_filterText.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!index.isValid())
        return true;
    if (index.data(Qt::DisplayRole).toString().contains(m_filterText, Qt::CaseInsensitive))
        return true;
    return index.data(InstanceList::InstanceGroupRole).toString().contains(m_filterText, Qt::CaseInsensitive);
}

bool InstanceSidebarModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const auto* a = static_cast<const BaseInstance*>(left.internalPointer());
    const auto* b = static_cast<const BaseInstance*>(right.internalPointer());
    if (!a || !b)
        return false;
    const bool pinnedA = a->isPinned();
    if (pinnedA != b->isPinned())
        return pinnedA;
    const qint64 launchA = a->lastLaunch();
    const qint64 launchB = b->lastLaunch();
    if (launchA == launchB)
        return m_collator.compare(a->name(), b->name()) < 0;
    return launchA > launchB;
}
