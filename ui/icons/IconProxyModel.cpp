/*
 * Decides row by row which icons the picker shows. The base class's text filter runs first; then
 * the row's key is looked up in the IconList, and the entry's kind and display name settle its
 * category. A change of category filters all rows again.
 */
#include "icons/IconProxyModel.h"

#include <algorithm>

#include "icons/IconList.h"

namespace {

const QStringList modpackPrefixes{QStringLiteral("curseforge_"), QStringLiteral("modrinth_"), QStringLiteral("ftb_"),
                                  QStringLiteral("technic_"), QStringLiteral("atl_")};

}  // namespace

IconProxyModel::IconProxyModel(QObject* parent) : QSortFilterProxyModel(parent)
{
}

IconProxyModel::~IconProxyModel() = default;

void IconProxyModel::setIconCategory(IconCategory category)
{
    if (category == m_category)
        return;
    m_category = category;
    invalidateFilter();
}

bool IconProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const bool accepted = QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    if (!accepted || m_category == IconCategory::All)
        return accepted;
    // The cast gives null for any other source model, and then every category but All comes out
    // empty.
    const auto* icons = qobject_cast<const IconList*>(sourceModel());
    if (!icons)
        return false;
    const QString key = sourceModel()->data(sourceModel()->index(sourceRow, 0, sourceParent), Qt::UserRole).toString();
    const ZVTIcon* icon = icons->findIcon(key);
    if (!icon)
        return false;

    const bool builtIn = icon->currentKind() == IconKind::Builtin;
    const QString name = icon->displayName();
    bool legacy = false;
    bool platform = false;
    if (builtIn) {
        legacy = name.endsWith(QLatin1String("_legacy"), Qt::CaseInsensitive);
    } else {
        // Case is ignored: a user icon named "FTB_sky" belongs to Modpacks and so not to Custom.
        // Built-in icons never get here, so one with such a name stays Modern or Legacy.
        platform = std::any_of(modpackPrefixes.cbegin(), modpackPrefixes.cend(),
                               [&name](const QString& prefix) { return name.startsWith(prefix, Qt::CaseInsensitive); });
    }
    switch (m_category) {
        case IconCategory::Modern:
            return builtIn && !legacy;
        case IconCategory::Legacy:
            return builtIn && legacy;
        case IconCategory::Modpacks:
            return platform;
        case IconCategory::Custom:
            return !builtIn && !platform;
        case IconCategory::All:
            break;
    }
    return true;
}
