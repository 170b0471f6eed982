/*
 * Supplies the Modrinth answers that the base pack list asks for through virtual functions: the
 * API, the meaning of a search term and the name behind a sort index.
 */
#include "ModrinthModel.h"

#include <QObject>

#include "ModrinthPage.h"
#include "modrinth/ModrinthAPI.h"

namespace Modrinth {

ModpackListModel::ModpackListModel(ModrinthPage* owner) : PackListModel(owner), m_owner(owner)
{
}

const ResourceAPI& ModpackListModel::api() const
{
    static const ModrinthAPI shared;
    return shared;
}

QString ModpackListModel::logoJobName(const QString& logo) const
{
    return QStringLiteral("%1 Icon Download %2").arg(QStringLiteral("Modrinth"), logo);
}

std::optional<QString> ModpackListModel::lookupId(const QString& term) const
{
    // "#abc" gives "abc"; a lone "#" has no id behind it and gives no lookup.
    if (!term.startsWith(QLatin1Char('#')) || term.size() < 2)
        return std::nullopt;
    return term.mid(1);
}

std::optional<ResourceAPI::SortingMethod> ModpackListModel::sorting(int sortIndex) const
{
    // The order must match the sort labels ModrinthPage passes to setUp: index 1 is "Sort by Total
    // Downloads" there and "downloads" here.
    static const QStringList names = {QStringLiteral("relevance"), QStringLiteral("downloads"), QStringLiteral("follows"),
                                      QStringLiteral("newest"), QStringLiteral("updated")};
    if (sortIndex < 0 || sortIndex >= names.size())
        return std::nullopt;
    return ResourceAPI::SortingMethod{0, names.at(sortIndex), QString()};
}

QString ModpackListModel::ownerName() const
{
    return m_owner ? m_owner->displayName() : QStringLiteral("Modrinth");
}

}  // namespace Modrinth
