#pragma once

// Header only: usable by the tests that link the game layer.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>
#include <memory>

#include "FileSystem.h"
#include "MinecraftInstance.h"
#include "TestUtil.h"
#include "profile/PackProfile.h"
#include "settings/INISettingsObject.h"

// An instance folder for the game instance tests: its component list and patch files are
// written by the test, and open() makes a game instance over it as the instance list would.
class GameInstanceFolder {
public:
    explicit GameInstanceFolder(const QString& root) : m_root(QDir(root).absolutePath()) { QDir().mkpath(m_root); }

    QString root() const { return m_root; }
    QString path(const QString& relative) const { return QDir(m_root).filePath(relative); }

    // The "components" array of "zvt-pack.json".
    void writeComponents(const QByteArray& components) const
    {
        FS::write(path(QStringLiteral("zvt-pack.json")), "{\"formatVersion\": 1, \"components\": " + components + "}");
    }
    void writePatch(const QString& uid, const QByteArray& json) const { FS::write(path(QStringLiteral("patches/%1.json").arg(uid)), json); }
    // A fixture of tests/data/gameinst as the patch file of a component.
    void copyPatch(const QString& uid, const QString& fixture) const
    {
        QFile file(TestUtil::dataPath(QStringLiteral("gameinst/") + fixture));
        if (file.open(QIODevice::ReadOnly))
            writePatch(uid, file.readAll());
    }

    std::unique_ptr<MinecraftInstance> open(SettingsObjectPtr globalSettings) const
    {
        auto settings = std::make_shared<INISettingsObject>(path(QStringLiteral("instance.cfg")));
        settings->registerSetting(QStringLiteral("InstanceType"), QString());
        return std::make_unique<MinecraftInstance>(std::move(globalSettings), settings, m_root);
    }

    // Reads the component list and waits for its resolution, which without metadata fails
    // quickly and changes nothing.
    static bool load(MinecraftInstance& instance)
    {
        PackProfile* list = instance.packProfile();
        const auto idle = [list] { return !list->currentUpdateTask(); };
        if (!QTest::qWaitFor(idle, 5000) || !list->reload(Net::Mode::Offline).success)
            return false;
        return QTest::qWaitFor(idle, 5000);
    }

private:
    QString m_root;
};
