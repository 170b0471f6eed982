#pragma once

#include <QList>

#include "ResourceModel.h"
#include "Version.h"

class BaseInstance;
namespace Meta {
class VersionList;
}

namespace ResourceDownload {

// The search models of the pack kinds: each builds the three requests with its kind's type.
class ResourcePackResourceModel : public ResourceModel {
    Q_OBJECT
public:
    ResourcePackResourceModel(BaseInstance& instance, ResourceAPI* api, QString debugName, QString metaEntryBase);

    QString debugName() const override { return m_debug_name; }
    QString metaEntryBase() const override { return m_meta_entry_base; }

public Q_SLOTS:
    ResourceAPI::SearchArgs createSearchArguments() override;
    ResourceAPI::VersionSearchArgs createVersionsArguments(const QModelIndex& index) override;
    ResourceAPI::ProjectInfoArgs createInfoArguments(const QModelIndex& index) override;

protected:
    BaseInstance& m_base_instance;
    QString m_debug_name;
    QString m_meta_entry_base;
};

// Texture packs are searched as resource packs of the game versions up to "1.6"; that list is built
// once from the game's version list and shared by every texture-pack model of the run.
class TexturePackResourceModel : public ResourcePackResourceModel {
    Q_OBJECT
public:
    TexturePackResourceModel(BaseInstance& instance, ResourceAPI* api, QString debugName, QString metaEntryBase);

    static const QList<Version>& availableVersions() { return s_availableVersions; }
    // Forgets the shared list (tests start each case from an empty one).
    static void resetAvailableVersions() { s_availableVersions.clear(); }
    // How long the first search waits for the game's version list.
    static int s_versionListWaitMs;

public Q_SLOTS:
    ResourceAPI::SearchArgs createSearchArguments() override;
    ResourceAPI::VersionSearchArgs createVersionsArguments(const QModelIndex& index) override;

protected:
    // Waits, without a nested event loop, for the version list to load or 4 s to pass.
    void prepareSearch(std::function<void()> then) override;
    bool versionListLoaded() const;

    std::shared_ptr<Meta::VersionList> m_version_list;
    Task::Ptr m_version_list_task;
    static QList<Version> s_availableVersions;
};

// CurseForge takes one game version: the instance's own; its file lists come whole.
class FlameTexturePackModel : public TexturePackResourceModel {
    Q_OBJECT
public:
    using TexturePackResourceModel::TexturePackResourceModel;

    QString debugName() const override { return QStringLiteral("Flame (Model)"); }
    QString metaEntryBase() const override { return QStringLiteral("FlameMods"); }
    bool optedOut(const ModPlatform::IndexedVersion& version) const override { return version.downloadUrl.isEmpty(); }

public Q_SLOTS:
    ResourceAPI::SearchArgs createSearchArguments() override;
    ResourceAPI::VersionSearchArgs createVersionsArguments(const QModelIndex& index) override;
};

class ShaderPackResourceModel : public ResourceModel {
    Q_OBJECT
public:
    ShaderPackResourceModel(BaseInstance& instance, ResourceAPI* api, QString debugName, QString metaEntryBase);

    QString debugName() const override { return m_debug_name; }
    QString metaEntryBase() const override { return m_meta_entry_base; }

public Q_SLOTS:
    ResourceAPI::SearchArgs createSearchArguments() override;
    ResourceAPI::VersionSearchArgs createVersionsArguments(const QModelIndex& index) override;
    ResourceAPI::ProjectInfoArgs createInfoArguments(const QModelIndex& index) override;

private:
    BaseInstance& m_base_instance;
    QString m_debug_name;
    QString m_meta_entry_base;
};

class DataPackResourceModel : public ResourceModel {
    Q_OBJECT
public:
    DataPackResourceModel(BaseInstance& instance, ResourceAPI* api, QString debugName, QString metaEntryBase);

    QString debugName() const override { return m_debug_name; }
    QString metaEntryBase() const override { return m_meta_entry_base; }

public Q_SLOTS:
    ResourceAPI::SearchArgs createSearchArguments() override;
    ResourceAPI::VersionSearchArgs createVersionsArguments(const QModelIndex& index) override;
    ResourceAPI::ProjectInfoArgs createInfoArguments(const QModelIndex& index) override;

private:
    BaseInstance& m_base_instance;
    QString m_debug_name;
    QString m_meta_entry_base;
};

}  // namespace ResourceDownload
