#pragma once

#include <QHash>
#include <QSet>

#include "content/Mod.h"
#include "content/ResourceFolderModel.h"
#include "profiles/ProfileModList.h"

// The folder model of an instance's mods, core-mods and nil-mods folders: every row a Mod read
// by a mod parse task, fourteen columns of the mod's own data, and a dependency graph between
// the loaded mods that enabling, disabling and deleting consult. Owned by the game instance.
class ModFolderModel : public ResourceFolderModel, public ProfileModList {
    Q_OBJECT
public:
    enum Columns {
        ActiveColumn = 0,
        ImageColumn,
        NameColumn,
        VersionColumn,
        DateColumn,
        ProviderColumn,
        SizeColumn,
        SideColumn,
        LoadersColumn,
        McVersionsColumn,
        ReleaseTypeColumn,
        RequiresColumn,
        RequiredByColumn,
        FileNameColumn,
        NUM_COLUMNS
    };

    ModFolderModel(const QDir& dir, BaseInstance* instance, bool is_indexed, bool create_dir, QObject* parent = nullptr);
    ~ModFolderModel() override;

    QString id() const override { return QStringLiteral("mods"); }

    bool deleteResources(const QModelIndexList& indexes) override;
    // Offers to switch the mods the selection requires (enabling) or that require it
    // (disabling) as well.
    bool setResourceEnabled(const QModelIndexList& indexes, EnableAction action) override;

    QList<Mod*> selectedMods(const QModelIndexList& indexes);
    QList<Mod*> allMods() const;
    // The rows (column 0) of the enabled mods that require one of these mods, directly or
    // through other mods (disabled ones pass the relation on); the mods themselves never count.
    QModelIndexList enabledDependents(const QList<Mod*>& mods);

    // As the launch and mod profiles see the folder.
    QList<ProfileMod> profileMods() const override;
    bool toggleModsEnabled(const QList<int>& rows) override;
    void rescan() override { update(); }
    bool hasRunningParseTasks() const override { return hasPendingParseTasks(); }
    QMetaObject::Connection connectUpdateFinished(std::function<void()> handler) override;
    QMetaObject::Connection connectParseFinished(std::function<void()> handler) override;

protected:
    Resource* createResource(const QFileInfo& file) override;
    ParseJob createParseJob(const Resource& resource) override;
    QVariant cellData(const Resource& resource, int column, int role) const override;
    QVariant cellImage(const Resource& resource, QSize size) const override;

protected Q_SLOTS:
    void onParseFinished();

private:
    // Takes mods that are no longer rows out of the graph.
    void pruneGraph();
    void updateCounts(Mod* mod, int firstColumn, int lastColumn);
    QModelIndexList indexesOf(const QSet<QString>& ids) const;

    QHash<QString, QSet<Mod*>> requiredByIndex;
    QHash<QString, QSet<Mod*>> requiresIndex;
};
