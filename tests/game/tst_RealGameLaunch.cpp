#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>
#include <optional>

#include <unistd.h>

#include "AuthSession.h"
#include "FileSystem.h"
#include "GameInstanceFolder.h"
#include "GameTestServices.h"
#include "LaunchTask.h"
#include "MinecraftInstance.h"
#include "ScopedCurrentFolder.h"
#include "TestArchive.h"
#include "TestHttpServer.h"
#include "TestMetadataRepo.h"
#include "TestUtil.h"
#include "steps/LauncherPartLaunch.h"

// Whole launches of game versions as the vendor publishes them, run in this process against
// servers on 127.0.0.1: the metadata, every library, natives jar, game jar and asset named by
// the version file are served under the vendor's own file names, with stand-ins for their
// content. The stand-in game (tests/data/launch/standin) reports what it was started with and
// loads native libraries as LWJGL does, so the launch shows what a real game would meet.
namespace {

const QString accessToken = QStringLiteral("vendor-access-T0k3n");
const QString profileId = QStringLiteral("5c3f2e1d0b9a48776655443322110fed");
constexpr int kLaunchTimeoutMs = 150000;

QString sha1(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

// The game's services with the Java-side jars of this build.
class LaunchServices : public GameTestServices {
public:
    using GameTestServices::GameTestServices;
    QString getJarPath(const QString& jarFile) const override
    {
        const QString path = QDir(QStringLiteral(TARVEL_BINARY_DIR "/jars")).filePath(jarFile);
        return QFileInfo(path).isFile() ? path : QString();
    }
};

AuthSessionPtr onlineSession()
{
    auto session = std::make_shared<AuthSession>();
    session->launchMode = AuthSession::Online;
    session->playerName = QStringLiteral("Steve");
    session->profileId = profileId;
    session->sessionId = QString(QStringLiteral("token:") + accessToken);
    session->accessToken = accessToken;
    session->userType = QStringLiteral("msa");
    return session;
}

QByteArray jar(QList<TestArchive::Entry> entries)
{
    entries.prepend(TestArchive::file(QStringLiteral("META-INF/MANIFEST.MF"), "Manifest-Version: 1.0\r\n\r\n"));
    return TestArchive::bytes(QStringLiteral("zip"), entries);
}

// The coordinate's parts: group, artifact, version and classifier (empty when it has none).
QStringList coordinate(const QString& name)
{
    QStringList parts = name.split(QLatin1Char(':'));
    while (parts.size() < 4)
        parts.append(QString());
    return parts;
}

// The file names a natives jar of the artifact holds on the system its classifier names. The
// real LWJGL 2 and JInput jars carry these; others get a name made from the artifact.
QStringList nativeFileNames(const QString& artifact, const QString& classifier)
{
    const bool windows = classifier.contains(QStringLiteral("windows"));
    const bool mac = classifier.contains(QStringLiteral("osx")) || classifier.contains(QStringLiteral("macos"));
    const auto named = [&](const QString& base) -> QString {
        if (windows)
            return base + QStringLiteral(".dll");
        return QStringLiteral("lib") + base + (mac ? QStringLiteral(".dylib") : QStringLiteral(".so"));
    };
    if (artifact == QLatin1String("lwjgl-platform"))
        return {named(QStringLiteral("lwjgl64")), named(QStringLiteral("openal64"))};
    if (artifact == QLatin1String("jinput-platform"))
        return {named(QStringLiteral("jinput-linux64"))};
    return {named(artifact)};
}

// What the launcher must do with a vendor version file on this system, worked out from the
// file alone: the vendor's rules (an allow or disallow per system name, the last matching one
// wins), libraries with a "natives" map are unpacked, the others form the class path in order,
// and the game jar ends it.
struct Expected {
    QStringList classPath;     // below the libraries folder
    QStringList nativeJars;    // below the libraries folder
    QStringList neverFetched;  // files of other systems
};

bool appliesOnLinux(const QJsonObject& library)
{
    if (!library.contains(QStringLiteral("rules")))
        return true;
    bool allowed = false;
    for (const QJsonValue& value : library.value(QStringLiteral("rules")).toArray()) {
        const QJsonObject rule = value.toObject();
        const QJsonObject os = rule.value(QStringLiteral("os")).toObject();
        if (os.contains(QStringLiteral("name")) && os.value(QStringLiteral("name")).toString() != QLatin1String("linux"))
            continue;
        allowed = rule.value(QStringLiteral("action")).toString() == QLatin1String("allow");
    }
    return allowed;
}

Expected expectedFor(const QJsonObject& vendor)
{
    Expected expected;
    QSet<QString> names;
    for (const QJsonValue& value : vendor.value(QStringLiteral("libraries")).toArray()) {
        const QJsonObject library = value.toObject();
        const QJsonObject downloads = library.value(QStringLiteral("downloads")).toObject();
        const QJsonObject classifiers = downloads.value(QStringLiteral("classifiers")).toObject();
        const QString artifactPath = downloads.value(QStringLiteral("artifact")).toObject().value(QStringLiteral("path")).toString();
        const QJsonObject natives = library.value(QStringLiteral("natives")).toObject();
        if (!appliesOnLinux(library)) {
            if (!artifactPath.isEmpty())
                expected.neverFetched.append(artifactPath);
            for (const QJsonValue& info : classifiers)
                expected.neverFetched.append(info.toObject().value(QStringLiteral("path")).toString());
            continue;
        }
        if (!natives.isEmpty()) {
            const QString linux = natives.value(QStringLiteral("linux")).toString();
            for (auto it = classifiers.constBegin(); it != classifiers.constEnd(); ++it) {
                const QString path = it.value().toObject().value(QStringLiteral("path")).toString();
                if (it.key() == linux)
                    expected.nativeJars.append(path);
                else
                    expected.neverFetched.append(path);
            }
            continue;
        }
        // The same library twice (the vendor lists some per system) counts once, the first.
        const QStringList parts = coordinate(library.value(QStringLiteral("name")).toString());
        const QString key = parts.at(0) + QLatin1Char(':') + parts.at(1) + QLatin1Char(':') + parts.at(3);
        if (names.contains(key))
            continue;
        names.insert(key);
        expected.classPath.append(artifactPath);
    }
    const QString id = vendor.value(QStringLiteral("id")).toString();
    expected.classPath.append(QStringLiteral("com/mojang/minecraft/%1/minecraft-%1-client.jar").arg(id));
    return expected;
}

// The servers of the game's vendor and of the launcher's metadata, in one test server: every
// file under the path its vendor URL has, below a folder named after the vendor's host.
class VendorServers {
public:
    bool start() { return m_http.listen(); }
    TestHttpServer& http() { return m_http; }
    QString metaUrl() const { return m_http.url(QStringLiteral("/meta/")).toString(); }
    QString resourceUrl() const { return m_http.url(QStringLiteral("/resources/")).toString(); }

    // Serves the body where the download info's URL points, and points the info at it with the
    // body's checksum and size.
    QJsonObject serve(QJsonObject info, const QByteArray& body)
    {
        const QUrl original(info.value(QStringLiteral("url")).toString());
        const QString path = QLatin1Char('/') + original.host() + original.path();
        m_http.route(path, TestHttpServer::Response::ok(body));
        info.insert(QStringLiteral("url"), m_http.url(path).toString());
        info.insert(QStringLiteral("sha1"), sha1(body));
        info.insert(QStringLiteral("size"), body.size());
        return info;
    }

    // An asset object, where the launcher fetches objects by their hash.
    QJsonObject serveAsset(const QByteArray& body)
    {
        const QString hash = sha1(body);
        m_http.route(QStringLiteral("/resources/%1/%2").arg(hash.left(2), hash), TestHttpServer::Response::ok(body));
        return QJsonObject{{QStringLiteral("hash"), hash}, {QStringLiteral("size"), body.size()}};
    }

    // The metadata server's component file of a vendor version, as that server makes it: the
    // vendor's keys as they are, with the game arguments of newer files ("arguments", whose plain
    // entries are the template) as "minecraftArguments", which is what the launcher reads.
    // Every file named is served; gameJar is the game, nativeLibrary the content of every
    // native library file.
    void publishVersion(QJsonObject vendor, const QByteArray& gameJar, const QByteArray& nativeLibrary)
    {
        QJsonArray libraries;
        for (const QJsonValue& value : vendor.value(QStringLiteral("libraries")).toArray()) {
            QJsonObject library = value.toObject();
            const QStringList parts = coordinate(library.value(QStringLiteral("name")).toString());
            QJsonObject downloads = library.value(QStringLiteral("downloads")).toObject();
            if (downloads.contains(QStringLiteral("artifact"))) {
                // Newer versions ship natives as plain jars on the class path, in a folder per system.
                QList<TestArchive::Entry> entries{
                    TestArchive::file(QStringLiteral("standin/%1.txt").arg(parts.at(1)), parts.join(':').toUtf8())};
                if (parts.at(3).startsWith(QStringLiteral("natives-"))) {
                    for (const QString& file : nativeFileNames(parts.at(1), parts.at(3)))
                        entries.append(TestArchive::file(QStringLiteral("linux/x64/org/lwjgl/") + file, nativeLibrary));
                }
                downloads.insert(QStringLiteral("artifact"), serve(downloads.value(QStringLiteral("artifact")).toObject(), jar(entries)));
            }
            QJsonObject classifiers = downloads.value(QStringLiteral("classifiers")).toObject();
            for (auto it = classifiers.begin(); it != classifiers.end(); ++it) {
                QList<TestArchive::Entry> entries{TestArchive::file(QStringLiteral("META-INF/CODESIGN.SF"), "signature")};
                for (const QString& file : nativeFileNames(parts.at(1), it.key()))
                    entries.append(TestArchive::file(file, nativeLibrary));
                it.value() = serve(it.value().toObject(), jar(entries));
            }
            if (!classifiers.isEmpty())
                downloads.insert(QStringLiteral("classifiers"), classifiers);
            if (library.contains(QStringLiteral("downloads")))
                library.insert(QStringLiteral("downloads"), downloads);
            libraries.append(library);
        }
        vendor.insert(QStringLiteral("libraries"), libraries);

        QJsonObject downloads = vendor.value(QStringLiteral("downloads")).toObject();
        for (auto it = downloads.begin(); it != downloads.end(); ++it)
            it.value() = serve(it.value().toObject(), it.key() == QLatin1String("client") ? gameJar : jar({}));
        vendor.insert(QStringLiteral("downloads"), downloads);

        if (vendor.contains(QStringLiteral("logging"))) {
            QJsonObject logging = vendor.value(QStringLiteral("logging")).toObject();
            QJsonObject client = logging.value(QStringLiteral("client")).toObject();
            client.insert(QStringLiteral("file"), serve(client.value(QStringLiteral("file")).toObject(), "<Configuration/>"));
            logging.insert(QStringLiteral("client"), client);
            vendor.insert(QStringLiteral("logging"), logging);
        }

        // A stand-in index with a few objects; the old versions' index wants them as files.
        QJsonObject assetIndex = vendor.value(QStringLiteral("assetIndex")).toObject();
        const QString indexId = assetIndex.value(QStringLiteral("id")).toString();
        QJsonObject index{{QStringLiteral("objects"),
                           QJsonObject{{QStringLiteral("sound/step/grass1.ogg"), serveAsset("grass step of " + indexId.toUtf8())},
                                       {QStringLiteral("lang/en_us.lang"), serveAsset("language of " + indexId.toUtf8())}}}};
        if (indexId == QLatin1String("pre-1.6"))
            index.insert(QStringLiteral("map_to_resources"), true);
        const QByteArray indexBody = QJsonDocument(index).toJson(QJsonDocument::Compact);
        assetIndex = serve(assetIndex, indexBody);
        assetIndex.insert(QStringLiteral("totalSize"), 64);
        vendor.insert(QStringLiteral("assetIndex"), assetIndex);

        if (!vendor.contains(QStringLiteral("minecraftArguments"))) {
            QStringList arguments;
            for (const QJsonValue& argument :
                 vendor.value(QStringLiteral("arguments")).toObject().value(QStringLiteral("game")).toArray()) {
                if (argument.isString())
                    arguments.append(argument.toString());
            }
            vendor.insert(QStringLiteral("minecraftArguments"), arguments.join(QLatin1Char(' ')));
        }
        vendor.insert(QStringLiteral("name"), QStringLiteral("Minecraft"));

        const QString id = vendor.value(QStringLiteral("id")).toString();
        m_meta.addVersion(QStringLiteral("net.minecraft"), id, vendor, true, vendor.value(QStringLiteral("releaseTime")).toString());
        m_meta.publish();
        m_published = QJsonDocument(vendor).toJson();
    }

    // The last component file as served.
    QByteArray published() const { return m_published; }

private:
    TestHttpServer m_http;
    TestMetadataRepo m_meta{m_http};
    QByteArray m_published;
};

// What one launch showed: the launch log, the game's command line as the system shows it
// (read while the game waited for its last script line) and what the natives folder held then.
struct LaunchRun {
    bool finished = false;
    bool succeeded = false;
    QString failReason;
    QStringList log;
    QByteArray commandLine;  // NUL-separated, as /proc gives it
    QString nativesFolder;
    QStringList nativesFiles;

    QString logText() const { return log.join(QLatin1Char('\n')); }
    // The values of the game's lines that begin with prefix, in order.
    QStringList game(const QString& prefix) const
    {
        QStringList values;
        for (const QString& line : log) {
            if (line.startsWith(prefix))
                values.append(line.mid(prefix.size()));
        }
        return values;
    }
    QString gameArgument(const QString& option) const
    {
        const QStringList arguments = game(QStringLiteral("arg: "));
        const qsizetype at = arguments.indexOf(option);
        return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QStringLiteral("<missing>");
    }
};

}  // namespace

class RealGameLaunchTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_tools;
    QByteArray m_gameJar;
    QByteArray m_nativeLibrary;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::optional<ScopedCurrentFolder> m_currentFolder;
    std::unique_ptr<LaunchServices> m_services;
    std::unique_ptr<VendorServers> m_servers;
    std::unique_ptr<GameInstanceFolder> m_folder;
    std::unique_ptr<MinecraftInstance> m_instance;

