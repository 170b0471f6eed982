/*
 * Orders instances by group, then by last launch, play time or name, and turns the source's icon
 * keys into icons. A sort runs through lessThan, which takes group, name and instance of each row
 * from m_keys, filled on demand by keysOf. The watch set in setSourceModel forgets those keys when
 * the source changes; without it a sort would compare old names or use old instance pointers.
 */
#include "InstanceProxyModel.h"

#include <QIcon>
#include <algorithm>

#include "ApplicationServices.h"
#include "BaseInstance.h"
#include "InstanceList.h"
#include "ShellServices.h"
#include "settings/SettingsObject.h"

namespace {
BaseInstance* instanceAt(const QModelIndex& index)
{
    return static_cast<BaseInstance*>(index.data(InstanceList::InstanceObjectRole).value<void*>());
}
}  // namespace

// Both collators follow the program's locale (the system's unless the language was switched).
InstanceProxyModel::InstanceProxyModel(QObject* parent) : QSortFilterProxyModel(parent), m_naturalSort(QLocale()), m_groupSort(QLocale())
{
    // Digits compare by value, so "Pack 2" comes before "Pack 10". The group collator doesn't get
    // this setting.
    m_naturalSort.setNumericMode(true);
    m_naturalSort.setCaseSensitivity(Qt::CaseInsensitive);
}

QVariant InstanceProxyModel::data(const QModelIndex& index, int role) const
{
    const QVariant data = QSortFilterProxyModel::data(index, role);
    if (role != Qt::DecorationRole)
        return data;
    auto* shell = Tarvel::shellServices();
    return shell ? QVariant(shell->instanceIcon(data.toString())) : QVariant(QIcon());
}

void InstanceProxyModel::setSourceModel(QAbstractItemModel* model)
{
    forgetKeys();
    // Set before the base class connects to the model: Qt runs slots in the order of connection,
    // and the keys must be forgotten before the base class sorts again on the same change.
    m_sourceWatch.watch(
        model, this, [this] { forgetKeys(); },
        [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) { forgetKeys(topLeft, bottomRight); });
    QSortFilterProxyModel::setSourceModel(model);
}

void InstanceProxyModel::forgetKeys(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (topLeft.parent().isValid())
        return;
    // Rows past the end of the table have no keys yet: with 3 entries, a change of rows 2 to 5
    // marks only row 2. An empty table gives -1 and the loop doesn't run.
    const int last = std::min(bottomRight.row(), int(m_keys.size()) - 1);
    for (int row = std::max(topLeft.row(), 0); row <= last; ++row)
        m_keys[size_t(row)].valid = false;
}

const InstanceProxyModel::SortKeys* InstanceProxyModel::keysOf(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.parent().isValid() || sourceIndex.column() != sortColumn() || sortRole() != Qt::DisplayRole)
        return nullptr;
    const int row = sourceIndex.row();
    if (size_t(row) >= m_keys.size()) {
        const int rows = sourceModel() ? sourceModel()->rowCount() : 0;
        if (row >= rows)
            return nullptr;
        // Sized for all rows at once. lessThan holds the pointer from its first call while making
        // the second, and growing the table row by row would leave that pointer dangling.
        m_keys.resize(size_t(rows));
    }
    SortKeys& keys = m_keys[size_t(row)];
    if (!keys.valid) {
        keys.group = sourceIndex.data(InstanceList::InstanceGroupRole).toString();
        keys.name = sourceIndex.data(Qt::DisplayRole).toString();
        keys.instance = instanceAt(sourceIndex);
        keys.valid = true;
    }
    return &keys;
}

bool InstanceProxyModel::filterAcceptsRow(int, const QModelIndex&) const
{
    // Every row passes, so a filter text set on the base class has no effect.
    return true;
}

bool InstanceProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const SortKeys* leftKeys = keysOf(left);
    const SortKeys* rightKeys = leftKeys ? keysOf(right) : nullptr;
    SortKeys leftRead;
    SortKeys rightRead;
    // When either side has no cached keys, as with another sort column or role, both are read
    // straight from the model.
    if (!leftKeys || !rightKeys) {
        leftRead = {true, left.data(InstanceList::InstanceGroupRole).toString(), left.data(Qt::DisplayRole).toString(), nullptr};
        rightRead = {true, right.data(InstanceList::InstanceGroupRole).toString(), right.data(Qt::DisplayRole).toString(), nullptr};
        leftRead.instance = instanceAt(left);
        rightRead.instance = instanceAt(right);
        leftKeys = &leftRead;
        rightKeys = &rightRead;
    }
    if (leftKeys->group != rightKeys->group) {
        const int compared = m_groupSort.compare(leftKeys->group, rightKeys->group);
        // Group names that differ as text but collate as equal are treated as one group.
        if (compared != 0)
            return compared < 0;
    }
    auto* services = Tarvel::services();
    const QString mode =
        services && services->settings() ? services->settings()->get(QStringLiteral("InstSortMode")).toString() : QString();
    const bool byLastLaunch = mode == QLatin1String("LastLaunch");
    if (byLastLaunch || mode == QLatin1String("Playtime")) {
        const BaseInstance* leftInstance = leftKeys->instance;
        const BaseInstance* rightInstance = rightKeys->instance;
        if (leftInstance && rightInstance) {
            // The later launch comes first. Equal times end the comparison here, while equal play
            // times below go on to the name.
            if (byLastLaunch)
                return leftInstance->lastLaunch() > rightInstance->lastLaunch();
            if (leftInstance->totalTimePlayed() != rightInstance->totalTimePlayed())
                return leftInstance->totalTimePlayed() > rightInstance->totalTimePlayed();
        }
    }
    return m_naturalSort.compare(leftKeys->name, rightKeys->name) < 0;
}
