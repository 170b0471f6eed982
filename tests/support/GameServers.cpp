/*
 * Builds a tiny Java game with the JDK's tools, then serves it over HTTP as a launcher would
 * download it. build() comes first, because start() reads back the jars it left in the same
 * folder. start() routes each file and describes the same bytes by SHA-1 and size, gathers those
 * descriptions into m_versionFile and publishes that through a metadata repository on the same
 * HTTP server. m_http doubles as the running state: while it is null, the URL getters return an
 * empty string.
 */
#include "GameServers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>

#include "TestArchive.h"
#include "TestUtil.h"

namespace {

QString sha1(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

// Runs one tool to its end. The error text is written only on failure, and the pointer must not be
// null.
bool runTool(const QString& tool, const QStringList& arguments, QString* error)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        *error = QStringLiteral("%1 is not installed").arg(tool);
        return false;
    }
    QProcess process;
    // readAll() reads standard output by default, so merging the channels brings what the tool
    // prints to standard error into the failure text as well.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The limit is 120000 ms, two minutes. waitForFinished() is also false when the program could
    // not be started. The exit status is tested before the exit code, because the code means
    // nothing after a crash.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("%1 failed: %2").arg(tool, QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

// Takes hash and size from the content itself, so callers must pass exactly the bytes they route
// at that URL, or a download check would reject the file.
QJsonObject artifact(const QUrl& url, const QByteArray& content)
{
    return QJsonObject{
        {QStringLiteral("url"), url.toString()}, {QStringLiteral("sha1"), sha1(content)}, {QStringLiteral("size"), content.size()}};
}

}  // namespace

// The steps are chained with &&: the first failure ends the build and leaves its own reason in the
// error. Both jar calls need the classes that javac wrote, so the compile step stays in front.
bool GameServers::build(const QString& folder, QString* error)
{
    const QDir dir(folder);
    const QString classes = dir.filePath(QStringLiteral("classes"));
    const QString source = TestUtil::dataPath(QStringLiteral("launch/game"));
    // mkpath() also succeeds when the folder already exists, so building again into the same
    // folder works. It has to be there before javac runs, which does not create the folder given
    // to -d.
    if (!QDir().mkpath(classes)) {
        *error = QStringLiteral("cannot create %1").arg(classes);
        return false;
    }
    // The games of the launcher run on old Java versions too: the test game asks for little.
    return runTool(QStringLiteral("javac"),
                   {QStringLiteral("--release"), QStringLiteral("8"), QStringLiteral("-Xlint:-options"), QStringLiteral("-d"), classes,
                    source + QStringLiteral("/Main.java"), source + QStringLiteral("/Helper.java")},
                   error) &&
           runTool(QStringLiteral("jar"),
                   {QStringLiteral("cf"), dir.filePath(QStringLiteral("game.jar")), QStringLiteral("-C"), classes,
                    QStringLiteral("Main.class")},
                   error) &&
           runTool(QStringLiteral("jar"),
                   {QStringLiteral("cf"), dir.filePath(QStringLiteral("helper.jar")), QStringLiteral("-C"), classes,
                    QStringLiteral("Helper.class")},
                   error) &&
           buildNativesJar(dir.filePath(QStringLiteral("natives.jar")), error);
}

