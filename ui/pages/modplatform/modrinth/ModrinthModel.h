#pragma once

#include "pages/modplatform/PackListModel.h"

class ModrinthPage;

namespace Modrinth {

// The Modrinth modpack list: sort choices are Modrinth's sort names, and "#" followed by an id
// or slug looks that project up.
class ModpackListModel : public PackListModel {
    Q_OBJECT
public:
    explicit ModpackListModel(ModrinthPage* owner);

protected:
    const ResourceAPI& api() const override;
    QString cacheBase() const override { return QStringLiteral("ModrinthModpacks"); }
    QString logoJobName(const QString& logo) const override;
    std::optional<QString> lookupId(const QString& term) const override;
    std::optional<ResourceAPI::SortingMethod> sorting(int sortIndex) const override;
    QString ownerName() const override;

private:
    ModrinthPage* m_owner;
};

}  // namespace Modrinth
