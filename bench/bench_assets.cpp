// Game-file update against the command-line tools, on the same files in the same run:
// - downloading 4,000 small asset objects with the asset update task into an empty store, against
//   curl --parallel with at most 6 transfers (goal <= 1.2x), and the growth from 400 objects to 4,000
//   (goal: 10x the work within 12x the time); a bare NetJob of the same downloads tells the task's own
//   cost from the network layer's;
// - checking a complete instance (4,000 asset objects and 300 libraries, all present) with the asset
//   and library update tasks, against stat-ing the same files with find and hashing them with sha1sum.
// The server runs as a child process (this program with --serve), so that its work is not counted as
// the launcher's.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <memory>

#include "BenchSupport.h"
#include "Download.h"
#include "FileSystem.h"
#include "NetJob.h"
#include "ProfileTestServices.h"
#include "TestHttpServer.h"
#include "TestPackProfileHost.h"
#include "assets/AssetUpdateTask.h"
#include "update/LibrariesTask.h"

namespace {

constexpr int kObjectCount = 4000;
constexpr int kSmallObjectCount = 400;
constexpr int kLibraryCount = 300;
constexpr int kCheckRounds = 11;
constexpr int kDownloadRounds = 5;

void print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int serve(const QString& folder)
{
    TestHttpServer server;
    server.setRecording(false);
    server.serveDirectory(QStringLiteral("/f/"), folder);
    if (!server.listen())
        return 1;
    print(QStringLiteral("PORT %1").arg(server.port()));
    return QCoreApplication::exec();
}

QByteArray randomBytes(QRandomGenerator& random, int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int j = 0; j < size; j += 4) {
        const quint32 value = random.generate();
        std::memcpy(data.data() + j, &value, qMin(4, size - j));
    }
    return data;
}

QString sha1(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

bool writeServed(const QString& path, const QByteArray& data)
{
    return QDir().mkpath(QFileInfo(path).absolutePath()) && Bench::writeFile(path, data);
}

// One asset index of the server and the objects it names.
struct Index {
    QString id;
    QByteArray data;
    QStringList objectPaths;  // relative to the objects folder, "ab/abcdef..."
};

struct Source {
    Index small;  // the first objects of the full index
    Index full;
    QJsonArray libraries;
};

QByteArray indexJson(const QJsonObject& objects)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("objects"), objects}}).toJson(QJsonDocument::Compact);
}

// The server's tree: "objects/xx/hash", "libraries/..." and the two indexes in "indexes".
bool makeSource(const QString& folder, const QString& base, Source& source)
{
    QRandomGenerator random(42);
    QJsonObject objects;
    for (int i = 0; i < kObjectCount; ++i) {
        const QByteArray data = randomBytes(random, 512 + int(random.bounded(4096)));
        const QString hash = sha1(data);
        const QString relative = hash.left(2) + QLatin1Char('/') + hash;
        if (!writeServed(QDir(folder).filePath(QStringLiteral("objects/") + relative), data))
            return false;
        objects.insert(QStringLiteral("bench/file-%1.bin").arg(i),
                       QJsonObject{{QStringLiteral("hash"), hash}, {QStringLiteral("size"), int(data.size())}});
        source.full.objectPaths.append(relative);
        if (i + 1 == kSmallObjectCount) {
            source.small.objectPaths = source.full.objectPaths;
            source.small.data = indexJson(objects);
        }
    }
    source.full.data = indexJson(objects);
    source.small.id = QStringLiteral("bench-small");
    source.full.id = QStringLiteral("bench");
    for (const Index* index : {&source.small, &source.full}) {
        if (!writeServed(QDir(folder).filePath(QStringLiteral("indexes/%1.json").arg(index->id)), index->data))
            return false;
    }

    for (int i = 0; i < kLibraryCount; ++i) {
        const QByteArray data = randomBytes(random, 8192 + int(random.bounded(57344)));
        const QString path = QStringLiteral("org/bench/lib%1/1.0/lib%1-1.0.jar").arg(i);
        if (!writeServed(QDir(folder).filePath(QStringLiteral("libraries/") + path), data))
            return false;
        const QJsonObject artifact{{QStringLiteral("path"), path},
                                   {QStringLiteral("url"), QString(base + QStringLiteral("libraries/") + path)},
                                   {QStringLiteral("sha1"), sha1(data)},
                                   {QStringLiteral("size"), int(data.size())}};
        source.libraries.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("org.bench:lib%1:1.0").arg(i)},
                                            {QStringLiteral("downloads"), QJsonObject{{QStringLiteral("artifact"), artifact}}}});
    }
    return true;
}

