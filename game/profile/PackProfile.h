#pragma once

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

#include "Component.h"
#include "LaunchProfile.h"
#include "ModPlatformTypes.h"
#include "Mode.h"
#include "QObjectPtr.h"

class ComponentUpdateTask;
class PackProfileHost;

// The ordered component list of one instance, as a two-column list model for the component
// editor (name, version with an enable check box). It owns the order and the uid index, reads and
// saves "zvt-pack.json" (a save 5 s after the last change), starts the resolution of the list and
// caches the merged launch profile. Made and owned by its instance; GUI thread only.
class PackProfile : public QAbstractListModel {
    Q_OBJECT
    friend class ComponentUpdateTask;

public:
    enum MoveDirection { MoveUp = 0, MoveDown = 1 };

    struct Result {
        bool success = false;
        QString error;  // translated; empty on success

        static Result Success() { return {true, QString()}; }
        static Result Error(const QString& error) { return {false, error}; }
    };

    explicit PackProfile(PackProfileHost* instance);
    ~PackProfile() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    PackProfileHost* getInstance() const { return m_instance; }

    ComponentPtr getComponent(const QString& uid) const;
    ComponentPtr getComponent(int index) const;
    // The cached version of the component, or empty when the list has none with the uid.
    QString getComponentVersion(const QString& uid) const;
    shared_qobject_ptr<ComponentUpdateTask> currentUpdateTask() const { return m_updateTask; }
    bool isLoaded() const { return m_loaded; }

    std::optional<ModPlatform::ModLoaderTypes> getModLoaders() const;
    std::optional<ModPlatform::ModLoaderTypes> getSupportedModLoaders() const;
    QList<ModPlatform::ModLoaderType> getModLoadersList() const;

    void appendComponent(ComponentPtr component);
    void insertComponent(size_t index, ComponentPtr component);
    bool remove(int index);
    // False when the list has no component with the uid, or when removing it failed.
    bool remove(const QString& uid);
    void move(int index, MoveDirection direction);
    bool setComponentVersion(const QString& uid, const QString& version, bool important = false);

    void resolve(Net::Mode netmode);
    Result reload(Net::Mode netmode);
    void invalidateLaunchProfile();
    // Marks a new, empty list as read and changed: it accepts changes and its next save writes it
    // whole, without ever reading a file.
    void markAsNew();

    // Installs each jar as a jar-mod component; stops at the first that fails and says why.
    Result installJarMods(const QStringList& selectedFiles);

    // The instance root's "patches" folder joined with "%1.json".
    QString patchesPattern() const;
    // The patch file of a uid; empty for a text that is no valid uid.
    QString patchFilePath(const QString& uid) const;

    void scheduleSave();
    // Writes a pending change at once; true when nothing is left unwritten.
    bool saveNow();

    std::shared_ptr<LaunchProfile> getProfile() const;

Q_SIGNALS:
    void minecraftChanged();
    // A resolution ended, well or not: the merged profile, and with it the instance's traits, is
    // made afresh from now on. What was decided from the traits before is decided again here.
    void resolutionEnded();

public Q_SLOTS:
    bool save_internal();
    void updateSucceeded();
    void updateFailed(const QString& error);
    void componentDataChanged();
    void disableInteraction(bool disabled);

private:
    // At the end of a resolution: every component still without version data says why.
    void explainUnloaded(const QString& error);
    // The rows' problem marks depend on whether a resolution runs.
    void problemMarksChanged();
    static QJsonObject componentToJson(const ComponentPtr& component);
    static ComponentPtr componentFromJson(PackProfile* parent, const QJsonObject& obj);
    QString componentsFilePath() const;
    // Reads the list file into components; on failure the error text says why.
    bool readComponentsFile(QList<ComponentPtr>& components, QString& error);
    int findRow(const Component* component) const;
    // Drops the running resolution without letting its end reach this list.
    void releaseUpdateTask();

    PackProfileHost* m_instance;
    mutable std::shared_ptr<LaunchProfile> m_launchProfile;
    QList<ComponentPtr> m_components;
    QMap<QString, ComponentPtr> m_componentIndex;
    bool m_dirty = false;
    QTimer m_saveTimer;
    shared_qobject_ptr<ComponentUpdateTask> m_updateTask;
    bool m_loaded = false;
    bool m_interactionDisabled = false;
};
