/*
 * Sets up a mods folder in a temporary directory, puts a folder model on it, and answers the
 * tasks' questions about that instance from plain hashes a test can edit. A test puts jars in
 * place with write(), calls rescan() so that the model parses them, then reads the result through
 * resource() or the Packwiz record(). Building a ModsFolder registers its info object as the
 * global GameInstanceInfo and destroying it clears the registration, so two of them should not be
 * alive at once. The functions at the end load JSON fixtures and build small jars in memory.
 */
#pragma once

// Header only, for the tests of the update, metadata and dependency tasks.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "FakeModPlatforms.h"
#include "FileSystem.h"
#include "PlatformTestServices.h"
#include "TestArchive.h"
#include "TestIconCache.h"
#include "TestInstanceKind.h"
#include "TestUserPrompt.h"
#include "content/ModFolderModel.h"
#include "content/modplatform/Packwiz.h"
#include "modplatform/GameInstanceInfo.h"

// The services of the platform tests, which hold the settings the folder models read as well.
using ModUpdatesServices = PlatformTestServices;

// Tells the tasks the game version, loaders and mods folder of the test instances. Installed while it exists.
class TestGameInstanceInfo : public GameInstanceInfo {
public:
    TestGameInstanceInfo() { GameInstanceInfo::install(this); }
    ~TestGameInstanceInfo() override { GameInstanceInfo::install(nullptr); }

    std::optional<Profile> profile(BaseInstance& instance) override { return profiles.value(&instance); }
    // Simulates a profile that becomes known through a reload: with afterReload set, it replaces
    // the stored profile; left empty, the call is counted and the old answer stays.
    void reloadProfileOffline(BaseInstance& instance) override
    {
        ++reloads;
        if (afterReload)
            profiles.insert(&instance, afterReload);
    }
    ModFolderModel* modsModel(BaseInstance& instance) override { return models.value(&instance); }

    QHash<BaseInstance*, std::optional<Profile>> profiles;
    QHash<BaseInstance*, ModFolderModel*> models;
    std::optional<Profile> afterReload;
    int reloads = 0;
};

// A game instance with a mods folder in a temporary folder, its model, and what the tasks learn of it.
struct ModsFolder {
    // Members are destroyed in reverse order, so the model goes before the instance it points to,
    // and both go before the temporary folder, the info object, the icons and the prompt. Keep
    // that order when adding members.
    TestUserPrompt prompt;
    TestIconCache icons;
    TestGameInstanceInfo info;
    QTemporaryDir tmp;
    std::unique_ptr<TestGameInstance> instance;
    std::unique_ptr<ModFolderModel> model;

    explicit ModsFolder(const QString& gameVersion = QStringLiteral("1.21.1"),
                        QList<ModPlatform::ModLoaderType> loaders = {ModPlatform::ModLoaderType::Fabric})
    {
        instance = std::make_unique<TestGameInstance>(makeInstanceGlobalSettings(), std::make_shared<MemorySettingsObject>(),
                                                      tmp.filePath(QStringLiteral("inst")));
        model = std::make_unique<ModFolderModel>(QDir(tmp.filePath(QStringLiteral("inst/minecraft/mods"))), instance.get(), true, true);
        setProfile(gameVersion, loaders);
        info.models.insert(instance.get(), model.get());
    }

    void setProfile(const QString& gameVersion, const QList<ModPlatform::ModLoaderType>& loaders)
    {
        GameInstanceInfo::Profile profile;
        profile.gameVersion = gameVersion;
        profile.loaders = loaders;
        // With an empty loader list supportedLoaders keeps its default instead of being assigned
        // an empty set of flags.
        if (!loaders.isEmpty()) {
            ModPlatform::ModLoaderTypes flags;
            for (auto loader : loaders)
                flags |= loader;
            profile.supportedLoaders = flags;
        }
        info.profiles.insert(instance.get(), profile);
    }

    QString dir() const { return model->dir().absolutePath(); }
    QString path(const QString& name) const { return model->dir().absoluteFilePath(name); }
    QDir indexDir() const { return model->indexDir(); }

    bool write(const QString& name, const QByteArray& bytes) const
    {
        FS::ensureFilePathExists(path(name));
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    QByteArray read(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Rescans and waits for every parse to end.
    bool rescan() const
    {
        // The spy is made before update(), or a signal sent during that call would be missed.
        QSignalSpy finished(model.get(), &ResourceFolderModel::updateFinished);
        model->update();
        if (!finished.wait(5000))
            return false;
        // The end of the update does not mean the parse tasks are done, so they get up to 5
        // seconds of their own; the last processEvents() delivers results still queued.
        QDeadlineTimer deadline(5000);
        while (model->hasPendingParseTasks() && !deadline.hasExpired())
            QTest::qWait(5);
        QCoreApplication::processEvents();
        return !model->hasPendingParseTasks();
    }

    // Null when the model does not hold that exact file name, as before the rescan() that follows
    // a write().
    Resource* resource(const QString& fileName) const
    {
        for (Resource* resource : model->allResources()) {
            if (resource->fileinfo().fileName() == fileName)
                return resource;
        }
        return nullptr;
    }

    Packwiz::V1::Mod record(const QString& slug) const { return Packwiz::V1::getIndexForMod(indexDir(), slug); }
};

inline QByteArray readModUpdatesFixture(const QString& name)
{
    return TestUtil::readData(QStringLiteral("modupdates/") + name);
}

// Text that does not parse or holds no array gives an empty array, so a broken fixture shows up as
// missing entries.
inline QJsonArray fixtureArray(const QString& name)
{
    return QJsonDocument::fromJson(readModUpdatesFixture(name)).array();
}

inline QJsonObject fixtureObject(const QString& name)
{
    return QJsonDocument::fromJson(readModUpdatesFixture(name)).object();
}

// A small Fabric mod jar of that mod id and version; its bytes, and so its digests, are its own.
inline QByteArray modJar(const QString& id, const QString& version = QStringLiteral("1.0"))
{
    const QJsonObject json{{"schemaVersion", 1}, {"id", id}, {"version", version}, {"name", id}};
    return TestArchive::bytes(QStringLiteral("zip"), {TestArchive::file(QStringLiteral("fabric.mod.json"), QJsonDocument(json).toJson())});
}
