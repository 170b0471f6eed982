// Installs an ATLauncher pack version of 300 mods with MD5 digests and 50 archives to unpack from
// a local server answering after 1 ms, and prints the time of the install task against
// `curl --parallel --parallel-max 6`, `md5sum` and `bsdtar -xf` of the same files in this run,
// and the growth from 30 mods (with 5 archives) to 300.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "FileSystem.h"
#include "Index.h"
#include "TestArchive.h"
#include "TestHttpServer.h"
#include "TestMetadataRepo.h"
#include "TestServices.h"
#include "atlauncher/ATLPackInstallTask.h"

#include "BenchSupport.h"

namespace {

constexpr int kRounds = 3;
// The large pack serves 300 × 48 KiB = 14,400 KiB of plain files; its 50 archives each unpack to
// kArchiveFiles × kArchiveFileSize = 128 KiB, or 6,400 KiB together.
constexpr int kModSize = 48 * 1024;
constexpr int kArchiveFiles = 8;
constexpr int kArchiveFileSize = 16 * 1024;

// Answers the install task's questions without a user, so that a run never stops for input.
class SilentSupport : public ATLauncher::UserInteractionSupport {
public:
    std::optional<QVector<QString>> chooseOptionalMods(const ATLauncher::PackVersion&, QVector<ATLauncher::VersionMod>) override
    {
        // This is an optional that holds an empty list, which differs from std::nullopt: a choice
        // was made, and it names no mods.
        return QVector<QString>();
    }
    QString chooseVersion(std::shared_ptr<Meta::VersionList>, QString) override { return {}; }
    void displayMessage(QString) override {}
};

// Blocks its caller but not the thread's events: a nested loop runs until the process ends or
// reports an error. A blocking waitForFinished here would leave curl waiting for a server that
// cannot answer.
bool run(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    // The server answers on this thread: keep its events going while the tool runs.
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot be started emits errorOccurred but never finished, so without this
    // connection the loop would go on waiting.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    // The process may already have stopped inside start(). A quit() sent before exec() has no
    // effect, so entering the loop then would wait for a signal that has already passed.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // The state is checked first because errorOccurred can also end the loop while the process is
    // still running, when its exit code means nothing yet.
    return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The content depends on seed and size alone, so each run serves the same bytes. The b >> 7 term
// breaks the 256-byte period: with seed 0, byte 0 is 0 but byte 256 is 2. Seeds 256 apart give
// equal data, as 256 * 17 is 0 modulo 256, so mod0.jar and mod256.jar differ in name only.
QByteArray bytesFor(int seed, int size)
{
    QByteArray data(size, '\0');
    for (int b = 0; b < size; ++b)
        data[b] = char((b * 131 + seed * 17 + (b >> 7)) & 0xff);
    return data;
}

struct Pack {
    QString name;
    // Entries look like "Large/mod0.jar", without a leading slash: servePack puts "/atl/" before
    // them for the route, and toolsOnce resolves them against a base ending in "/atl/".
    QStringList urls;      // below the server base
    QStringList archives;  // those of urls that are unpacked
};

// Serves one pack version of mods plain files and archives zip files below /atl/.
Pack servePack(TestHttpServer& server, const QString& name, int mods, int archives)
{
    Pack pack;
    pack.name = name;
    QJsonArray list;
    TestHttpServer::Response answer;
    // One index runs over both kinds, so names stay unique: the large pack has mod0.jar to
    // mod299.jar, then archive300.zip to archive349.zip. The index is also part of the paths
    // inside an archive (config/a300/...), so unpacked archives do not overwrite each other.
    for (int i = 0; i < mods + archives; ++i) {
        const bool archive = i >= mods;
        const QString file = archive ? QStringLiteral("archive%1.zip").arg(i) : QStringLiteral("mod%1.jar").arg(i);
        QByteArray data;
        if (archive) {
            QList<TestArchive::Entry> entries;
            for (int f = 0; f < kArchiveFiles; ++f)
                entries.append(
                    TestArchive::file(QStringLiteral("config/a%1/f%2.cfg").arg(i).arg(f), bytesFor(i * 100 + f, kArchiveFileSize)));
            data = TestArchive::bytes(QStringLiteral("zip"), entries);
        } else {
            data = bytesFor(i, kModSize);
        }
        const QString url = name + QStringLiteral("/") + file;
        answer = TestHttpServer::Response::ok(data);
        // The delay applies to the mods and archives; the answer for Configs.json below is built
        // separately and sets none.
        answer.delayMs = 1;
        server.route(QStringLiteral("/atl/") + url, answer);
        pack.urls.append(url);
        if (archive)
            pack.archives.append(url);
        // The digest is taken from the very bytes the route serves, for an archive the zip file
        // itself and not its entries. Changing data after the route is set would make the two
        // disagree.
        QJsonObject mod{{"name", file},
                        {"version", "1"},
                        {"url", url},
                        {"file", file},
                        {"md5", QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex())},
                        {"download", "server"},
                        {"type", archive ? "extract" : "mods"},
                        {"client", true}};
        if (archive) {
            mod.insert(QStringLiteral("extractTo"), QStringLiteral("root"));
            mod.insert(QStringLiteral("extractFolder"), QStringLiteral("/"));
        }
        list.append(mod);
    }
    const QJsonObject configs{{"version", "1"}, {"minecraft", "1.12.2"}, {"noConfigs", true}, {"mods", list}};
    // The name and the version 1 in this path are the ones installOnce gives to the task, and must
    // change together with them.
    server.route(QStringLiteral("/atl/packs/%1/versions/1/Configs.json").arg(name),
                 TestHttpServer::Response::ok(QJsonDocument(configs).toJson(QJsonDocument::Compact), "application/json"));
    return pack;
}

// One install into a fresh staging folder with a fresh cache folder; seconds, or -1 on failure.
double installOnce(const QString& folder, const QString& metaUrl, const QString& base, const Pack& pack)
{
    // Declared before the task, so the services outlive it: locals are destroyed in reverse order.
    TestServices services(folder + QStringLiteral("/data"));
    services.set(QStringLiteral("MetaURLOverride"), metaUrl);
    services.atlDownloadBase = base;
    // The game version's metadata is there before the clock starts, as it is for a user.
    services.metadataIndex()->getLoadedVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.12.2"));

    ATLauncher::PackInstallTask task(new SilentSupport, pack.name, QStringLiteral("1"));
    task.setStagingPath(folder + QStringLiteral("/staging"));
    task.setGlobalSettings(services.settings());
    task.setOriginalName(pack.name);
    // The spy is connected before start() so that a finish during that call is recorded as well.
    QSignalSpy finished(&task, &Task::finished);
    QElapsedTimer timer;
    timer.start();
    task.start();
    // wait() returns true only for a signal that arrives after it is called. A task that finished
    // inside start() would otherwise sit out the full 600,000 ms and count as failed.
    if (!task.isFinished() && !finished.wait(600000))
        return -1;
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!task.wasSuccessful()) {
        std::fprintf(stderr, "install failed: %s\n", qPrintable(task.failReason()));
        return -1;
    }
    return seconds;
}

