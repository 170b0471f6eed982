#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include "FakeIdentityServer.h"
#include "GameInstanceCreator.h"
#include "GameServers.h"
#include "LauncherSandbox.h"
#include "TestUtil.h"
#include "settings/INIFile.h"

// The whole road of a launch from the command line, with real processes: the program fetches
// what the instance misses from servers on 127.0.0.1, starts the test game through the
// Java-side launcher, runs the instance's commands around it, records the play time and ends
// with the game's verdict.
namespace {

const QString program = QStringLiteral(TARVEL_BINARY_DIR "/app/dorozozirivodu");
constexpr int kLaunchTimeoutMs = 30000;

// One run of the program in the sandbox: its own temporary folder, home and runtime folder,
// headless. The test's event loop keeps turning while it waits, for the servers it runs.
class LauncherRun {
public:
    LauncherRun(const QString& sandbox, const QStringList& arguments)
    {
        m_process.setProcessEnvironment(launcherSandboxEnvironment(sandbox));
        m_process.setWorkingDirectory(sandbox);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, arguments);
    }
    ~LauncherRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Waits for the end; the exit code, or -1 after a crash or when time ran out.
    int exitCode(int timeout = kLaunchTimeoutMs)
    {
        (void)QTest::qWaitFor(
            [this] {
                m_output += m_process.readAll();
                return m_process.state() == QProcess::NotRunning;
            },
            timeout);
        m_output += m_process.readAll();
        if (m_process.state() != QProcess::NotRunning || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }
    QByteArray output() const { return m_output; }

private:
    QProcess m_process;
    QByteArray m_output;
};

// The arguments the game printed into its marker file, and the folder it ran in.
struct Marker {
    bool exists = false;
    QString folder;
    QString native;  // what loading the native library gave
    QString libraryPath;
    QStringList arguments;

    QString value(const QString& option) const
    {
        const int at = arguments.indexOf(option);
        return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
    }
};

Marker readMarker(const QString& path)
{
    Marker marker;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return marker;
    marker.exists = true;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("dir: ")))
            marker.folder = line.mid(5);
        else if (line.startsWith(QStringLiteral("native: ")))
            marker.native = line.mid(8);
        else if (line.startsWith(QStringLiteral("librarypath: ")))
            marker.libraryPath = line.mid(13);
        else if (line.startsWith(QStringLiteral("arg: ")))
            marker.arguments.append(line.mid(5));
    }
    return marker;
}

// Files below folder (relative paths) whose content holds any of the texts.
QStringList filesContaining(const QString& folder, const QStringList& texts, const QStringList& skipped)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        if (skipped.contains(relative))
            continue;
        const QByteArray content = TestUtil::readFile(path);
        for (const QString& text : texts) {
            if (!text.isEmpty() && content.contains(text.toUtf8()))
                found.append(relative + QStringLiteral(" holds ") + text);
        }
    }
    return found;
}

// An instance folder as a new user's first instance is before any launch: its component list
// names the game version, and nothing of the version is stored yet.
void writeFreshInstance(const QString& folder, const QString& name)
{
    TestUtil::writeFile(QDir(folder).filePath(QStringLiteral("instance.cfg")),
                        QStringLiteral("[General]\nInstanceType=OneSix\nname=%1\n").arg(name).toUtf8());
    const QJsonObject component{{QStringLiteral("uid"), QStringLiteral("net.minecraft")},
                                {QStringLiteral("version"), QString::fromLatin1(GameServers::kVersion)},
                                {QStringLiteral("important"), true}};
    const QJsonObject pack{{QStringLiteral("formatVersion"), 1}, {QStringLiteral("components"), QJsonArray{component}}};
    TestUtil::writeFile(QDir(folder).filePath(QStringLiteral("zvt-pack.json")), QJsonDocument(pack).toJson());
}

