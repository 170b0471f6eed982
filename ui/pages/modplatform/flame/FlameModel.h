#pragma once

#include "pages/modplatform/PackListModel.h"

namespace Flame {

// The CurseForge modpack list: sort choices are CurseForge's sort fields (index + 1), and
// "#" followed by digits looks that project up.
class ListModel : public PackListModel {
    Q_OBJECT
public:
    explicit ListModel(QObject* parent = nullptr);

protected:
    const ResourceAPI& api() const override;
    QString cacheBase() const override { return QStringLiteral("FlamePacks"); }
    QString logoJobName(const QString& logo) const override;
    std::optional<QString> lookupId(const QString& term) const override;
    std::optional<ResourceAPI::SortingMethod> sorting(int sortIndex) const override;
    QString ownerName() const override { return QStringLiteral("CurseForge"); }
};

}  // namespace Flame