    QString librariesFolder() const { return QFileInfo(m_dir->filePath(QStringLiteral("libraries"))).canonicalFilePath(); }

    // An instance of the published version whose game loads the listed native libraries.
    void openInstance(const QString& version, const QStringList& natives)
    {
        m_folder->writeComponents(
            QStringLiteral(R"([{"uid": "net.minecraft", "version": "%1", "important": true}])").arg(version).toUtf8());
        m_instance = m_folder->open(m_services->settings());
        const SettingsObjectPtr s = m_instance->settings();
        s->set(QStringLiteral("OverrideJavaArgs"), true);
        s->set(QStringLiteral("JvmArgs"), QString(QStringLiteral("-Dstandin.natives=") + natives.join(QLatin1Char(','))));
    }

    LaunchRun launch()
    {
        LaunchRun run;
        const LaunchTask::Ptr task = m_instance->createLaunchTask(onlineSession(), nullptr);
        run.nativesFolder = QFileInfo(task->nativesFolder()).absoluteFilePath();
        connect(task.get(), &LaunchTask::readyForLaunch, task.get(), [&] {
            QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(task->pid()));
            if (commandLine.open(QIODevice::ReadOnly))
                run.commandLine = commandLine.readAll();
            run.nativesFiles = QDir(run.nativesFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            task->proceed();
        });
        task->start();
        run.finished = QTest::qWaitFor([&] { return task->isFinished(); }, kLaunchTimeoutMs);
        run.succeeded = task->wasSuccessful();
        run.failReason = task->failReason();
        const auto model = task->getLogModel();
        for (int row = 0; row < model->rowCount(); ++row)
            run.log.append(model->data(model->index(row)).toString());
        return run;
    }