bool GameServers::buildNativesJar(const QString& path, QString* error)
{
    // The path is a macro that must expand to a string literal, since QStringLiteral accepts
    // nothing else.
    const QByteArray library = TestUtil::readFile(QStringLiteral(STANDIN_NATIVE_LIBRARY));
    // An empty result counts as missing, so no jar is packed around an empty library.
    if (library.isEmpty()) {
        *error = QStringLiteral("the test's native library is missing: %1").arg(QStringLiteral(STANDIN_NATIVE_LIBRARY));
        return false;
    }
    // Laid out as the natives jars of the game's libraries are: the library at the top, a signature beside it.
    if (!TestArchive::write(path, QStringLiteral("zip"),
                            {TestArchive::file(QStringLiteral("META-INF/MANIFEST.MF"), "Manifest-Version: 1.0\r\n\r\n"),
                             TestArchive::file(QStringLiteral("lib%1.so").arg(QLatin1String(kNativeLibrary)), library)})) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

// Listening comes first because every URL written into the JSON is asked of the running server.
// The JSON is then made from the inside out: the asset before its index, the index before the
// version file that names its hash.
bool GameServers::start(const QString& folder)
{
    m_http = std::make_unique<TestHttpServer>();
    if (!m_http->listen()) {
        // Dropping the server again keeps isRunning() false after a failed start.
        m_http.reset();
        return false;
    }
    const QDir dir(folder);
    const QByteArray gameJar = TestUtil::readFile(dir.filePath(QStringLiteral("game.jar")));
    const QByteArray helperJar = TestUtil::readFile(dir.filePath(QStringLiteral("helper.jar")));
    m_http->route(QStringLiteral("/files/client.jar"), TestHttpServer::Response::ok(gameJar));
    m_http->route(QStringLiteral("/files/helper.jar"), TestHttpServer::Response::ok(helperJar));
    const QByteArray nativesJar = TestUtil::readFile(dir.filePath(QStringLiteral("natives.jar")));
    m_http->route(QStringLiteral("/files/natives.jar"), TestHttpServer::Response::ok(nativesJar));

    const QByteArray asset(kAssetContent);
    const QString hash = sha1(asset);
    // An object lies in a folder named after the first two digits of its hash: one starting with
    // "ab12" is served below /resources/ab/ under its full hash.
    m_http->route(QStringLiteral("/resources/%1/%2").arg(hash.left(2), hash), TestHttpServer::Response::ok(asset));
    const QJsonObject objects{
        {QStringLiteral("e2e/hello.txt"), QJsonObject{{QStringLiteral("hash"), hash}, {QStringLiteral("size"), asset.size()}}}};
    // Serialized once and kept, so that the bytes served and the bytes hashed for assetInfo are
    // the same.
    const QByteArray assetIndex = QJsonDocument(QJsonObject{{QStringLiteral("objects"), objects}}).toJson(QJsonDocument::Compact);
    m_http->route(QStringLiteral("/files/assets.json"), TestHttpServer::Response::ok(assetIndex, "application/json"));

    QJsonObject assetInfo = artifact(m_http->url(QStringLiteral("/files/assets.json")), assetIndex);
    assetInfo.insert(QStringLiteral("id"), QString::fromLatin1(kAssetIndex));
    // Unlike "size", which artifact() set to the length of the index file, this is the sum of the
    // assets it lists: here one asset of 31 bytes, line feed included.
    assetInfo.insert(QStringLiteral("totalSize"), asset.size());

    QJsonObject helperArtifact = artifact(m_http->url(QStringLiteral("/files/helper.jar")), helperJar);
    helperArtifact.insert(QStringLiteral("path"), QString::fromLatin1(kLibraryPath));
    const QJsonObject library{{QStringLiteral("name"), QStringLiteral("org.tarvel.e2e:helper:1.0")},
                              {QStringLiteral("downloads"), QJsonObject{{QStringLiteral("artifact"), helperArtifact}}}};
    QJsonObject nativesArtifact = artifact(m_http->url(QStringLiteral("/files/natives.jar")), nativesJar);
    nativesArtifact.insert(QStringLiteral("path"), QStringLiteral("org/tarvel/e2e/natives/1.0/natives-1.0-natives-linux.jar"));
    // The lookup takes two steps: "natives" turns the platform into a classifier, and
    // "classifiers" turns that into the download. Both platforms name the same classifier, so one
    // jar serves either, and the key in "classifiers" has to match it exactly.
    const QJsonObject nativesLibrary{
        {QStringLiteral("name"), QStringLiteral("org.tarvel.e2e:natives:1.0")},
        {QStringLiteral("natives"), QJsonObject{{QStringLiteral("linux"), QStringLiteral("natives-linux")},
                                                {QStringLiteral("linux-arm64"), QStringLiteral("natives-linux")}}},
        {QStringLiteral("downloads"),
         QJsonObject{{QStringLiteral("classifiers"), QJsonObject{{QStringLiteral("natives-linux"), nativesArtifact}}}}}};
    const QJsonObject mainJar{
        {QStringLiteral("name"), QStringLiteral("com.mojang:minecraft:%1:client").arg(QString::fromLatin1(kVersion))},
        {QStringLiteral("downloads"),
         QJsonObject{{QStringLiteral("artifact"), artifact(m_http->url(QStringLiteral("/files/client.jar")), gameJar)}}}};

    // The ${...} names are served as they stand, for the launcher to fill in. The member keeps its
    // value after stop(), so versionFile() still returns the last one served.
    m_versionFile = QJsonObject{
        {QStringLiteral("name"), QStringLiteral("Minecraft")},
        {QStringLiteral("mainClass"), QStringLiteral("Main")},
        {QStringLiteral("minecraftArguments"),
         QStringLiteral("--username ${auth_player_name} --version ${version_name} --gameDir ${game_directory} --assetsDir "
                        "${assets_root} --assetIndex ${assets_index_name} --uuid ${auth_uuid} --accessToken ${auth_access_token} "
                        "--userType ${user_type}")},
        {QStringLiteral("mainJar"), mainJar},
        {QStringLiteral("libraries"), QJsonArray{library, nativesLibrary}},
        {QStringLiteral("assetIndex"), assetInfo},
        {QStringLiteral("compatibleJavaMajors"), QJsonArray{8, 11, 17, 21, 25}},
    };
    m_meta = std::make_unique<TestMetadataRepo>(*m_http);
    m_meta->addVersion(QStringLiteral("net.minecraft"), QString::fromLatin1(kVersion), m_versionFile, true);
    m_meta->publish();
    return true;
}

void GameServers::stop()
{
    // The repository was built on the server that m_http owns, so it goes first.
    m_meta.reset();
    m_http.reset();
}

QString GameServers::metaUrl() const
{
    return m_http ? m_http->url(QStringLiteral("/meta/")).toString() : QString();
}

QString GameServers::resourceUrl() const
{
    return m_http ? m_http->url(QStringLiteral("/resources/")).toString() : QString();
}

// Computed from the constant alone, so it works before start() and after stop() and equals the
// hash used in the routes.
QString GameServers::assetHash() const
{
    return sha1(QByteArray(kAssetContent));
}
