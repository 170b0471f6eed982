/*
 * Runs one pack, import or new-instance install per data row behind a ProgressDialog, presses
 * Abort or Escape at a chosen moment, and checks how the install ended. init() builds a fresh http
 * server and https server, and the branch for the row's installer prepares its data, holding back
 * an answer when the phase is a wait on the network. The press comes from one of three places: a
 * timer that sees a request path hit, a status text the staging reports, or a callback from the
 * ATLauncher support object. execWithTask() blocks until the install is over, so the press has to
 * come from inside that call. Afterwards the staging's state, the instance count and the staging
 * folder are compared with the outcome the row names.
 */
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSslConfiguration>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <functional>

#include "FakeModPlatforms.h"
#include "InstanceImportTask.h"
#include "NewInstanceFixture.h"
#include "PackInstallers.h"
#include "TestArchive.h"
#include "VanillaCreationTask.h"
#include "atlauncher/ATLPackInstallTask.h"
#include "atlauncher/ATLUserInteractionSupport.h"
#include "dialogs/ProgressDialog.h"
#include "ftb/FTBPackInstallTask.h"
#include "ftb/FTBPackManifest.h"
#include "ftb_app_import/FTBAppInstance.h"
#include "ftb_app_import/PackInstallTask.h"
#include "legacy_ftb/PackInstallTask.h"
#include "technic/SingleZipPackInstallTask.h"
#include "technic/SolderPackInstallTask.h"

namespace {

// Answers the ATLauncher install's questions without a window; the pack's message is where a test
// looks at the progress dialog while the install waits for the user.
class QuietSupport : public ATLauncher::UserInteractionSupport {
public:
    explicit QuietSupport(std::function<void()> onMessage) : m_onMessage(std::move(onMessage)) {}
    std::optional<QVector<QString>> chooseOptionalMods(const ATLauncher::PackVersion&, QVector<ATLauncher::VersionMod>) override
    {
        // An optional that holds an empty list, which is an answer with nothing chosen;
        // std::nullopt would be a different value.
        return QVector<QString>();
    }
    QString chooseVersion(std::shared_ptr<Meta::VersionList>, QString) override { return {}; }
    void displayMessage(QString) override
    {
        // The callback runs inside this call, so the install stays at its message until the press
        // made there has been handled.
        if (m_onMessage)
            m_onMessage();
    }

private:
    // May be empty, which is why displayMessage() tests it first: calling an empty std::function
    // throws.
    std::function<void()> m_onMessage;
};

// Makes an answer that arrives ten seconds late. The timer in the test looks every 5 ms, so there
// is ample time to press while the install is still waiting, and an aborted row does not have to
// sit out the delay.
TestHttpServer::Response delayed(const QByteArray& body, const QByteArray& type = "application/octet-stream")
{
    auto response = TestHttpServer::Response::ok(body, type);
    response.delayMs = 10000;
    return response;
}

}  // namespace

// The progress dialog of a pack install, as the main window runs it (an Abort button over the
// instance staging), against every installer's phases: Abort is offered exactly where it works,
// and a click or Escape there ends the install as aborted with no instance added.
class PackInstallAbortTest : public QObject {
    Q_OBJECT

    std::unique_ptr<NewInstanceFixture> m_fixture;
    // Modrinth packs name their files by https addresses: those are served here.
    std::unique_ptr<TestHttpServer> m_tls;
    // Holds the instance list of m_fixture and is also registered globally through
    // ModpackInstallers, so it has to be unregistered and destroyed before the fixture.
    std::unique_ptr<PackInstallers> m_installers;
    // Filled by serveFlame() alone and null for the other installers. It is built on *m_tls and
    // must go before that server does.
    std::unique_ptr<FakeModPlatforms> m_platforms;  // on the https server
    // The process-wide TLS default as it was before init() changed it; cleanup() puts it back so
    // that one row does not affect the next.
    QSslConfiguration m_defaultTls;

