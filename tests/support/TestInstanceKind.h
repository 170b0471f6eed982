#pragma once

// Header only: usable by the tests that link the instance layer.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <memory>

#include "BaseInstance.h"
#include "InstanceFactory.h"
#include "MemorySettingsObject.h"
#include "TestServices.h"

// A game-like instance kind for the tests of the instance layer, standing in for the game
// layer's instance.
class TestGameInstance : public BaseInstance {
public:
    TestGameInstance(SettingsObjectPtr globalSettings, SettingsObjectPtr settings, const QString& rootDir)
        : BaseInstance(std::move(globalSettings), std::move(settings), rootDir)
    {
    }

    ~TestGameInstance() override { writePendingList(); }

    void saveNow() override
    {
        ++saveCount;
        writePendingList();
    }
    QString gameRoot() const override
    {
        const QDir root(instanceRoot());
        if (root.exists(QStringLiteral(".minecraft")) && !root.exists(QStringLiteral("minecraft")))
            return root.filePath(QStringLiteral(".minecraft"));
        return root.filePath(QStringLiteral("minecraft"));
    }
    QString modsRoot() const override { return QDir(gameRoot()).filePath(QStringLiteral("mods")); }
    QSet<QString> traits() const override { return kindTraits; }
    void loadSpecificSettings() override
    {
        if (isSpecificSettingsLoaded())
            return;
        m_settings->registerSetting(QStringLiteral("JvmArgs"), QString());
        m_settings->registerSetting(QStringLiteral("AutomaticJava"), false);
        m_settings->registerSetting(QStringLiteral("OverrideJavaLocation"), false);
        m_settings->registerSetting(QStringLiteral("JavaPath"), QString());
        m_settings->registerSetting(QStringLiteral("OverrideMemory"), false);
        m_settings->registerSetting(QStringLiteral("AutomaticMemory"), false);
        setSpecificSettingsLoaded(true);
    }
    QList<Task::Ptr> createUpdateTask() override { return updateTasks; }
    shared_qobject_ptr<LaunchTask> createLaunchTask(AuthSessionPtr, MinecraftTargetPtr) override { return nullptr; }
    QProcessEnvironment createEnvironment() override { return {}; }
    QProcessEnvironment createLaunchEnvironment() override { return {}; }
    QStringList getLogFileSearchPaths() override { return {}; }
    QString getStatusbarDescription() override { return QStringLiteral("Test instance"); }
    QString instanceConfigFolder() const override { return instanceRoot(); }
    QMap<QString, QString> getVariables() override { return {}; }
    QString typeName() const override { return QStringLiteral("Test"); }
    bool canEdit() const override { return true; }
    bool canExport() const override { return true; }
    void populateLaunchMenu(QMenu*) override {}
    QStringList verboseDescription(AuthSessionPtr, MinecraftTargetPtr) override { return {}; }

    int saveCount = 0;
    QSet<QString> kindTraits;
    QList<Task::Ptr> updateTasks;

    // A component-list change not yet written, as the game instance's list holds one until
    // its save timer, saveNow() or its destruction writes "zvt-pack.json" into the folder.
    QByteArray pendingList;
    // Every attempt to write the pending list: the file and whether it was written. Shared,
    // so that the writes made by the destruction can be seen too.
    struct ListWrite {
        QString path;
        bool written = false;
    };
    std::shared_ptr<QList<ListWrite>> listWrites = std::make_shared<QList<ListWrite>>();

private:
    void writePendingList()
    {
        if (pendingList.isEmpty())
            return;
        QSaveFile file(QDir(instanceRoot()).filePath(QStringLiteral("zvt-pack.json")));
        const bool written = file.open(QIODevice::WriteOnly) && file.write(pendingList) == pendingList.size() && file.commit();
        listWrites->append({file.fileName(), written});
        if (written)
            pendingList.clear();
    }
};

// Installs the test kind while it exists. Its component list is a small "zvt-pack.json"
// holding the components in order.
class TestInstanceFactory : public InstanceFactory {
public:
    TestInstanceFactory() { InstanceFactory::install(this); }
    ~TestInstanceFactory() override
    {
        if (InstanceFactory::installed() == this)
            InstanceFactory::install(nullptr);
    }

    BaseInstance* createInstance(const QString&,
                                 SettingsObjectPtr globalSettings,
                                 SettingsObjectPtr settings,
                                 const QString& rootDir) override
    {
        ++created;
        auto* instance = new TestGameInstance(std::move(globalSettings), std::move(settings), rootDir);
        instance->updateTasks = updateTasks;
        return instance;
    }

    bool setNewComponents(BaseInstance& instance, const QList<Component>& components) override
    {
        if (!dynamic_cast<TestGameInstance*>(&instance))
            return false;
        QJsonArray array;
        for (const Component& component : components)
            array.append(QJsonObject{{"uid", component.uid}, {"version", component.version}, {"important", component.important}});
        QFile file(QDir(instance.instanceRoot()).filePath(QStringLiteral("zvt-pack.json")));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QJsonDocument(QJsonObject{{"formatVersion", 1}, {"components", array}}).toJson());
        return true;
    }

    QString componentVersion(BaseInstance& instance, const QString& uid) override
    {
        if (!dynamic_cast<TestGameInstance*>(&instance))
            return QString();
        QFile file(QDir(instance.instanceRoot()).filePath(QStringLiteral("zvt-pack.json")));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QJsonArray components = QJsonDocument::fromJson(file.readAll()).object().value("components").toArray();
        for (const QJsonValue& value : components) {
            if (value.toObject().value("uid").toString() == uid)
                return value.toObject().value("version").toString();
        }
        return QString();
    }

    Task::Ptr createLoadAndCheckTask(BaseInstance&) override { return loadTask; }

    int created = 0;
    QList<Task::Ptr> updateTasks;
    Task::Ptr loadTask;
};

// Global settings with the program's keys and defaults, which instances read through overrides.
inline std::shared_ptr<MemorySettingsObject> makeInstanceGlobalSettings()
{
    return makeTestGlobalSettings();
}

// Writes a minimal instance folder: "instance.cfg" with the given lines.
inline bool writeTestInstance(const QString& folder, const QByteArray& config = "InstanceType=OneSix\n")
{
    if (!QDir().mkpath(folder))
        return false;
    QFile file(QDir(folder).filePath(QStringLiteral("instance.cfg")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(config) == config.size();
}