// The accounts file with one offline account, as the offline account dialog makes it.
QByteArray offlineAccounts(const QString& name)
{
    const QJsonObject account{
        {QStringLiteral("type"), QStringLiteral("Offline")},
        {QStringLiteral("profile"),
         QJsonObject{{QStringLiteral("id"), QStringLiteral("6f1a0b5a4d3c2b1a0f9e8d7c6b5a4938")}, {QStringLiteral("name"), name}}},
    };
    return QJsonDocument(QJsonObject{{QStringLiteral("formatVersion"), 3}, {QStringLiteral("accounts"), QJsonArray{account}}}).toJson();
}

}  // namespace

class LaunchEndToEndTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_sandbox;
    GameServers m_servers;
    QString m_data;
    QString m_instanceId;

    QString data(const QString& relative) const { return QDir(m_data).filePath(relative); }
    QString sandbox(const QString& relative) const { return m_sandbox.filePath(relative); }
    QString instanceFolder() const { return data(QStringLiteral("instances/") + m_instanceId); }
    QString marker() const { return sandbox(QStringLiteral("out/marker.txt")); }

    void writeSettings(const QMap<QString, QString>& extra = {})
    {
        TestUtil::writeFile(data(QStringLiteral("dorozozirivodu.cfg")), launcherSettingsFile(extra));
    }

    QMap<QString, QString> serverSettings() const
    {
        return {{QStringLiteral("MetaURLOverride"), m_servers.metaUrl()}, {QStringLiteral("ResourceURLOverride"), m_servers.resourceUrl()}};
    }

    // Nobody is at these runs' screen: a failed launch would open its console and the crash
    // assistant and wait for somebody to close them.
    static QMap<QString, QString> unattended(QMap<QString, QString> settings)
    {
        settings.insert(QStringLiteral("ShowConsoleOnError"), QStringLiteral("false"));
        settings.insert(QStringLiteral("CrashAssistantEnabled"), QStringLiteral("false"));
        return settings;
    }

    // The game's environment (the instance's own variables) and its commands, in instance.cfg.
    void configureInstance(int exitCode, int playMs = 0)
    {
        const QString config = QDir(instanceFolder()).filePath(QStringLiteral("instance.cfg"));
        INIFile ini;
        QVERIFY(ini.loadFile(config));
        const QJsonObject environment{{QStringLiteral("GAME_MARKER"), marker()},
                                      {QStringLiteral("GAME_EXIT"), QString::number(exitCode)},
                                      {QStringLiteral("GAME_SLEEP_MS"), QString::number(playMs)}};
        ini.insert(QStringLiteral("OverrideEnv"), true);
        ini.insert(QStringLiteral("Env"), QString::fromUtf8(QJsonDocument(environment).toJson(QJsonDocument::Compact)));
        ini.insert(QStringLiteral("OverrideCommands"), true);
        ini.insert(QStringLiteral("PreLaunchCommand"), QString(QStringLiteral("/bin/sh ") + sandbox(QStringLiteral("pre.sh"))));
        ini.insert(QStringLiteral("PostExitCommand"), QString(QStringLiteral("/bin/sh ") + sandbox(QStringLiteral("post.sh"))));
        QVERIFY(ini.saveFile(config));
        QFile::remove(marker());
        QFile::remove(sandbox(QStringLiteral("out/pre.txt")));
        QFile::remove(sandbox(QStringLiteral("out/post.txt")));
    }

    QStringList launcherLogs() const
    {
        QStringList logs;
        for (const QString& name : QDir(data(QStringLiteral("logs"))).entryList(QDir::Files))
            logs.append(QString::fromUtf8(TestUtil::readFile(data(QStringLiteral("logs/") + name))));
        return logs;
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* tool : {"java", "javac", "jar"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP("No JDK on this machine");
        }
        QVERIFY(m_sandbox.isValid());
        QVERIFY2(QFileInfo::exists(QStringLiteral(TARVEL_BINARY_DIR "/jars/Brevant.jar")), "the jars of this build are missing");
        QString error;
        QVERIFY2(GameServers::build(sandbox(QStringLiteral("game")), &error), qPrintable(error));
        QVERIFY(m_servers.start(sandbox(QStringLiteral("game"))));

        m_data = sandbox(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(m_data));
        QVERIFY(QDir().mkpath(sandbox(QStringLiteral("out"))));
        m_instanceId = GameInstanceCreator::create(m_data, m_servers, QStringLiteral("Tiny Game"), &error);
        QVERIFY2(!m_instanceId.isEmpty(), qPrintable(error));

        TestUtil::writeFile(sandbox(QStringLiteral("pre.sh")),
                            QStringLiteral("echo \"$INST_ID\" > %1\npwd >> %1\n").arg(sandbox(QStringLiteral("out/pre.txt"))).toUtf8());
        // The game has ended before this runs: its marker is there.
        TestUtil::writeFile(sandbox(QStringLiteral("post.sh")),
                            QStringLiteral("if [ -f \"$GAME_MARKER\" ]; then echo after-game; else echo before-game; fi > %1\n")
                                .arg(sandbox(QStringLiteral("out/post.txt")))
                                .toUtf8());
    }

    void createdInstanceHasTheGame()
    {
        // The creation fetched the version's metadata and its files.
        QVERIFY(QFileInfo::exists(data(QStringLiteral("meta/net.minecraft/%1.json").arg(QString::fromLatin1(GameServers::kVersion)))));
        QVERIFY(QFileInfo::exists(data(QStringLiteral("libraries/") + QString::fromLatin1(GameServers::kLibraryPath))));
        const QString pack = QString::fromUtf8(TestUtil::readFile(QDir(instanceFolder()).filePath(QStringLiteral("zvt-pack.json"))));
        QVERIFY2(pack.contains(QString::fromLatin1(GameServers::kVersion)), qPrintable(pack));
    }

    void offlineLaunchFetchesMissingFilesAndPlays()
    {
        // The library and the asset went missing since: the launch must fetch them again.
        const QString library = data(QStringLiteral("libraries/") + QString::fromLatin1(GameServers::kLibraryPath));
        const QString asset = data(QStringLiteral("assets/objects/%1/%2").arg(m_servers.assetHash().left(2), m_servers.assetHash()));
        QVERIFY(QFile::remove(library));
        QFile::remove(asset);
        writeSettings(serverSettings());
        configureInstance(0, 1200);

        LauncherRun run(sandbox(QString()), {QStringLiteral("--dir"), m_data, QStringLiteral("--launch"), m_instanceId,
                                             QStringLiteral("--offline"), QStringLiteral("Player")});
        const int exitCode = run.exitCode();
        QVERIFY2(exitCode == 0, run.output().right(4000).constData());

        QVERIFY(QFileInfo::exists(library));
        QVERIFY(QFileInfo::exists(asset));
        const Marker game = readMarker(marker());
        QVERIFY2(game.exists, run.output().right(4000).constData());
        QCOMPARE(game.value(QStringLiteral("--username")), QStringLiteral("Player"));
        QCOMPARE(game.value(QStringLiteral("--version")), QString::fromLatin1(GameServers::kVersion));
        QCOMPARE(game.value(QStringLiteral("--assetIndex")), QString::fromLatin1(GameServers::kAssetIndex));
        // An offline game gets no token of any account.
        QCOMPARE(game.value(QStringLiteral("--accessToken")), QStringLiteral("0"));
        const QString instanceRoot = QFileInfo(instanceFolder()).canonicalFilePath();
        QVERIFY2(QFileInfo(game.folder).canonicalFilePath().startsWith(instanceRoot + QLatin1Char('/')), qPrintable(game.folder));
        QCOMPARE(QFileInfo(game.value(QStringLiteral("--gameDir"))).canonicalFilePath(), QFileInfo(game.folder).canonicalFilePath());
        // The game loaded its native library from the folder of this launch, the first of the run,
        // which goes with the launch.
        QCOMPARE(game.native, QStringLiteral("loaded"));
        QCOMPARE(game.libraryPath, instanceRoot + QStringLiteral("/natives-0"));
        QVERIFY(!QFileInfo::exists(game.libraryPath));
        // The instance's icon waits in the game folder for the game window.
        QCOMPARE(QImage(QDir(game.folder).filePath(QStringLiteral("icon.png"))).size(), QSize(128, 128));

        // The commands ran around the game, in the game's folder, with the instance's variables.
        const QStringList pre = QString::fromUtf8(TestUtil::readFile(sandbox(QStringLiteral("out/pre.txt")))).split(QLatin1Char('\n'));
        QCOMPARE(pre.value(0), m_instanceId);
        QCOMPARE(QFileInfo(pre.value(1)).canonicalFilePath(), QFileInfo(game.folder).canonicalFilePath());
        QCOMPARE(TestUtil::readFile(sandbox(QStringLiteral("out/post.txt"))), QByteArray("after-game\n"));

        // The play time of the session is on record.
        const QJsonArray sessions =
            QJsonDocument::fromJson(TestUtil::readFile(QDir(instanceFolder()).filePath(QStringLiteral("playtime.json"))))
                .object()
                .value(QStringLiteral("sessions"))
                .toArray();
        QCOMPARE(sessions.size(), 1);
        QVERIFY(sessions.first().toObject().value(QStringLiteral("seconds")).toDouble() >= 1);
        INIFile config;
        QVERIFY(config.loadFile(QDir(instanceFolder()).filePath(QStringLiteral("instance.cfg"))));
        QVERIFY(config.get(QStringLiteral("totalTimePlayed"), 0).toLongLong() >= 1);
        QVERIFY(config.get(QStringLiteral("lastLaunchTime"), 0).toLongLong() > 0);
    }

    void failingGameFailsTheLaunch()
    {
        writeSettings(unattended(serverSettings()));
        configureInstance(1);
        LauncherRun run(sandbox(QString()), {QStringLiteral("--dir"), m_data, QStringLiteral("--launch"), m_instanceId,
                                             QStringLiteral("--offline"), QStringLiteral("Player")});
        const int exitCode = run.exitCode();
        QCOMPARE(exitCode, 1);
        // The game did run: the failure is its exit code, not a launch that never got there.
        QVERIFY2(readMarker(marker()).exists, run.output().right(4000).constData());
        // The steps after a failed one do not run: the post-exit command follows a game that ended well.
        QVERIFY(!QFileInfo::exists(sandbox(QStringLiteral("out/post.txt"))));
        // A failed session still counts.
        const QJsonArray sessions =
            QJsonDocument::fromJson(TestUtil::readFile(QDir(instanceFolder()).filePath(QStringLiteral("playtime.json"))))
                .object()
                .value(QStringLiteral("sessions"))
                .toArray();
        QCOMPARE(sessions.size(), 2);
    }

    void onlineLaunchKeepsTheTokenOutOfTheLogs()
    {
        // A signed-in account as the accounts layer stores it. Loaded afresh, it is checked with
        // the sign-in services before the launch, which hand out a new game token.
        FakeIdentityServer identity;
        QVERIFY(identity.start());
        const QString storedRefresh = QStringLiteral("msa-refresh-stored-e2e");
        const QString storedGameToken = QStringLiteral("game-token-stored-e2e");
        identity.acceptRefreshToken(storedRefresh);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const auto token = [now](const QString& value, qint64 lifetime) {
            return QJsonObject{
                {QStringLiteral("token"), value}, {QStringLiteral("iat"), double(now)}, {QStringLiteral("exp"), double(now + lifetime)}};
        };
        QJsonObject msa = token(QStringLiteral("msa-access-stored-e2e"), 3600);
        msa.insert(QStringLiteral("refresh_token"), storedRefresh);
        const QJsonObject account{
            {QStringLiteral("type"), QStringLiteral("MSA")},
            {QStringLiteral("msa-client-id"), identity.clientId},
            {QStringLiteral("msa"), msa},
            {QStringLiteral("ygg"), token(storedGameToken, 86400)},
            {QStringLiteral("profile"),
             QJsonObject{{QStringLiteral("id"), identity.profileId}, {QStringLiteral("name"), identity.profileName}}},
            {QStringLiteral("entitlement"),
             QJsonObject{{QStringLiteral("ownsMinecraft"), true}, {QStringLiteral("canPlayMinecraft"), true}}},
            {QStringLiteral("active"), true},
        };
        const QByteArray accounts =
            QJsonDocument(QJsonObject{{QStringLiteral("formatVersion"), 3}, {QStringLiteral("accounts"), QJsonArray{account}}}).toJson();
        TestUtil::writeFile(data(QStringLiteral("accounts.json")), accounts);
        QFile::setPermissions(data(QStringLiteral("accounts.json")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        QMap<QString, QString> settings = serverSettings();
        settings.insert(QStringLiteral("MSAClientIDOverride"), identity.clientId);
        settings.insert(QStringLiteral("MSAAuthURLOverride"), identity.msaBase());
        settings.insert(QStringLiteral("XboxUserAuthURLOverride"), identity.xboxUserBase());
        settings.insert(QStringLiteral("XSTSAuthURLOverride"), identity.xstsBase());
        settings.insert(QStringLiteral("MinecraftServicesURLOverride"), identity.servicesBase());
        settings.insert(QStringLiteral("SessionServerURLOverride"), identity.sessionBase());
        writeSettings(settings);
        configureInstance(0);
        // Old logs hold nothing of this account; only this run's count.
        QDir(data(QStringLiteral("logs"))).removeRecursively();

        LauncherRun run(sandbox(QString()), {QStringLiteral("--dir"), m_data, QStringLiteral("--launch"), m_instanceId});
        const int exitCode = run.exitCode();
        QVERIFY2(exitCode == 0, run.output().right(4000).constData());

        // The game got the live token; so the check below looks for what was really there.
        const Marker game = readMarker(marker());
        QVERIFY(game.exists);
        QCOMPARE(game.value(QStringLiteral("--username")), identity.profileName);
        QVERIFY(!identity.lastGameToken.isEmpty());
        QCOMPARE(game.value(QStringLiteral("--accessToken")), identity.lastGameToken);

        QStringList secrets = identity.secrets();
        secrets << storedRefresh << storedGameToken << QStringLiteral("msa-access-stored-e2e");
        const QStringList logs = launcherLogs();
        QVERIFY(!logs.isEmpty());
        for (const QString& log : logs) {
            for (const QString& secret : std::as_const(secrets))
                QVERIFY2(!log.contains(secret), qPrintable(secret));
        }
        QVERIFY2(!run.output().contains(identity.lastGameToken.toUtf8()), "the token reached the console");
        // Only the account file may hold them, and it is the owner's alone.
        const QStringList leaks = filesContaining(m_data, secrets, {QStringLiteral("accounts.json")});
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(QLatin1Char('\n'))));
        QVERIFY(!(QFile::permissions(data(QStringLiteral("accounts.json"))) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));

        // The following launches play offline again, without this account.
        QFile::remove(data(QStringLiteral("accounts.json")));
    }

    void offlineAccountStartsAFreshInstance()
    {
        // A new user: a data folder of its own, one offline account, a first instance never launched.
        GameServers servers;
        QVERIFY(servers.start(sandbox(QStringLiteral("game"))));
        const QString dataFolder = sandbox(QStringLiteral("fresh"));
        const QString id = QStringLiteral("first");
        const QString instance = QDir(dataFolder).filePath(QStringLiteral("instances/") + id);
        writeFreshInstance(instance, QStringLiteral("First"));
        TestUtil::writeFile(QDir(dataFolder).filePath(QStringLiteral("accounts.json")), offlineAccounts(QStringLiteral("Newcomer")));
        const QMap<QString, QString> settings = unattended(
            {{QStringLiteral("MetaURLOverride"), servers.metaUrl()}, {QStringLiteral("ResourceURLOverride"), servers.resourceUrl()}});
        TestUtil::writeFile(QDir(dataFolder).filePath(QStringLiteral("dorozozirivodu.cfg")), launcherSettingsFile(settings));
        const QString freshMarker = sandbox(QStringLiteral("out/fresh-marker.txt"));
        INIFile config;
        QVERIFY(config.loadFile(QDir(instance).filePath(QStringLiteral("instance.cfg"))));
        config.insert(QStringLiteral("OverrideEnv"), true);
        config.insert(
            QStringLiteral("Env"),
            QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("GAME_MARKER"), freshMarker}}).toJson(QJsonDocument::Compact)));
        QVERIFY(config.saveFile(QDir(instance).filePath(QStringLiteral("instance.cfg"))));

        // The offline account is only a way to sign in: the version and its files are fetched.
        {
            LauncherRun run(sandbox(QString()), {QStringLiteral("--dir"), dataFolder, QStringLiteral("--launch"), id});
            const int exitCode = run.exitCode();
            QVERIFY2(exitCode == 0, run.output().right(4000).constData());
            const Marker game = readMarker(freshMarker);
            QVERIFY2(game.exists, run.output().right(4000).constData());
            QCOMPARE(game.value(QStringLiteral("--username")), QStringLiteral("Newcomer"));
            QCOMPARE(game.value(QStringLiteral("--accessToken")), QStringLiteral("0"));
            QVERIFY(QFileInfo::exists(
                QDir(dataFolder).filePath(QStringLiteral("meta/net.minecraft/%1.json").arg(QString::fromLatin1(GameServers::kVersion)))));
            QVERIFY(QFileInfo::exists(
                QDir(dataFolder).filePath(QStringLiteral("libraries/") + QString::fromLatin1(GameServers::kLibraryPath))));
        }

        // With the servers gone the account's launch falls back to what is stored, as any online
        // launch does; so does, in a new run, the offline launch the user asks for.
        servers.stop();
        QFile::remove(freshMarker);
        {
            LauncherRun run(sandbox(QString()), {QStringLiteral("--dir"), dataFolder, QStringLiteral("--launch"), id});
            const int exitCode = run.exitCode();
            QVERIFY2(exitCode == 0, run.output().right(4000).constData());
            QCOMPARE(readMarker(freshMarker).value(QStringLiteral("--username")), QStringLiteral("Newcomer"));
        }
        QFile::remove(freshMarker);
        {
            LauncherRun run(sandbox(QString()), {QStringLiteral("--dir"), dataFolder, QStringLiteral("--launch"), id,
                                                 QStringLiteral("--offline"), QStringLiteral("Player")});
            const int exitCode = run.exitCode();
            QVERIFY2(exitCode == 0, run.output().right(4000).constData());
            QCOMPARE(readMarker(freshMarker).value(QStringLiteral("--username")), QStringLiteral("Player"));
        }

        // An instance with nothing stored cannot start offline; the user is told what to do.
        const QString never = QStringLiteral("never-launched");
        writeFreshInstance(QDir(dataFolder).filePath(QStringLiteral("instances/") + never), QStringLiteral("Never"));
        QDir(QDir(dataFolder).filePath(QStringLiteral("meta"))).removeRecursively();
        QFile::remove(freshMarker);
        {
            QDir(QDir(dataFolder).filePath(QStringLiteral("logs"))).removeRecursively();
            LauncherRun run(sandbox(QString()), {QStringLiteral("--dir"), dataFolder, QStringLiteral("--launch"), never,
                                                 QStringLiteral("--offline"), QStringLiteral("Player")});
            QCOMPARE(run.exitCode(), 1);
            QVERIFY(!readMarker(freshMarker).exists);
            QString everything = QString::fromUtf8(run.output());
            for (const QString& name : QDir(QDir(dataFolder).filePath(QStringLiteral("logs"))).entryList(QDir::Files))
                everything += QString::fromUtf8(TestUtil::readFile(QDir(dataFolder).filePath(QStringLiteral("logs/") + name)));
            QVERIFY2(everything.contains(QStringLiteral("Launch the instance once while online")), qPrintable(everything.right(4000)));
        }
    }

    void launchWithServersGoneUsesPresentFiles()
    {
        writeSettings(serverSettings());
        m_servers.stop();
        configureInstance(0);
        LauncherRun run(sandbox(QString()), {QStringLiteral("--dir"), m_data, QStringLiteral("--launch"), m_instanceId,
                                             QStringLiteral("--offline"), QStringLiteral("Player")});
        const int exitCode = run.exitCode();
        QVERIFY2(exitCode == 0, run.output().right(4000).constData());
        QCOMPARE(readMarker(marker()).value(QStringLiteral("--username")), QStringLiteral("Player"));
    }
};

QTEST_GUILESS_MAIN(LaunchEndToEndTest)
#include "tst_LaunchEndToEnd.moc"