    // Valid only between init() and cleanup(), as the server belongs to the fixture.
    TestHttpServer& server() { return *m_fixture->server; }
    // Gives the full address on the http server, for documents and service settings that need more
    // than a path.
    QString local(const QString& path) { return server().url(path).toString(); }

    // Sets up every answer an ATLauncher install needs and delays at most one of them. With phase
    // "mods" just core.jar is late; with "message" or "unpacking" no comparison matches, so
    // everything is answered at once and the install runs on to the point where the press is
    // triggered by other means.
    void serveAtl(const QString& phase)
    {
        // The md5 in the mod entry is computed from these same bytes, so changing the body keeps
        // the declared hash correct.
        const QByteArray jar = "jar of core";
        const QJsonObject mod{{"name", "Core"},
                              {"version", "1"},
                              {"url", "mods/core.jar"},
                              {"file", "core.jar"},
                              {"md5", QString::fromLatin1(QCryptographicHash::hash(jar, QCryptographicHash::Md5).toHex())},
                              {"download", "server"},
                              {"type", "mods"},
                              {"client", true}};
        // The install message is what leads to QuietSupport::displayMessage(), on which the
        // "message" row depends for its press. Without it that row would end with no press made.
        const QJsonObject configs{{"version", "1.0"},
                                  {"minecraft", "1.20.1"},
                                  {"configs", QJsonObject{{"filesize", 0}, {"sha1", ""}}},
                                  {"mods", QJsonArray{mod}},
                                  {"messages", QJsonObject{{"install", "Welcome."}}}};
        // The same path is written out again in abortAtEachPhase_data(), where the rows wait for a
        // hit on it, so the two have to change together.
        const QString base = "/atl/packs/Pack/versions/1.0/";
        const QByteArray document = QJsonDocument(configs).toJson();
        const QByteArray zip = TestArchive::bytes("zip", {TestArchive::file("config/a.cfg", "a\n")});
        server().route(base + "Configs.json", phase == "configuration" ? delayed(document, "application/json")
                                                                       : TestHttpServer::Response::ok(document, "application/json"));
        server().route(base + "Configs.zip", phase == "configuration archive" ? delayed(zip) : TestHttpServer::Response::ok(zip));
        server().route("/atl/mods/core.jar", phase == "mods" ? delayed(jar) : TestHttpServer::Response::ok(jar));
        m_fixture->services->atlDownloadBase = local("/atl/");
        // The game version comes from the fixture's metadata repository and not from a route set
        // here, so its delay is entered by version path, ahead of publish().
        if (phase == "game version") {
            const QString path = m_fixture->repo->versionPath("net.minecraft", "1.20.1");
            m_fixture->repo->versionDelayMs.insert(path, 10000);
            m_fixture->repo->publish();
        }
    }

    // The build document names the archive by its full address, so local() has to be the server
    // that also holds the /files/base.zip route. The phase "unpacking" delays neither answer.
    void serveSolder(const QString& phase)
    {
        const QByteArray zip = TestArchive::bytes("zip", {TestArchive::file("config/base.cfg", "on")});
        const QJsonArray mods{QJsonObject{{"name", "base"}, {"version", "1.0"}, {"md5", ""}, {"url", local("/files/base.zip")}}};
        const QByteArray build = QJsonDocument(QJsonObject{{"minecraft", "1.20.1"}, {"mods", mods}}).toJson();
        server().route("/solder/api/modpack/p/1.0",
                       phase == "build" ? delayed(build, "application/json") : TestHttpServer::Response::ok(build, "application/json"));
        server().route("/files/base.zip", phase == "archives" ? delayed(zip) : TestHttpServer::Response::ok(zip));
    }

    void serveZip(const QString& phase)
    {
        const QByteArray zip = TestArchive::bytes("zip", {TestArchive::file("config/pack.cfg", "x")});
        server().route("/files/pack.zip", phase == "archive" ? delayed(zip) : TestHttpServer::Response::ok(zip));
    }

