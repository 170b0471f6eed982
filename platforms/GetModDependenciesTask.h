#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

#include "SequentialTask.h"
#include "Version.h"
#include "content/modplatform/PackwizMod.h"
#include "flame/FlameAPI.h"
#include "modplatform/ModIndex.h"
#include "modrinth/ModrinthAPI.h"

class BaseInstance;
class ModFolderModel;

// File names equal once lower-cased, with "-", "+", "." and "_" (and, when asked, digits) read as
// spaces and runs of spaces as one: "Sodium-Fabric_0.5.jar" and "sodium fabric 0 5 jar" are equal.
struct LaxCompare {
    bool operator()(const QString& first, const QString& second, bool digits = false) const;
};
inline constexpr LaxCompare laxCompare{};

// Finds the required dependencies of chosen mod versions on the platform of the version that needs
// them, and theirs in turn down to twenty levels. Leaves out what is chosen, installed or already
// found, and swaps Fabric-only and Quilt-only libraries for their twin where the instance's loaders
// want it. Looks one dependency up at a time. The owner reads the results once it succeeded.
class GetModDependenciesTask : public SequentialTask {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<GetModDependenciesTask>;

    struct PackDependency {
        ModPlatform::Dependency dependency;  // what asked for this entry; empty for a chosen one
        ModPlatform::IndexedPack::Ptr pack;
        ModPlatform::IndexedVersion version;
        PackDependency() = default;
        PackDependency(ModPlatform::IndexedPack::Ptr p, const ModPlatform::IndexedVersion& v) : pack(std::move(p)), version(v) {}
    };

    struct PackDependencyExtraInfo {
        bool maybeInstalled = false;
        QStringList requiredBy;
    };

    GetModDependenciesTask(BaseInstance* instance, ModFolderModel* folder, QList<std::shared_ptr<PackDependency>> selected);

    auto getDependencies() const { return m_pack_dependencies; }
    QHash<QString, PackDependencyExtraInfo> getExtraInfo();

protected Q_SLOTS:
    Task::Ptr prepareDependencyTask(const ModPlatform::Dependency&, ModPlatform::ResourceProvider, int);
    QList<ModPlatform::Dependency> getDependenciesForVersion(const ModPlatform::IndexedVersion&,
                                                             ModPlatform::ResourceProvider providerName);
    void prepare();
    Task::Ptr getProjectInfoTask(std::shared_ptr<PackDependency> pDep);
    ModPlatform::Dependency getOverride(const ModPlatform::Dependency&, ModPlatform::ResourceProvider providerName);
    void removePack(const QVariant& addonId);
    bool isLocalyInstalled(std::shared_ptr<PackDependency> pDep);
    bool maybeInstalled(std::shared_ptr<PackDependency> pDep);

private:
    // The version request's answer for one entry.
    void onVersionFound(ModPlatform::Dependency dependency,
                        ModPlatform::ResourceProvider providerName,
                        std::shared_ptr<PackDependency> pDep,
                        int level,
                        ModPlatform::IndexedVersion version);
    // Takes out the one entry, also while its project id is still unknown.
    void removeEntry(const std::shared_ptr<PackDependency>& pDep);
    const ResourceAPI& api(ModPlatform::ResourceProvider provider) const;

    QList<std::shared_ptr<PackDependency>> m_selected;
    QList<std::shared_ptr<PackDependency>> m_pack_dependencies;
    QList<std::shared_ptr<Packwiz::V1::Mod>> m_mods;
    QStringList m_mods_file_names;

    Version m_version;
    ModPlatform::ModLoaderTypes m_loaderType;
    bool m_knowsGame = false;  // the instance has a game version to look dependencies up for

    ModrinthAPI modrinthApi;
    FlameAPI flameApi;
};
