#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include "BaseInstance.h"
#include "TrashHistoryItem.h"
#include "settings/SettingsObject.h"

class QFileSystemWatcher;

namespace FS {
struct MoveFailure;
}
class Setting;

// All instances of the data folder, one row per instance folder found in the instances
// folder, with the instance groups ("instgroups.json") and the trash history. The
// application creates it once and owns it; it owns the instance objects and shares them
// out. A rescan keeps the objects of folders it knows and keeps a running instance alive
// after its folder vanished, until its launch has ended. GUI thread only.
class InstanceList : public QAbstractListModel {
    Q_OBJECT
public:
    enum AdditionalRoles {
        InstanceGroupRole = Qt::UserRole,
        InstanceObjectRole = 0x34B1CB48,
        InstanceIdRole = 0x34B1CB49,
    };

    InstanceList(SettingsObjectPtr settings, const QString& instancesFolder, QObject* parent = nullptr);
    ~InstanceList() override;

    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

    int count() const { return static_cast<int>(m_instances.size()); }
    // Throws std::out_of_range for a row outside the list.
    BaseInstance::Ptr at(int row) const;
    BaseInstance::Ptr getInstanceById(const QString& id) const;
    QModelIndex getInstanceIndexById(const QString& id) const;
    BaseInstance::Ptr getInstanceByManagedName(const QString& managedName) const;

    // The canonical path of the instances folder.
    QString instanceDir() const { return m_instancesFolder; }

    QStringList getGroups() const;
    QString getInstanceGroup(const QString& id) const;
    void setInstanceGroup(const QString& id, const QString& name);
    // Sets many instances' groups (id, group) and saves the groups once; unknown ids are
    // skipped. The number of known ids.
    int setInstanceGroups(const QList<QPair<QString, QString>>& assignments);
    bool isGroupHidden(const QString& name) const { return m_hiddenGroups.contains(name); }

    // Both refuse a running instance (false), whatever asked before: a launch can start while
    // the user is still being asked.
    bool trashInstance(const QString& id);
    bool undoTrashInstance();
    bool deleteInstance(const QString& id);
    bool canUndoTrash() const { return !m_trashHistory.isEmpty(); }

    // Brings a staged instance folder into the instances folder under the id: moved in as
    // a new instance, or with overrideExisting moved over the existing one; either way the staged
    // folder is gone once committed. Used by InstanceStaging; false when the files could not be
    // moved, with where and why in failure. afterEachMove is called after every entry moved over an
    // existing instance.
    bool commitStagedInstance(const QString& stagingPath,
                              const QString& id,
                              const QString& group,
                              bool overrideExisting,
                              FS::MoveFailure* failure = nullptr,
                              const std::function<void()>& afterEachMove = {});
    // The file work of moving a staged folder over an existing instance's folder, for any thread;
    // stagedMovedOver then tells the list, on the GUI thread.
    static bool moveStagedOver(const QString& stagingPath,
                               const QString& destination,
                               FS::MoveFailure* failure = nullptr,
                               const std::function<void()>& afterEachMove = {});
    void stagedMovedOver(const QString& id);

    void loadList();
    void loadGroupList();
    void saveGroupList();

Q_SIGNALS:
    void dataIsInvalid();
    void instancesChanged();
    void instanceSelectRequest(QString instanceId);
    void groupsChanged(QSet<QString> groups);
    // What a change of the instances folder found of updates cut off there that need the user,
    // with the record of each at the same place (see InstanceStaging::recoverInterruptedCommits).
    void interruptedUpdatesNeedRepair(QStringList texts, QStringList records);

public Q_SLOTS:
    void on_InstFolderChanged(const Setting& setting, QVariant value);
    void on_GroupStateChanged(const QString& group, bool collapsed);

private Q_SLOTS:
    void propertiesChanged(BaseInstance* inst);
    void providerUpdated();
    void instanceDirContentsChanged(const QString& path);

private:
    QStringList discoverInstances();
    BaseInstance::Ptr loadInstance(const QString& id);
    // Takes the rows first..last out of the list; running instances are kept alive.
    void dropRows(int first, int last);
    void release(BaseInstance::Ptr instance);
    int rowOf(const BaseInstance* instance) const;
    // The group bookkeeping shared by trash and delete: drops the id's entry and saves.
    void removeGroupAssignment(const QString& id);
    // Puts the instance in the group without saving; whether anything changed.
    bool assignGroup(int row, const QString& name);
    void leaveGroup(const QString& group);
    void joinGroup(const QString& group);
    void watchInstancesFolder(bool watch);
    void rescanSoon();

    QList<BaseInstance::Ptr> m_instances;
    QMap<QString, int> m_groupMemberCounts;
    SettingsObjectPtr m_globalSettings;
    QString m_instancesFolder;
    QFileSystemWatcher* m_folderWatcher = nullptr;
    QSet<QString> m_hiddenGroups;
    QMap<QString, QString> m_groupOfInstance;
    QSet<QString> m_knownIds;
    bool m_groupsLoaded = false;
    bool m_discoveryDone = false;
    // The groups file exists but could not be read: saving would replace the user's groups.
    bool m_groupsFileUnreadable = false;
    QList<TrashHistoryItem> m_trashHistory;
    // Instances whose rows are gone while a launch of theirs still runs.
    QList<BaseInstance::Ptr> m_runningRetired;
};