    // The route has to agree with legacyPack(): dir "Example", version "1.2.3" with its dots
    // turned into underscores, and url "Example.zip" give /Example/1_2_3/Example.zip below the
    // modpacks folder.
    void serveLegacyFtb(const QString& phase)
    {
        const QByteArray zip = TestArchive::bytes("zip", {TestArchive::file("minecraft/config/a.cfg", "a")});
        server().route("/legacyftb/modpacks/Example/1_2_3/Example.zip",
                       phase == "archive" ? delayed(zip) : TestHttpServer::Response::ok(zip));
        m_fixture->services->legacyFtbBase = local("/legacyftb/");
    }

    // Describes the pack in code, so no pack listing has to be served. The test passes the same
    // "1.2.3" to the task as the version to install.
    static LegacyFTB::Modpack legacyPack()
    {
        LegacyFTB::Modpack pack;
        pack.name = "Example";
        pack.dir = "Example";
        pack.url = "Example.zip";
        pack.version = "1.2.3";
        pack.oldVersions = QStringList{pack.version};
        pack.mcVersion = "1.20.1";
        return pack;
    }

    // An exported instance; the one to recognise holds many files before its settings file, as a
    // large export does.
    void serveExport(const QString& phase)
    {
        // Entry order matters here. In the "recognising" phase the 4000 config files are appended
        // first and instance.cfg comes after them; in the other phases the archive holds just the
        // two files at the end.
        QList<TestArchive::Entry> entries;
        if (phase == "recognising")
            for (int i = 0; i < 4000; ++i)
                entries.append(TestArchive::file(QStringLiteral("Pack/.minecraft/config/%1.cfg").arg(i), "x"));
        entries.append(TestArchive::file("Pack/instance.cfg", "InstanceType=OneSix\nname=Pack\n"));
        entries.append(TestArchive::file("Pack/zvt-pack.json", R"({"formatVersion": 1, "components": []})"));
        const QByteArray zip = TestArchive::bytes("zip", entries);
        server().route("/files/export.zip", phase == "archive" ? delayed(zip) : TestHttpServer::Response::ok(zip));
    }

    // Writes an app instance to disk and reads it back with the importer's own reader, so the task
    // gets a pack as the reader makes it. It takes no phase because nothing here goes over the
    // network; the caller checks that path is not empty before using the result.
    FTBImportAPP::Modpack ftbAppPack()
    {
        const QString source = m_fixture->dir.filePath("ftbapp/Pack");
        // mkpath() creates the missing parents as well, so this one call makes both the instance
        // folder and its mods folder.
        QDir().mkpath(source + "/mods");
        const QJsonObject json{{"uuid", "u-1"},         {"id", 96},           {"versionId", 2345}, {"name", "Pack"}, {"version", "1.0.0"},
                               {"mcVersion", "1.20.1"}, {"totalPlayTime", 0}, {"modLoader", ""}};
        TestUtil::writeFile(source + "/instance.json", QJsonDocument(json).toJson());
        TestUtil::writeFile(source + "/mods/a.jar", "jar");
        return FTBImportAPP::readInstanceFolder(source);
    }

