#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>

#include "Application.h"
#include "DesktopEntry.h"
#include "EntryPoint.h"
#include "InstanceList.h"
#include "LauncherSandbox.h"
#include "MinecraftInstance.h"
#include "ProgramRun.h"
#include "TestHttpServer.h"
#include "TestInstanceKind.h"
#include "TestUtil.h"
#include "content/ModFolderModel.h"
#include "content/modplatform/FlameProjectLookup.h"
#include "content/modplatform/Packwiz.h"
#include "shortcuts/ShortcutUtils.h"

// The hooks that the program's start-up installs for the layers below, seen from inside the
// program: the real application object, started on a data folder of the test's own, with only
// the CurseForge API's address pointed at the test's server.

namespace {

QString s_flameApi;

class WiredApplication : public Application {
public:
    WiredApplication(int& argc, char** argv) : Application(argc, argv) {}
    QString flameApiBaseUrl() const override { return s_flameApi; }
};

}  // namespace

class ApplicationWiringTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A file that comes with CurseForge data (an install link's) gets its metadata entry.
    void curseForgeInstallsWriteMetadata()
    {
        QVERIFY(FlameProjectLookup::installed());
        TestHttpServer server;
        QVERIFY(server.listen());
        server.route(
            QStringLiteral("/v1/mods/238222"),
            TestHttpServer::Response::ok(TestUtil::readData(QStringLiteral("platforms/curseforge-mod-238222.json")), "application/json"));
        s_flameApi = server.url(QStringLiteral("/v1")).toString();

        auto* app = static_cast<Application*>(QCoreApplication::instance());
        // The start-up action loads the instances once the event loop runs.
        QTRY_VERIFY_WITH_TIMEOUT(app->instances()->getInstanceById(QStringLiteral("wired")), 10000);
        const BaseInstance::Ptr instance = app->instances()->getInstanceById(QStringLiteral("wired"));
        auto* game = dynamic_cast<MinecraftInstance*>(instance.get());
        QVERIFY(game);
        QTemporaryDir downloads;
        const QString jar = TestUtil::writeFile(downloads.filePath(QStringLiteral("jei.jar")), "jar");
        ModPlatform::IndexedVersion version;
        version.addonId = 238222;
        version.fileId = 4494410;
        version.fileName = QStringLiteral("jei.jar");
        const auto mods = game->loaderModList();
        mods->installResourceWithFlameMetadata(jar, version);

        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QDir(mods->dir()).filePath(QStringLiteral("jei.jar"))), 10000);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().path, QStringLiteral("/v1/mods/238222"));
        const Packwiz::V1::Mod metadata = Packwiz::V1::getIndexForMod(mods->indexDir(), QStringLiteral("jei"));
        QVERIFY(metadata.isValid());
        QCOMPARE(metadata.name, QStringLiteral("Just Enough Items (JEI)"));
        QCOMPARE(metadata.provider, ModPlatform::ResourceProvider::Flame);
    }

    // Started with a data folder of its own, the program makes shortcuts that start it there.
    void shortcutsNameTheDataFolder()
    {
        auto* app = static_cast<Application*>(QCoreApplication::instance());
        QTRY_VERIFY_WITH_TIMEOUT(app->instances()->getInstanceById(QStringLiteral("wired")), 10000);
        QTemporaryDir desktop;
        ShortcutUtils::Shortcut shortcut;
        shortcut.instance = app->instances()->getInstanceById(QStringLiteral("wired")).get();
        shortcut.name = QStringLiteral("Wired");
        shortcut.targetString = QStringLiteral("instance");
        shortcut.target = ShortcutTarget::Other;
        const QString path = desktop.filePath(QStringLiteral("wired.desktop"));
        QVERIFY(ShortcutUtils::createInstanceShortcut(shortcut, path));
        const QString expected = DesktopEntry::quoteArgument(QStringLiteral("--dir")) + QLatin1Char(' ') +
                                 DesktopEntry::quoteArgument(app->dataRoot()) + QLatin1Char(' ') + DesktopEntry::launchArguments("wired");
        QVERIFY2(TestUtil::readFile(path).contains(expected.toUtf8()), TestUtil::readFile(path).constData());
    }
};

int main(int argc, char** argv)
{
    // Home, temporary and runtime folders of the test's own, as for a run of the program.
    QTemporaryDir sandbox;
    enterLauncherSandbox(sandbox.path());
    const QString data = sandbox.filePath(QStringLiteral("data"));
    // Settings that make the start-up go straight to the main window, and one instance.
    TestUtil::writeFile(QDir(data).filePath(QStringLiteral("dorozozirivodu.cfg")), "[General]\nConfigVersion=1.3\nLanguage=en_US\n");
    if (!writeTestInstance(QDir(data).filePath(QStringLiteral("instances/wired")), "InstanceType=OneSix\nname=Wired\n"))
        return 2;

    return runTestInProgram<WiredApplication, ApplicationWiringTest>(argc, argv, data);
}

#include "tst_ApplicationWiring.moc"
