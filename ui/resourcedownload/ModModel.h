#pragma once

#include <QHash>
#include <QPointer>
#include <memory>

#include "ResourceModel.h"
#include "widgets/ModFilterWidget.h"

class BaseInstance;
class ModFolderModel;

namespace ResourceDownload {

// The mod search model: the term, sorting, filter panel and the instance's loaders become the
// request arguments; results and versions the filter excludes are dropped; installed mods are known.
class ModModel : public ResourceModel {
    Q_OBJECT
public:
    ModModel(BaseInstance& instance, ResourceAPI* api, QString debugName, QString metaEntryBase);

    QString debugName() const override { return m_debug_name; }
    QString metaEntryBase() const override { return m_meta_entry_base; }
    QVariant getInstalledPackVersion(ModPlatform::IndexedPack::Ptr pack) const override;
    bool checkFilters(ModPlatform::IndexedPack::Ptr pack) override;
    bool checkVersionFilters(const ModPlatform::IndexedVersion& version) override;
    bool isPackInstalled(ModPlatform::IndexedPack::Ptr pack) const override;

    void setFilter(std::shared_ptr<ModFilterWidget::Filter> filter) { m_filter = std::move(filter); }

public Q_SLOTS:
    ResourceAPI::SearchArgs createSearchArguments() override;
    ResourceAPI::VersionSearchArgs createVersionsArguments(const QModelIndex& index) override;
    ResourceAPI::ProjectInfoArgs createInfoArguments(const QModelIndex& index) override;

private:
    std::optional<ModPlatform::ModLoaderTypes> effectiveLoaders() const;
    struct InstalledMod {
        ModPlatform::ResourceProvider provider;
        QVariant projectId;
        QVariant fileId;
    };
    // The metadata of the first installed mod of the pack's provider and id, or null.
    const InstalledMod* installedMod(const ModPlatform::IndexedPack::Ptr& pack) const;
    // The installed ids, read again from the mods model after it changed: each row asks for them.
    void refreshInstalled() const;

    BaseInstance& m_base_instance;
    std::shared_ptr<ModFilterWidget::Filter> m_filter;
    QString m_debug_name;
    QString m_meta_entry_base;
    mutable QPointer<ModFolderModel> m_installed_source;
    mutable std::unique_ptr<QObject> m_installed_watch;  // the context of the source's signals
    mutable bool m_installed_stale = true;
    mutable QHash<QString, QList<InstalledMod>> m_installed;  // by ModPlatform::idKey, in folder order
};

}  // namespace ResourceDownload