    // A version of a pack of the FTB modpacks service with one file.
    FTB::Modpack serveFtb(const QString& phase)
    {
        const QByteArray config = "on=1\n";
        QJsonObject manifest = QJsonDocument::fromJson(TestUtil::readData("ftb/version-99-6002.json")).object();
        // Keeps the first file entry of the stored manifest and replaces its address, hash and
        // size with those of the small body served here. The other entries are dropped, so the
        // install has a single file to fetch.
        QJsonObject entry = manifest.value("files").toArray().first().toObject();
        entry["url"] = local("/f/common.toml");
        entry["sha1"] = QString::fromLatin1(QCryptographicHash::hash(config, QCryptographicHash::Sha1).toHex());
        entry["size"] = int(config.size());
        manifest["files"] = QJsonArray{entry};
        // Replaces the whole target list, leaving Minecraft 1.20.1 as the only target of the
        // version.
        manifest["targets"] =
            QJsonArray{QJsonObject{{"version", "1.20.1"}, {"id", 81}, {"name", "minecraft"}, {"type", "game"}, {"updated", 1690000000}}};
        const QByteArray document = QJsonDocument(manifest).toJson();
        server().route("/ftb/modpack/99/6002", phase == "manifest" ? delayed(document, "application/json")
                                                                   : TestHttpServer::Response::ok(document, "application/json"));
        server().route("/f/common.toml", phase == "files" ? delayed(config) : TestHttpServer::Response::ok(config));
        m_fixture->services->ftbBase = local("/ftb");
        // The pack itself is read from a second stored document. The test asks for version "1.1.0"
        // by name while the route above is for 6002, so pack-99.json has to list that name with
        // that id.
        FTB::Modpack pack;
        QJsonObject packDocument = QJsonDocument::fromJson(TestUtil::readData("ftb/pack-99.json")).object();
        FTB::loadModpack(pack, packDocument);
        return pack;
    }

    // A CurseForge pack with one mod that CurseForge resolves; the platform is served over https.
    QString serveFlame(const QString& phase)
    {
        // Needs m_tls to be listening already, since the service address set next is taken from
        // it.
        m_platforms = std::make_unique<FakeModPlatforms>(*m_tls);
        m_fixture->services->flameBase = m_tls->url("/v1").toString();
        m_fixture->services->flameKey = "test-key";
        QJsonObject project =
            QJsonDocument::fromJson(TestUtil::readData("platforms/curseforge-mod-238222.json")).object().value("data").toObject();
        // The ids tie several places together: project 500 and file 1000 appear in these records,
        // in the pack's manifest, in the /files/1000/a.jar route and in the row that waits for it.
        // Changing one alone would leave the pack naming a file that the platform does not have.
        project["id"] = 500;
        project["classId"] = 6;
        project["slug"] = "project-500";
        m_platforms->addFlameProject(project);
        QJsonObject record = QJsonDocument::fromJson(TestUtil::readData("platforms/curseforge-file-4593548.json")).object();
        // Accepts the stored file record either bare or wrapped in a "data" object, and goes on
        // with the inner record in both cases.
        if (record.contains("data"))
            record = record.value("data").toObject();
        record["id"] = 1000;
        record["modId"] = 500;
        record["fileName"] = "a.jar";
        m_platforms->addFlameFile(record, "jar of a");
        // What these phases wait for is never answered in time: the answer's bytes do not matter.
        if (phase == "resolving")
            m_tls->route("/v1/mods/files", delayed("{}", "application/json"));
        if (phase == "files")
            m_tls->route("/files/1000/a.jar", delayed("jar of a"));
        const QJsonObject manifest{
            {"manifestType", "minecraftModpack"},
            {"manifestVersion", 1},
            {"minecraft",
             QJsonObject{{"version", "1.20.1"}, {"modLoaders", QJsonArray{QJsonObject{{"id", "forge-47.2.0"}, {"primary", true}}}}}},
            {"name", "CF Pack"},
            {"version", "1.0"},
            {"author", "someone"},
            {"files", QJsonArray{QJsonObject{{"projectID", 500}, {"fileID", 1000}, {"required", true}}}},
            {"overrides", "overrides"}};
        // The pack is a local file, so the import has no archive to download and the waits tested
        // for this installer are resolving and fetching the mod.
        return TestArchive::writeZip(
            m_fixture->dir.filePath("pack.zip"),
            {TestArchive::file("manifest.json", QJsonDocument(manifest).toJson()), TestArchive::file("overrides/config/a.cfg", "a")});
    }