// The instance's game, as its own component file, names the libraries, a main jar and the index.
void writeInstance(TestPackProfileHost& host, const Index& index, const QJsonArray& allLibraries, const QString& base)
{
    QJsonArray libraries = allLibraries;
    const QJsonObject mainJar = libraries.takeAt(libraries.size() - 1).toObject();
    const QJsonObject game{{QStringLiteral("formatVersion"), 1},
                           {QStringLiteral("uid"), QStringLiteral("net.minecraft")},
                           {QStringLiteral("version"), QStringLiteral("1.0")},
                           {QStringLiteral("libraries"), libraries},
                           {QStringLiteral("mainJar"), mainJar},
                           {QStringLiteral("assetIndex"),
                            QJsonObject{{QStringLiteral("id"), index.id},
                                        {QStringLiteral("sha1"), sha1(index.data)},
                                        {QStringLiteral("size"), int(index.data.size())},
                                        {QStringLiteral("totalSize"), 0},
                                        {QStringLiteral("url"), QString(base + QStringLiteral("indexes/%1.json").arg(index.id))}}}};
    FS::write(host.packProfile()->patchFilePath(QStringLiteral("net.minecraft")), QJsonDocument(game).toJson());
    FS::write(QDir(host.instanceRoot()).filePath(QStringLiteral("zvt-pack.json")),
              R"({"formatVersion": 1, "components": [{"uid": "net.minecraft"}]})");
    host.reload(Net::Mode::Offline);
}