    // The class path the game saw, below the libraries folder; the Java-side launcher's jar,
    // which ends it, left out.
    QStringList classPathSeen(const LaunchRun& run) const
    {
        QStringList entries = run.game(QStringLiteral("cp: "));
        if (!entries.isEmpty() && entries.last().endsWith(QStringLiteral("/Brevant.jar")))
            entries.removeLast();
        const QDir libraries(librariesFolder());
        for (QString& entry : entries)
            entry = libraries.relativeFilePath(QFileInfo(entry).canonicalFilePath());
        return entries;
    }

    QStringList requestedPaths() const
    {
        QStringList paths;
        for (const TestHttpServer::Request& request : m_servers->http().requests())
            paths.append(request.path);
        return paths;
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* tool : {"java", "javac", "jar"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP("No JDK on this machine");
        }
        QVERIFY2(QFileInfo::exists(QStringLiteral(TARVEL_BINARY_DIR "/jars/Brevant.jar")), "the jars of this build are missing");
        m_nativeLibrary = TestUtil::readFile(QStringLiteral(STANDIN_NATIVE_LIBRARY));
        QVERIFY2(m_nativeLibrary.startsWith("\x7f"
                                            "ELF"),
                 "the test's native library was not built");

        // The stand-in game, compiled for the oldest Java a game version asks for.
        const QString source = TestUtil::dataPath(QStringLiteral("launch/standin"));
        const QString classes = m_tools.filePath(QStringLiteral("classes"));
        QProcess javac;
        javac.setProcessChannelMode(QProcess::MergedChannels);
        javac.start(QStandardPaths::findExecutable(QStringLiteral("javac")),
                    {QStringLiteral("--release"), QStringLiteral("8"), QStringLiteral("-Xlint:-options"), QStringLiteral("-d"), classes,
                     source + QStringLiteral("/org/tarvel/standin/StandInGame.java"),
                     source + QStringLiteral("/net/minecraft/client/main/Main.java"),
                     source + QStringLiteral("/net/minecraft/launchwrapper/Launch.java")});
        QVERIFY(javac.waitForFinished(120000));
        QVERIFY2(javac.exitCode() == 0, javac.readAll().constData());
        QList<TestArchive::Entry> entries;
        QDirIterator it(classes, {QStringLiteral("*.class")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            entries.append(TestArchive::file(QDir(classes).relativeFilePath(path), TestUtil::readFile(path)));
        }
        QCOMPARE(entries.size(), 3);
        m_gameJar = jar(entries);
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The shared game files are found relative to the data folder, as in the program.
        m_currentFolder.emplace(m_dir->path());
        QVERIFY(m_currentFolder->entered());
        m_servers = std::make_unique<VendorServers>();
        QVERIFY(m_servers->start());
        m_services = std::make_unique<LaunchServices>(m_dir->path());
        m_services->set(QStringLiteral("MetaURLOverride"), m_servers->metaUrl());
        m_services->set(QStringLiteral("ResourceURLOverride"), m_servers->resourceUrl());
        m_services->set(QStringLiteral("JavaPath"), QStandardPaths::findExecutable(QStringLiteral("java")));
        m_services->set(QStringLiteral("MinMemAlloc"), 64);
        m_services->set(QStringLiteral("MaxMemAlloc"), 256);
        m_folder = std::make_unique<GameInstanceFolder>(m_dir->filePath(QStringLiteral("instances/inst")));
    }
    void cleanup()
    {
        m_instance.reset();
        m_folder.reset();
        m_services.reset();
        m_servers.reset();
        m_currentFolder.reset();
        m_dir.reset();
    }

    // First in this file: the natives folders of this process's launches count from 0.
    void gameLoadsItsNativesFromTheLaunchFolder()
    {
        const QString libraryPath = QStringLiteral("org/tarvel/test/standin-native/1.0/standin-native-1.0-natives-linux.jar");
        const QJsonObject nativesJar{{QStringLiteral("path"), libraryPath},
                                     {QStringLiteral("url"), QString(QStringLiteral("https://libraries.example.org/") + libraryPath)}};
        const QJsonObject version{
            {QStringLiteral("id"), QStringLiteral("1.0-natives")},
            {QStringLiteral("mainClass"), QStringLiteral("net.minecraft.client.main.Main")},
            {QStringLiteral("minecraftArguments"),
             QStringLiteral("--username ${auth_player_name} --accessToken ${auth_access_token} --gameDir ${game_directory}")},
            {QStringLiteral("releaseTime"), QStringLiteral("2020-01-01T00:00:00+00:00")},
            {QStringLiteral("assetIndex"), QJsonObject{{QStringLiteral("id"), QStringLiteral("natives")},
                                                       {QStringLiteral("url"), QStringLiteral("https://meta.example.org/natives.json")}}},
            {QStringLiteral("downloads"),
             QJsonObject{
                 {QStringLiteral("client"), QJsonObject{{QStringLiteral("url"), QStringLiteral("https://files.example.org/client.jar")}}}}},
            {QStringLiteral("libraries"),
             QJsonArray{QJsonObject{
                 {QStringLiteral("name"), QStringLiteral("org.tarvel.test:standin-native:1.0")},
                 {QStringLiteral("natives"), QJsonObject{{QStringLiteral("linux"), QStringLiteral("natives-linux")},
                                                         {QStringLiteral("linux-arm64"), QStringLiteral("natives-linux")}}},
                 {QStringLiteral("downloads"),
                  QJsonObject{{QStringLiteral("classifiers"), QJsonObject{{QStringLiteral("natives-linux"), nativesJar}}}}},
             }}},
        };
        m_servers->publishVersion(version, m_gameJar, m_nativeLibrary);
        openInstance(QStringLiteral("1.0-natives"), {QStringLiteral("standin-native")});

        for (const QString& expectedFolder : {QStringLiteral("natives-0"), QStringLiteral("natives-1")}) {
            const LaunchRun run = launch();
            QVERIFY2(run.finished && run.succeeded, qPrintable(run.failReason + "\n" + run.logText()));
            QCOMPARE(QFileInfo(run.nativesFolder).fileName(), expectedFolder);
            QCOMPARE(run.nativesFiles, QStringList{QStringLiteral("libstandin-native.so")});
            QCOMPARE(run.game(QStringLiteral("native standin-native: ")), QStringList{QStringLiteral("loaded")});
            for (const char* property :
                 {"java.library.path", "jna.tmpdir", "org.lwjgl.system.SharedLibraryExtractPath", "io.netty.native.workdir"})
                QCOMPARE(run.game(QStringLiteral("property %1: ").arg(QLatin1String(property))), QStringList{run.nativesFolder});

            // The launch log names the folder that was used.
            const qsizetype at = run.log.indexOf(QStringLiteral("Natives path:"));
            QVERIFY2(at >= 0, qPrintable(run.logText()));
            QCOMPARE(run.log.value(at + 1), QString(QStringLiteral("  ") + run.nativesFolder));

            // The game got its token on its standard input; the command line that anyone can read has no secret.
            QCOMPARE(run.gameArgument(QStringLiteral("--accessToken")), QStringLiteral("<ACCESS TOKEN>"));
            QVERIFY(!run.commandLine.isEmpty());
            const QByteArray libraryPath = QByteArray("-Djava.library.path=") + run.nativesFolder.toUtf8() + '\0';
            QVERIFY(run.commandLine.contains(libraryPath));
            QVERIFY(!run.commandLine.contains(accessToken.toUtf8()));
            QVERIFY(!run.commandLine.contains(profileId.toUtf8()));
            QVERIFY(!run.logText().contains(accessToken));

            // Its natives go with the launch.
            QVERIFY(!QFileInfo::exists(run.nativesFolder));
        }
    }

    void vendorVersionStarts_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("natives");

        // LWJGL 2: natives jars, unpacked for the library path.
        QTest::newRow("1.12.2") << QStringLiteral("1.12.2.json") << QStringList{"lwjgl64", "openal64", "jinput-linux64", "text2speech"};
        // LWJGL 3: natives in class-path jars per system, unpacked by the game itself.
        QTest::newRow("1.21.4") << QStringLiteral("1.21.4.json") << QStringList{};
        // Old LWJGL 2 and assets as plain files in the game's resources folder.
        QTest::newRow("b1.7.3") << QStringLiteral("b1.7.3.json") << QStringList{"lwjgl64", "openal64", "jinput-linux64"};
    }
    void vendorVersionStarts()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, natives);
        if (QSysInfo::currentCpuArchitecture() != QLatin1String("x86_64"))
            QSKIP("The vendor's files of these versions name x86 natives only");

        const QByteArray file = TestUtil::readData(QStringLiteral("launch/vendor/") + fixture);
        const QJsonObject vendor = QJsonDocument::fromJson(file).object();
        QVERIFY(!vendor.isEmpty());
        const QString id = vendor.value(QStringLiteral("id")).toString();
        const Expected expected = expectedFor(vendor);
        m_servers->publishVersion(vendor, m_gameJar, m_nativeLibrary);
        // Nothing of this test may reach the vendor's real servers.
        QVERIFY(!m_servers->published().contains("https://"));
        openInstance(id, natives);

        const LaunchRun run = launch();
        QVERIFY2(run.finished && run.succeeded, qPrintable(run.failReason + "\n" + run.logText().right(6000)));
        QCOMPARE(run.game(QStringLiteral("main: ")), QStringList{vendor.value(QStringLiteral("mainClass")).toString()});
        QCOMPARE(run.game(QStringLiteral("game over")).size(), 1);

        // Exactly the libraries of this system, in the file's order, then the game.
        QCOMPARE(classPathSeen(run), expected.classPath);
        for (const QString& path : expected.nativeJars)
            QVERIFY2(QFileInfo::exists(QDir(librariesFolder()).filePath(path)), qPrintable(path));
        const QStringList requested = requestedPaths();
        for (const QString& path : expected.neverFetched) {
            for (const QString& seen : requested)
                QVERIFY2(!seen.endsWith(QLatin1Char('/') + path), qPrintable(seen));
        }

        // The natives of the Java's architecture, unpacked where the game looks for them.
        QStringList unpacked;
        for (const QString& name : natives) {
            unpacked.append(QStringLiteral("lib%1.so").arg(name));
            QCOMPARE(run.game(QStringLiteral("native %1: ").arg(name)), QStringList{QStringLiteral("loaded")});
        }
        unpacked.sort();
        QCOMPARE(run.nativesFiles, unpacked);
        QCOMPARE(run.game(QStringLiteral("property java.library.path: ")), QStringList{run.nativesFolder});
        QCOMPARE(run.game(QStringLiteral("property org.lwjgl.system.SharedLibraryExtractPath: ")), QStringList{run.nativesFolder});

        // The argument template is filled: no placeholder is left, the values are this launch's.
        const QStringList arguments = run.game(QStringLiteral("arg: "));
        QVERIFY(!arguments.isEmpty());
        for (const QString& argument : arguments)
            QVERIFY2(!argument.contains(QStringLiteral("${")), qPrintable(arguments.join(' ')));
        const QString gameRoot = QFileInfo(m_instance->gameRoot()).canonicalFilePath();
        QCOMPARE(QFileInfo(run.gameArgument(QStringLiteral("--gameDir"))).canonicalFilePath(), gameRoot);
        const QString assetsId = vendor.value(QStringLiteral("assetIndex")).toObject().value(QStringLiteral("id")).toString();
        if (vendor.value(QStringLiteral("minecraftArguments")).toString().contains(QStringLiteral("${auth_session}"))) {
            // The old template names the player and the session by position.
            QCOMPARE(arguments.mid(0, 2), (QStringList{QStringLiteral("Steve"), QStringLiteral("<SESSION ID>")}));
        } else {
            QCOMPARE(run.gameArgument(QStringLiteral("--username")), QStringLiteral("Steve"));
            QCOMPARE(run.gameArgument(QStringLiteral("--version")), id);
            QCOMPARE(run.gameArgument(QStringLiteral("--assetIndex")), assetsId);
            QCOMPARE(run.gameArgument(QStringLiteral("--accessToken")), QStringLiteral("<ACCESS TOKEN>"));
            QCOMPARE(run.gameArgument(QStringLiteral("--uuid")), QStringLiteral("<PROFILE ID>"));
        }
        QVERIFY(!run.commandLine.isEmpty());
        QVERIFY(!run.commandLine.contains(accessToken.toUtf8()));

        if (assetsId == QLatin1String("pre-1.6")) {
            // The old game reads its assets from plain files in its resources folder.
            const QString resources = QDir(gameRoot).filePath(QStringLiteral("resources"));
            QCOMPARE(TestUtil::readFile(QDir(resources).filePath(QStringLiteral("sound/step/grass1.ogg"))),
                     QByteArray("grass step of pre-1.6"));
            QCOMPARE(TestUtil::readFile(QDir(resources).filePath(QStringLiteral("lang/en_us.lang"))), QByteArray("language of pre-1.6"));
            QCOMPARE(QFileInfo(run.gameArgument(QStringLiteral("--assetsDir"))).canonicalFilePath(),
                     QFileInfo(resources).canonicalFilePath());
        } else {
            QVERIFY(!QFileInfo::exists(QDir(gameRoot).filePath(QStringLiteral("resources/sound"))));
        }
    }

    void commandLineLimits_data()
    {
        QTest::addColumn<int>("arguments");
        QTest::addColumn<int>("argumentSize");
        QTest::addColumn<int>("variableSize");
        QTest::addColumn<QString>("reason");

        // Without a stack limit the system allows more than a test should write.
        const long argMax = sysconf(_SC_ARG_MAX);
        if (argMax <= 0 || argMax > 64L * 1024 * 1024)
            QSKIP("This system sets no usable argument limit");
        QTest::newRow("a usual command") << 200 << 300 << 300 << QString();
        QTest::newRow("one argument over its limit") << 3 << 200 * 1024 << 300 << QStringLiteral("The Java argument \"aaaa");
        QTest::newRow("one variable over its limit")
            << 3 << 300 << 200 * 1024 << QStringLiteral("The environment variable HUGE of the game is too long");
        QTest::newRow("all over the system's limit")
            << int(argMax / (64 * 1024) + 2) << 64 * 1024 << 300 << QStringLiteral("The game's command line and environment are too long");
    }
    void commandLineLimits()
    {
        QFETCH(int, arguments);
        QFETCH(int, argumentSize);
        QFETCH(int, variableSize);
        QFETCH(QString, reason);
        QStringList command{QStringLiteral("/usr/bin/java")};
        for (int i = 0; i < arguments; ++i)
            command.append(QString(argumentSize, QLatin1Char('a' + i % 26)));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HUGE"), QString(variableSize, QLatin1Char('v')));
        const QString error = LauncherPartLaunch::commandLineTooLong(command, environment);
        if (reason.isEmpty())
            QCOMPARE(error, QString());
        else
            QVERIFY2(error.startsWith(reason), qPrintable(error.left(300)));
    }

    void tooLongCommandLineFailsClearly()
    {
        const QJsonObject version{
            {QStringLiteral("id"), QStringLiteral("1.0-long")},
            {QStringLiteral("mainClass"), QStringLiteral("net.minecraft.client.main.Main")},
            {QStringLiteral("releaseTime"), QStringLiteral("2020-01-01T00:00:00+00:00")},
            {QStringLiteral("assetIndex"), QJsonObject{{QStringLiteral("id"), QStringLiteral("long")},
                                                       {QStringLiteral("url"), QStringLiteral("https://meta.example.org/long.json")}}},
            {QStringLiteral("downloads"),
             QJsonObject{
                 {QStringLiteral("client"), QJsonObject{{QStringLiteral("url"), QStringLiteral("https://files.example.org/client.jar")}}}}},
            {QStringLiteral("libraries"), QJsonArray{}},
        };
        m_servers->publishVersion(version, m_gameJar, m_nativeLibrary);
        openInstance(QStringLiteral("1.0-long"), {});
        m_instance->settings()->set(QStringLiteral("JvmArgs"), QString(QStringLiteral("-Dhuge=") + QString(300 * 1024, QLatin1Char('x'))));
        const LaunchRun run = launch();
        QVERIFY(run.finished);
        QVERIFY(!run.succeeded);
        QVERIFY2(run.failReason.startsWith(QStringLiteral("The Java argument \"-Dhuge=xxx")), qPrintable(run.failReason.left(300)));
        QVERIFY(run.commandLine.isEmpty());
        QVERIFY(run.game(QStringLiteral("main: ")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(RealGameLaunchTest)
#include "tst_RealGameLaunch.moc"