    // A Modrinth pack with one mod, its file served over https.
    QString serveModrinth(const QString& phase)
    {
        // Both hashes and the file size in the index are derived from this body, so the served
        // file matches what the index declares.
        const QByteArray jar = "jar of lithium";
        auto response = phase == "files" ? delayed(jar) : TestHttpServer::Response::ok(jar);
        // Registered on the https server, and the download address in the index is built from the
        // same server. The test looks for hits on both servers, so the row gives the path alone.
        m_tls->route("/f/lithium.jar", response);
        const QJsonObject file{
            {"path", "mods/lithium.jar"},
            {"hashes", QJsonObject{{"sha1", QString::fromLatin1(QCryptographicHash::hash(jar, QCryptographicHash::Sha1).toHex())},
                                   {"sha512", QString::fromLatin1(QCryptographicHash::hash(jar, QCryptographicHash::Sha512).toHex())}}},
            {"downloads", QJsonArray{m_tls->url("/f/lithium.jar").toString()}},
            {"fileSize", jar.size()}};
        const QJsonObject index{{"formatVersion", 1}, {"game", "minecraft"},       {"versionId", "1.0"},
                                {"name", "Pack"},     {"files", QJsonArray{file}}, {"dependencies", QJsonObject{{"minecraft", "1.20.1"}}}};
        return TestArchive::writeZip(
            m_fixture->dir.filePath("pack.mrpack"),
            {TestArchive::file("modrinth.index.json", QJsonDocument(index).toJson()), TestArchive::file("overrides/config/a.cfg", "a")});
    }

    // Joins the two status labels into one string so that a single sample covers both. The labels
    // are looked up by object name and used directly, so those names have to exist in the dialog.
    static QString shownStatus(ProgressDialog& dialog)
    {
        return dialog.findChild<QLabel*>("globalStatusLabel")->text() + QLatin1Char('|') +
               dialog.findChild<QLabel*>("globalStatusDetailsLabel")->text();
    }

private Q_SLOTS:
    // Qt Test calls this before each data row, so hit counts, routes and the instance list start
    // afresh; a hit seen by the timer therefore belongs to the current row.
    void init()
    {
        m_fixture = std::make_unique<NewInstanceFixture>();
        QVERIFY(m_fixture->listening);
        // The old default is saved before the copy with the test authority is installed. Without
        // that authority, requests to the https server would fail certificate verification.
        m_defaultTls = QSslConfiguration::defaultConfiguration();
        QSslConfiguration tls = m_defaultTls;
        tls.addCaCertificate(TestHttpServer::testCertificateAuthority());
        QSslConfiguration::setDefaultConfiguration(tls);
        m_tls = std::make_unique<TestHttpServer>();
        QVERIFY(m_tls->listenTls());
        m_fixture->services->trustedHosts = {"127.0.0.1"};
        m_installers = std::make_unique<PackInstallers>(m_fixture->list.get());
        ModpackInstallers::install(m_installers.get());
    }
    void cleanup()
    {
        // The order follows who refers to whom: the platforms use m_tls, the global registration
        // points at m_installers, and m_installers holds the fixture's list. Each user is taken
        // away before what it uses.
        m_platforms.reset();
        ModpackInstallers::install(nullptr);
        m_installers.reset();
        m_fixture.reset();
        m_tls.reset();
        QSslConfiguration::setDefaultConfiguration(m_defaultTls);
    }

