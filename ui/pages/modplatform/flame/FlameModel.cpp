/*
 * Adapts the shared pack list to CurseForge by supplying its API, project lookup and sort fields.
 */
#include "FlameModel.h"

#include <QRegularExpression>

#include "flame/FlameAPI.h"

namespace Flame {

ListModel::ListModel(QObject* parent) : PackListModel(parent)
{
}

const ResourceAPI& ListModel::api() const
{
    static const FlameAPI shared;
    return shared;
}

QString ListModel::logoJobName(const QString& logo) const
{
    return QStringLiteral("Flame Icon Download %1").arg(logo);
}

// Returns the digits alone: #1234 gives 1234, while #12a stays an ordinary search.
std::optional<QString> ListModel::lookupId(const QString& term) const
{
    static const QRegularExpression projectId(QStringLiteral("^#[0-9]+$"));
    if (!projectId.match(term).hasMatch())
        return std::nullopt;
    return term.mid(1);
}

std::optional<ResourceAPI::SortingMethod> ListModel::sorting(int sortIndex) const
{
    // A negative index means no choice; index 0 becomes sort field 1.
    if (sortIndex < 0)
        return std::nullopt;
    return ResourceAPI::SortingMethod{sortIndex + 1, QString(), QString()};
}

}  // namespace Flame