// curl with 6 transfers at once, md5sum of every file, bsdtar -xf of every archive.
double toolsOnce(const QString& folder, const QUrl& base, const Pack& pack)
{
    // All three tools use this as their working folder, which is why the file names handed to them
    // are bare.
    QDir().mkpath(folder + QStringLiteral("/out"));
    QStringList curl{QStringLiteral("--silent"), QStringLiteral("--fail"), QStringLiteral("--parallel"), QStringLiteral("--parallel-max"),
                     QStringLiteral("6")};
    QStringList files;
    for (const QString& url : pack.urls) {
        const QString file = QFileInfo(url).fileName();
        // curl pairs the first -o with the first URL, the second with the second, and so on.
        // Resolving "Large/mod0.jar" against ".../atl/" keeps the "atl" part only because the base
        // ends in a slash.
        curl << QStringLiteral("-o") << file << base.resolved(QUrl(url)).toString();
        files.append(file);
    }
    QElapsedTimer timer;
    timer.start();
    // The steps run one after another, since md5sum needs the complete downloads. It computes
    // digests without comparing them, and its output is discarded.
    if (!run(QStringLiteral("curl"), curl, folder + QStringLiteral("/out")) ||
        !run(QStringLiteral("md5sum"), files, folder + QStringLiteral("/out")))
        return -1;
    // Each archive gets a bsdtar process of its own, one at a time, so the large pack's time
    // includes 50 process starts.
    for (const QString& archive : pack.archives) {
        if (!run(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), QFileInfo(archive).fileName()}, folder + QStringLiteral("/out")))
            return -1;
    }
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Drops all Qt log messages unless BENCH_LOG is set to a non-empty value; the results and
    // errors go through printf and fprintf and are not affected.
    if (qEnvironmentVariableIsEmpty("BENCH_LOG"))
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    TestHttpServer server;
    if (!server.listen()) {
        std::fprintf(stderr, "could not listen\n");
        return 1;
    }
    server.setRecording(false);
    TestMetadataRepo repo(server);
    repo.addVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.12.2"),
                    QJsonObject{{"mainClass", "net.minecraft.client.main.Main"}});
    repo.publish();
    const QString base = server.url(QStringLiteral("/atl/")).toString();

    const Pack small = servePack(server, QStringLiteral("Small"), 30, 5);
    const Pack large = servePack(server, QStringLiteral("Large"), 300, 50);

    std::vector<double> smallTimes, largeTimes, toolTimes;
    for (int round = 0; round < kRounds; ++round) {
        // Created anew in each round and removed at its end, so no install finds files or metadata
        // from an earlier round.
        QTemporaryDir dir;
        const double s = installOnce(dir.filePath(QStringLiteral("small")), repo.baseUrl(), base, small);
        const double l = installOnce(dir.filePath(QStringLiteral("large")), repo.baseUrl(), base, large);
        const double t = toolsOnce(dir.filePath(QStringLiteral("tools")), QUrl(base), large);
        // Stops before the times are stored, so the -1 of a failed run never reaches a median.
        if (s < 0 || l < 0 || t < 0) {
            std::fprintf(stderr, "a round failed\n");
            return 1;
        }
        smallTimes.push_back(s);
        largeTimes.push_back(l);
        toolTimes.push_back(t);
    }
    const double smallTime = Bench::median(smallTimes);
    const double largeTime = Bench::median(largeTimes);
    const double toolTime = Bench::median(toolTimes);
    std::printf(
        "bench_atlmods: 300 mods + 50 archives: install %.0f ms; curl --parallel-max 6 + md5sum + bsdtar -xf %.0f ms (median of %d)\n",
        largeTime * 1e3, toolTime * 1e3, kRounds);
    std::printf("bench_atlmods: install / tools = %.2f (goal <= 1.5)\n", largeTime / toolTime);
    // Mods and archives both grow by ten (30 to 300, 5 to 50), hence the linear 10. For example,
    // 200 ms and 2,400 ms print a growth of 12.0.
    std::printf("bench_atlmods: 30 mods + 5 archives: install %.0f ms; growth 300 vs 30 = %.1f (linear: 10)\n", smallTime * 1e3,
                largeTime / smallTime);
    return 0;
}