    void abortAtEachPhase_data()
    {
        QTest::addColumn<QString>("installer");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("reachedWhen");  // a request path, or a status text the dialog shows
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<QString>("ends");  // "aborted", or "goes on" when no press is offered, or "skipped"
        // Derives the expected end from whether Abort is offered: true gives "aborted", false
        // gives "goes on". A row that should end as "skipped" cannot be written with this helper
        // and calls newRow() itself.
        const auto row = [](const char* name, const QString& installer, const QString& phase, const QString& reachedWhen, bool offered,
                            bool escape) {
            QTest::newRow(name) << installer << phase << reachedWhen << offered << escape << (offered ? "aborted" : "goes on");
        };
        const QString atl = "/atl/packs/Pack/versions/1.0/";
        row("ATLauncher, its configuration", "atl", "configuration", atl + "Configs.json", true, false);
        row("ATLauncher, its configuration, Escape", "atl", "configuration", atl + "Configs.json", true, true);
        // The empty trigger means that neither the timer nor the status handler presses; the
        // message callback does. The button should not be usable then, so the install is expected
        // to finish.
        row("ATLauncher, the pack's message", "atl", "message", QString(), false, false);
        row("ATLauncher, its game version", "atl", "game version", "/meta/net.minecraft/1.20.1.json", true, false);
        row("ATLauncher, its game version, Escape", "atl", "game version", "/meta/net.minecraft/1.20.1.json", true, true);
        row("ATLauncher, the configuration archive", "atl", "configuration archive", atl + "Configs.zip", true, false);
        // Status rows are matched by exact equality, so the text must equal the task's status to
        // the last dot. The phase name "unpacking" also matters by itself: it makes the press wait
        // for the thread pool first.
        row("ATLauncher, unpacking the configuration", "atl", "unpacking", "Extracting configs...", true, false);
        row("ATLauncher, the mods", "atl", "mods", "/atl/mods/core.jar", true, false);
        row("Solder, resolving the build", "solder", "build", "/solder/api/modpack/p/1.0", true, false);
        row("Solder, resolving the build, Escape", "solder", "build", "/solder/api/modpack/p/1.0", true, true);
        row("Solder, the archives", "solder", "archives", "/files/base.zip", true, false);
        row("Solder, unpacking", "solder", "unpacking", "Extracting modpack", true, false);
        row("Technic zip, the archive", "zip", "archive", "/files/pack.zip", true, false);
        row("Technic zip, unpacking", "zip", "unpacking", "Extracting modpack", true, false);
        row("Technic zip, unpacking, Escape", "zip", "unpacking", "Extracting modpack", true, true);
        row("legacy FTB, the archive", "legacy ftb", "archive", "/legacyftb/modpacks/Example/1_2_3/Example.zip", true, false);
        row("legacy FTB, the archive, Escape", "legacy ftb", "archive", "/legacyftb/modpacks/Example/1_2_3/Example.zip", true, true);
        row("legacy FTB, unpacking", "legacy ftb", "unpacking", "Extracting modpack", true, false);
        row("zip import, the archive", "import", "archive", "/files/export.zip", true, false);
        row("zip import, recognising the archive", "import", "recognising", "Attempting to determine instance type", true, false);
        row("zip import, unpacking", "import", "unpacking", "Extracting modpack", true, false);
        row("zip import, unpacking, Escape", "import", "unpacking", "Extracting modpack", true, true);
        row("FTB, the manifest", "ftb", "manifest", "/ftb/modpack/99/6002", true, false);
        row("FTB, the manifest, Escape", "ftb", "manifest", "/ftb/modpack/99/6002", true, true);
        row("FTB, its files", "ftb", "files", "/f/common.toml", true, false);
        row("Modrinth pack, its files", "modrinth", "files", "/f/lithium.jar", true, false);
        row("Modrinth pack, its files, Escape", "modrinth", "files", "/f/lithium.jar", true, true);
        row("CurseForge pack, resolving its files", "flame", "resolving", "/v1/mods/files", true, false);
        row("CurseForge pack, resolving its files, Escape", "flame", "resolving", "/v1/mods/files", true, true);
        row("CurseForge pack, its files", "flame", "files", "/files/1000/a.jar", true, false);
        // A new instance's game files are a download it can do without: the button skips them, and the
        // instance is made without.
        QTest::newRow("new instance, its game files") << "new instance"
                                                      << "game files"
                                                      << "/meta/net.minecraft/1.20.1.json" << true << false << "skipped";
        // A copy between local folders, which cannot stop.
        row("FTB App import, copying", "ftb app", "copying", "Copying files...", false, false);
    }

