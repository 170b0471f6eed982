#pragma once

#include <QList>
#include <QMap>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

#include "BaseInstance.h"
#include "LaunchMenu.h"
#include "MinecraftTarget.h"
#include "QObjectPtr.h"
#include "java/JavaVersion.h"
#include "profile/PackProfileHost.h"
#include "profiles/ProfileInstance.h"

class DataPackFolderModel;
class LaunchProfile;
class Mod;
class ModFolderModel;
class PackProfile;
class ResourcePackFolderModel;
class ShaderPackFolderModel;
class TexturePackFolderModel;
class WorldList;

// The game instance: an instance folder whose game is Minecraft. It adds the game's keys to
// "instance.cfg" (most of them following the global settings unless the instance overrides
// them), knows the game's folders, owns the component list for its whole life and builds its
// content models on first use. From the launch profile it answers the questions of a launch:
// class path, arguments, environment, and the launch task with all its steps. The instance list
// owns it; the models it hands out are shared, so a page keeps the model it shows alive even when
// the instance drops it. GUI thread only.
class MinecraftInstance : public BaseInstance, public PackProfileHost, public ProfileInstance {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<MinecraftInstance>;

    MinecraftInstance(SettingsObjectPtr globalSettings, SettingsObjectPtr settings, const QString& rootDir);
    ~MinecraftInstance() override;

    void saveNow() override;
    QString gameRoot() const override;
    QString modsRoot() const override;
    QStringList extraArguments() override;
    QSet<QString> traits() const override;
    void loadSpecificSettings() override;
    QList<Task::Ptr> createUpdateTask() override;
    shared_qobject_ptr<LaunchTask> createLaunchTask(AuthSessionPtr session, MinecraftTargetPtr targetToJoin) override;
    QProcessEnvironment createEnvironment() override;
    QProcessEnvironment createLaunchEnvironment() override;
    QStringList getLogFileSearchPaths() override;
    QString getStatusbarDescription() override;
    QString instanceConfigFolder() const override;
    QMap<QString, QString> getVariables() override;
    QString typeName() const override;
    void updateRuntimeContext() override;
    bool canEdit() const override { return true; }
    bool canExport() const override { return true; }
    // Hands the menu to the user interface's builder (LaunchMenu::setBuilder); nothing without one.
    void populateLaunchMenu(QMenu* menu) override;
    QStringList verboseDescription(AuthSessionPtr session, MinecraftTargetPtr targetToJoin) override;

    virtual QStringList getClassPath();
    virtual QStringList getNativeJars();
    virtual QString getMainClass() const;
    virtual QStringList processMinecraftArgs(AuthSessionPtr session, MinecraftTargetPtr targetToJoin) const;
    virtual JavaVersion getJavaVersion();

    // As the component list and the update tasks see the instance.
    QString name() const override { return BaseInstance::name(); }
    QString instanceRoot() const override { return BaseInstance::instanceRoot(); }
    QString libDir() const override;
    QString jarModsDir() const override;
    QString getLocalLibraryPath() const override;
    bool isRunning() const override { return BaseInstance::isRunning(); }
    const RuntimeContext& runtimeContext() const override { return BaseInstance::runtimeContext(); }
    PackProfile* packProfile() const override { return m_components.get(); }

    // As the launch and mod profiles see the instance.
    std::shared_ptr<SettingsObject> profileSettings() override { return settings(); }
    ProfileModList* profileModList() override;

    QString binRoot() const;

    shared_qobject_ptr<ModFolderModel> loaderModList();
    shared_qobject_ptr<ModFolderModel> coreModList();
    shared_qobject_ptr<ModFolderModel> nilModList();
    shared_qobject_ptr<ResourcePackFolderModel> resourcePackList();
    shared_qobject_ptr<TexturePackFolderModel> texturePackList();
    shared_qobject_ptr<ShaderPackFolderModel> shaderPackList();
    // Null while "GlobalDataPacksEnabled" is off.
    shared_qobject_ptr<DataPackFolderModel> dataPackList();
    shared_qobject_ptr<WorldList> worldList();

    // The JVM options of the game, in order.
    QStringList javaArguments();
    // The initial and maximum heap in MiB: the automatic size when asked for and known (above 0),
    // else the smaller and the larger of the two memory settings.
    static std::pair<qint64, qint64> heapSizes(bool automatic, uint64_t automaticSize, qint64 minAlloc, qint64 maxAlloc);
    // The placeholders of argument templates, without the session's.
    QMap<QString, QString> makeProfileVarMapping(std::shared_ptr<LaunchProfile> profile) const;
    // One new Mod per jar mod of the launch profile, in its order; jar mods without a file are left out.
    QList<shared_qobject_ptr<Mod>> getJarMods() const;
    bool shouldApplyOnlineFixes();

    // The authentication agent of the current launch: its jar, the server it is given and that
    // server's metadata (compact JSON, may be empty), which the agent then need not fetch. Set, or
    // cleared with empty texts, by the launch's authentication-agent step.
    void setAuthlibInjector(const QString& jarPath, const QString& serverAddress, const QByteArray& serverMetadata = {});
    QString authlibInjectorJar() const { return m_authlibInjectorJar; }
    QString authlibInjectorServer() const { return m_authlibInjectorServer; }
    // The agent's argument with the server's metadata, or empty when there is none or it is too
    // long for a command line (the agent then fetches it itself).
    QString authlibInjectorPrefetchedArgument() const;
    // A single argument must stay well below the system's limit for one (128 KiB on Linux).
    static constexpr qsizetype kMaxPrefetchedArgumentLength = 96 * 1024;

    // The launch menu's entries, for the user interface to show.
    QList<LaunchMenuEntry> launchMenuEntries(const QList<LaunchMenuProfiler>& profilers);
    QList<LaunchMenuEntry> launchProfileMenuEntries();
    // What the profiler entries do: stores the choice and announces it.
    void setProfiler(const QString& key);

    // The session's secrets mapped to the texts the launch log shows in their place.
    static QMap<QString, QString> createCensorFilter(const AuthSession& session);

private:
    void registerFollower(const QString& key, const std::shared_ptr<Setting>& gate, bool passthrough, const QVariant& fallbackDefault);
    bool isMetadataIndexed() const;
    QString assetsFolderFor(const LaunchProfile& profile) const;
    void writeInstanceIcon();
    // The join-on-launch target of the settings: a server address, else a world; null for none.
    MinecraftTargetPtr joinTargetFromSettings();

    std::unique_ptr<PackProfile> m_components;
    shared_qobject_ptr<ModFolderModel> m_loaderModList;
    shared_qobject_ptr<ModFolderModel> m_coreModList;
    shared_qobject_ptr<ModFolderModel> m_nilModList;
    shared_qobject_ptr<ResourcePackFolderModel> m_resourcePackList;
    shared_qobject_ptr<ShaderPackFolderModel> m_shaderPackList;
    shared_qobject_ptr<TexturePackFolderModel> m_texturePackList;
    shared_qobject_ptr<DataPackFolderModel> m_dataPackList;
    shared_qobject_ptr<WorldList> m_worldList;
    QString m_authlibInjectorJar;
    QString m_authlibInjectorServer;
    QByteArray m_authlibInjectorMetadata;
};