// Wall seconds of a task run, or a negative value when it failed.
double runTask(Task& task)
{
    QSignalSpy finished(&task, &Task::finished);
    QElapsedTimer timer;
    timer.start();
    task.start();
    if (finished.isEmpty() && !finished.wait(600000))
        return -1;
    if (!task.wasSuccessful()) {
        print(QStringLiteral("task failed: ") + task.failReason());
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

// Wall seconds of a tool run to its clean end, or a negative value when it failed. Its output is
// discarded, not read here, so that reading it is not counted as the tool's time.
double runTool(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setWorkingDirectory(folder);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        print(program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError()));
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

QString ms(double seconds)
{
    return QStringLiteral("%1 ms").arg(seconds * 1000, 0, 'f', 1);
}

struct DownloadTimes {
    double task = -1;
    double bare = -1;
    double curl = -1;
};

// Medians of a few rounds of the same downloads: the update task into an empty store, a bare job of the
// objects alone, and curl of the index and the objects.
DownloadTimes measureDownloads(TestPackProfileHost& host,
                               const Index& index,
                               TestServices& services,
                               const QString& base,
                               const QString& scratch)
{
    const QString objects = QDir::current().filePath(QStringLiteral("assets/objects"));
    const QString bareTarget = QDir(scratch).filePath(QStringLiteral("bare-objects"));
    const QString curlTarget = QDir(scratch).filePath(QStringLiteral("curl-objects"));
    const QString configPath = QDir(scratch).filePath(QStringLiteral("curl.cfg"));
    QByteArray config;
    {
        QTextStream out(&config);
        out << "url = \"" << base << "indexes/" << index.id << ".json\"\noutput = \""
            << QDir(curlTarget).filePath(index.id + QStringLiteral(".json")) << "\"\n";
        for (const QString& relative : index.objectPaths)
            out << "url = \"" << base << "objects/" << relative << "\"\noutput = \"" << QDir(curlTarget).filePath(relative) << "\"\n";
    }
    if (!Bench::writeFile(configPath, config))
        return {};

    QList<double> task;
    QList<double> bare;
    QList<double> curl;
    for (int round = 0; round < kDownloadRounds; ++round) {
        // Each run starts with nothing left to write: the task's sync of the file system would
        // otherwise also write out what the previous round's bare job and curl left behind.
        FS::deletePath(objects);
        ::sync();
        AssetUpdateTask download(&host);
        task.append(runTask(download));
        if (QDir(objects).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
            print(QStringLiteral("nothing was downloaded"));

        FS::deletePath(bareTarget);
        ::sync();
        auto job = makeShared<NetJob>(QStringLiteral("bare"), services.network());
        for (const QString& relative : index.objectPaths)
            job->addNetAction(Net::Download::makeFile(QUrl(base + QStringLiteral("objects/") + relative),
                                                      QDir(bareTarget).filePath(relative), Net::Resend::Safe));
        bare.append(runTask(*job));

        FS::deletePath(curlTarget);
        ::sync();
        curl.append(
            runTool(QStringLiteral("curl"),
                    {QStringLiteral("--silent"), QStringLiteral("--fail"), QStringLiteral("--create-dirs"), QStringLiteral("--parallel"),
                     QStringLiteral("--parallel-max"), QStringLiteral("6"), QStringLiteral("--config"), configPath},
                    scratch));
    }
    if (task.contains(-1) || bare.contains(-1) || curl.contains(-1))
        return {};
    return {Bench::median(task), Bench::median(bare), Bench::median(curl)};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--serve"))
        return serve(args.at(2));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));

    QTemporaryDir dir;
    const QString sourceFolder = QDir(dir.path()).filePath(QStringLiteral("server"));
    const QString dataFolder = QDir(dir.path()).filePath(QStringLiteral("data"));
    QDir().mkpath(sourceFolder);
    QDir().mkpath(dataFolder);

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), sourceFolder});
    if (!server.waitForReadyRead(10000)) {
        print(QStringLiteral("the server did not start"));
        return 1;
    }
    const QString portLine = QString::fromLatin1(server.readLine()).trimmed();
    const QString base = QStringLiteral("http://127.0.0.1:%1/f/").arg(portLine.section(QLatin1Char(' '), 1));

    Source source;
    if (!makeSource(sourceFolder, base, source)) {
        print(QStringLiteral("could not write the files to serve"));
        return 1;
    }
    QDir::setCurrent(dataFolder);
    {
        ProfileTestServices services(dataFolder);
        services.set(QStringLiteral("ResourceURLOverride"), QString(base + QStringLiteral("objects/")));
        services.set(QStringLiteral("MetaURLOverride"), QString(base + QStringLiteral("meta/")));
        TestPackProfileHost smallHost(QDir(dataFolder).filePath(QStringLiteral("instances/bench-small")));
        writeInstance(smallHost, source.small, source.libraries, base);
        TestPackProfileHost host(QDir(dataFolder).filePath(QStringLiteral("instances/bench")));
        writeInstance(host, source.full, source.libraries, base);

        // Downloads of every object into an empty store, the small index first.
        const DownloadTimes small = measureDownloads(smallHost, source.small, services, base, dir.path());
        const DownloadTimes full = measureDownloads(host, source.full, services, base, dir.path());
        if (small.task < 0 || full.task < 0)
            return 1;
        print(QStringLiteral("asset download, %1 objects: update task %2, curl --parallel-max 6 %3, ratio %4 (goal <= 1.2); "
                             "a bare NetJob of the same downloads %5, ratio %6 to curl")
                  .arg(kObjectCount)
                  .arg(ms(full.task), ms(full.curl))
                  .arg(full.task / full.curl, 0, 'f', 2)
                  .arg(ms(full.bare))
                  .arg(full.bare / full.curl, 0, 'f', 2));
        print(QStringLiteral("asset download, %1 objects: update task %2, curl %3, ratio %4; bare NetJob %5")
                  .arg(kSmallObjectCount)
                  .arg(ms(small.task), ms(small.curl))
                  .arg(small.task / small.curl, 0, 'f', 2)
                  .arg(ms(small.bare)));
        print(QStringLiteral("asset download growth %1 -> %2 objects: update task %3x (goal <= 12x for 10x the objects), "
                             "bare NetJob %4x, curl %5x")
                  .arg(kSmallObjectCount)
                  .arg(kObjectCount)
                  .arg(full.task / small.task, 0, 'f', 1)
                  .arg(full.bare / small.bare, 0, 'f', 1)
                  .arg(full.curl / small.curl, 0, 'f', 1));

        // Libraries into the shared folder once; then the check of the complete instance.
        LibrariesTask fill(&host);
        if (runTask(fill) < 0)
            return 1;
        QList<double> checks;
        QList<double> finds;
        QList<double> hashes;
        const QStringList folders{QStringLiteral("assets/objects"), QStringLiteral("libraries")};
        for (int round = 0; round < kCheckRounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            LibrariesTask libraries(&host);
            AssetUpdateTask assets(&host);
            if (runTask(libraries) < 0 || runTask(assets) < 0)
                return 1;
            checks.append(double(timer.nsecsElapsed()) / 1e9);
            finds.append(runTool(QStringLiteral("find"),
                                 folders + QStringList{QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-printf"),
                                                       QStringLiteral("%s %T@ %p\\n")},
                                 dataFolder));
            if (round < 3) {
                hashes.append(runTool(QStringLiteral("find"),
                                      folders + QStringList{QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-exec"),
                                                            QStringLiteral("sha1sum"), QStringLiteral("{}"), QStringLiteral("+")},
                                      dataFolder));
            }
        }
        const double check = Bench::median(checks);
        const double find = Bench::median(finds);
        const double hash = Bench::median(hashes);
        print(QStringLiteral(
                  "check of a complete instance, %1 objects and %2 libraries: update tasks %3, find -printf %4, ratio %5 (goal <= 2.0); "
                  "sha1sum of all %6, ratio %7")
                  .arg(kObjectCount)
                  .arg(kLibraryCount)
                  .arg(ms(check), ms(find))
                  .arg(check / find, 0, 'f', 2)
                  .arg(ms(hash))
                  .arg(check / hash, 0, 'f', 2));
    }
    server.kill();
    server.waitForFinished();
    return 0;
}