    void abortAtEachPhase()
    {
        QFETCH(QString, installer);
        QFETCH(QString, phase);
        QFETCH(QString, reachedWhen);
        QFETCH(bool, offered);
        QFETCH(bool, escape);
        QFETCH(QString, ends);

        ProgressDialog dialog;
        dialog.setSkipButton(true, QStringLiteral("Abort"));
        auto* button = dialog.findChild<QPushButton*>("skipButton");
        // Lets one press through per row. The timer goes on ticking after a path has been hit and
        // a status may be reported more than once, so press() can be called many times.
        bool pressed = false;
        bool enabledThen = false;
        QStringList shown;
        const auto press = [&] {
            if (pressed)
                return;
            // Set before the wait and the click, so a further call that arrives while this one is
            // being handled returns at once.
            pressed = true;
            // However fast the unpacking worker is, the press may come after it is done and before
            // its end reaches the task: the press waits for it here, so every run tries that last
            // moment at which Abort is still offered.
            if (phase == "unpacking")
                QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
            // Read before the input is sent, because the click may itself change the button. The
            // input is sent even when the button is not offered, which is how the "goes on" rows
            // show that such a press has no effect.
            enabledThen = button->isEnabled() && button->isVisible();
            if (escape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(button, Qt::LeftButton);
        };

        // The chosen branch prepares its answers and service addresses before it constructs the
        // task, so the task never exists without the data it will ask for.
        InstanceTask* task = nullptr;
        if (installer == "atl") {
            serveAtl(phase);
            // The lambda refers to local variables of the test, which is sound because the message
            // arrives while execWithTask() is still running below.
            task = new ATLauncher::PackInstallTask(new QuietSupport([&] {
                                                       if (phase == "message")
                                                           press();
                                                   }),
                                                   "Pack", "1.0");
        } else if (installer == "solder") {
            // The base /solder/api with pack "p" and version "1.0" leads to
            // /solder/api/modpack/p/1.0, the path served for the build and awaited by the row.
            serveSolder(phase);
            task = new Technic::SolderPackInstallTask(m_fixture->services->network(), server().url("/solder/api"), "p", "1.0", "");
        } else if (installer == "zip") {
            serveZip(phase);
            task = new Technic::SingleZipPackInstallTask(server().url("/files/pack.zip"), "1.20.1");
        } else if (installer == "legacy ftb") {
            serveLegacyFtb(phase);
            task = new LegacyFTB::PackInstallTask(m_fixture->services->network(), legacyPack(), "1.2.3");
        } else if (installer == "import") {
            serveExport(phase);
            task = new InstanceImportTask(server().url("/files/export.zip"));
        } else if (installer == "ftb") {
            auto* ftb = new FTB::PackInstallTask(serveFtb(phase), "1.1.0");
            ftb->setOriginalName("Sky");
            task = ftb;
        } else if (installer == "flame") {
            auto* import =
                new InstanceImportTask(QUrl::fromLocalFile(serveFlame(phase)), nullptr, {{"pack_id", "500"}, {"pack_version_id", "1000"}});
            import->setOriginalName("CF Pack");
            import->setVersion("1.0");
            task = import;
        } else if (installer == "modrinth") {
            auto* import = new InstanceImportTask(QUrl::fromLocalFile(serveModrinth(phase)), nullptr,
                                                  {{"pack_id", "packid"}, {"pack_version_id", "v1"}});
            import->setOriginalName("Pack");
            import->setVersion("1.0");
            task = import;
        } else if (installer == "new instance") {
            // This setting makes creating an instance include the game files, so there is a
            // download for the button to skip. The delayed version file keeps that download
            // waiting until the press.
            m_fixture->services->settings()->set("DownloadGameFilesDuringInstanceCreation", true);
            m_fixture->repo->versionDelayMs.insert(m_fixture->repo->versionPath("net.minecraft", "1.20.1"), 10000);
            m_fixture->repo->publish();
            task = new VanillaCreationTask(m_fixture->services->metadataIndex()->get("net.minecraft", "1.20.1"));
        } else if (installer == "ftb app") {
            const FTBImportAPP::Modpack pack = ftbAppPack();
            QVERIFY(!pack.path.isEmpty());
            task = new FTBImportAPP::PackInstallTask(pack);
        } else {
            QFAIL("no such installer");
        }
        task->setName(InstanceName("Pack", "1.0"));
        // The dialog runs this staging and not the bare task, so the status, the final state and
        // the staging path checked below are all read from it. It is declared after the dialog and
        // is therefore destroyed first.
        InstanceStaging staging(m_fixture->list.get(), task, m_fixture->services->settings());

        // A phase known by its status is pressed in the turn of the event loop after the status says
        // so: a worker has been handed its work then, and its end is queued behind the press however
        // fast it is.
        const bool byStatus = !reachedWhen.isEmpty() && !reachedWhen.startsWith('/');
        connect(&staging, &Task::status, &dialog, [&](const QString& status) {
            if (byStatus && status == reachedWhen)
                QMetaObject::invokeMethod(&dialog, press, Qt::QueuedConnection);
        });
        QTimer watch;
        watch.setInterval(5);
        // Each tick samples the labels before it may press, so the texts shown up to the press are
        // recorded too. Nothing is sampled while the dialog is hidden.
        connect(&watch, &QTimer::timeout, &dialog, [&] {
            if (dialog.isVisible())
                shown.append(shownStatus(dialog));
            if (reachedWhen.startsWith('/') && (server().hits(reachedWhen) > 0 || m_tls->hits(reachedWhen) > 0))
                press();
        });
        watch.start();
        // Counted before the install starts, so the checks below measure what this install added,
        // whatever the fixture's list already held.
        const int before = m_fixture->list->count();
        dialog.execWithTask(&staging);
        watch.stop();

        // Guards against a row that passes without testing anything: if the awaited path or status
        // never turned up, no press was made and the later results would say nothing about
        // aborting.
        QVERIFY2(pressed, qPrintable(phase));
        QCOMPARE(enabledThen, offered);
        QVERIFY(staging.isFinished());
        // Here the press ends the game file download and not the creation, so success and one more
        // instance are expected, although the button was offered as in the aborted rows.
        if (ends == "skipped") {
            QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));
            QCOMPARE(m_fixture->list->count(), before + 1);
        } else if (ends == "aborted") {
            // An abort has to leave nothing behind: the state says that the user ended it, the
            // count is unchanged, and the staging folder is gone from disk.
            QCOMPARE(staging.getState(), Task::State::AbortedByUser);
            QCOMPARE(m_fixture->list->count(), before);
            QVERIFY(!QFileInfo::exists(staging.stagingPath()));
        } else {
            // A press the dialog does not offer changes nothing: the install goes on to its end.
            QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));
            QCOMPARE(m_fixture->list->count(), before + 1);
        }
        // Neither of these texts may appear in any sample, from the first tick with the dialog
        // visible to the last, so a label that shows one even briefly fails the row if a tick
        // catches it.
        for (const QString& text : std::as_const(shown)) {
            QVERIFY2(!text.contains("Global Task Status") && !text.contains("Global Status Details"), qPrintable(text));
        }
    }
};

// Supplies main() with the application object that the widgets need. The include after it is
// required because a Q_OBJECT class defined in a .cpp file needs its generated code compiled in
// the same file.
QTEST_MAIN(PackInstallAbortTest)
#include "tst_PackInstallAbort.moc"
