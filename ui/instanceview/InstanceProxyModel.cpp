#include "InstanceProxyModel.h"

#include <QIcon>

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

bool InstanceProxyModel::filterAcceptsRow(int, const QModelIndex&) const
{
    return true;
}

bool InstanceProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QString leftGroup = left.data(InstanceList::InstanceGroupRole).toString();
    const QString rightGroup = right.data(InstanceList::InstanceGroupRole).toString();
    if (leftGroup == rightGroup)
        return subSortLessThan(left, right);
    const int compared = m_groupSort.compare(leftGroup, rightGroup);
    if (compared == 0)
        return subSortLessThan(left, right);
    return compared < 0;
}

bool InstanceProxyModel::subSortLessThan(const QModelIndex& left, const QModelIndex& right) const
{
    auto* services = Tarvel::services();
    const QString mode =
        services && services->settings() ? services->settings()->get(QStringLiteral("InstSortMode")).toString() : QString();
    // The instances are looked up only for the modes that read them: a sort by name is most of
    // the sorts, and each look-up is a round through the model's data.
    const bool byLastLaunch = mode == QLatin1String("LastLaunch");
    if (byLastLaunch || mode == QLatin1String("Playtime")) {
        BaseInstance* leftInstance = instanceAt(left);
        BaseInstance* rightInstance = instanceAt(right);
        if (leftInstance && rightInstance) {
            if (byLastLaunch)
                return leftInstance->lastLaunch() > rightInstance->lastLaunch();
            if (leftInstance->totalTimePlayed() != rightInstance->totalTimePlayed())
                return leftInstance->totalTimePlayed() > rightInstance->totalTimePlayed();
        }
    }
    return m_naturalSort.compare(left.data(Qt::DisplayRole).toString(), right.data(Qt::DisplayRole).toString()) < 0;
}
