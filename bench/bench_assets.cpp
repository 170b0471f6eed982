// Game-file update against the command-line tools, on the same files in the same run:
// - checking a complete instance (4,000 asset objects and 300 libraries, all present) with the asset
//   and library update tasks, against stat-ing the same files with find and hashing them with sha1sum;
// - downloading 4,000 small asset objects with the asset update task, against curl --parallel with at
//   most 6 transfers. The server runs as a child process (this program with --serve).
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
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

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
constexpr int kLibraryCount = 300;
constexpr int kCheckRounds = 11;
constexpr int kDownloadRounds = 3;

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

struct Source {
    QByteArray index;
    QStringList objectPaths;  // relative to the objects folder, "ab/abcdef..."
    QJsonArray libraries;
};

// The server's tree: "objects/xx/hash", "libraries/..." and "indexes/bench.json".
bool makeSource(const QString& folder, const QString& base, Source& source)
{
    QRandomGenerator random(42);
    QJsonObject objects;
    for (int i = 0; i < kObjectCount; ++i) {
        const QByteArray data = randomBytes(random, 512 + int(random.bounded(4096)));
        const QString hash = sha1(data);
        const QString relative = hash.left(2) + QLatin1Char('/') + hash;
        FS::write(QDir(folder).filePath(QStringLiteral("objects/") + relative), data);
        objects.insert(QStringLiteral("bench/file-%1.bin").arg(i),
                       QJsonObject{{QStringLiteral("hash"), hash}, {QStringLiteral("size"), int(data.size())}});
        source.objectPaths.append(relative);
    }
    source.index = QJsonDocument(QJsonObject{{QStringLiteral("objects"), objects}}).toJson(QJsonDocument::Compact);
    FS::write(QDir(folder).filePath(QStringLiteral("indexes/bench.json")), source.index);

    for (int i = 0; i < kLibraryCount; ++i) {
        const QByteArray data = randomBytes(random, 8192 + int(random.bounded(57344)));
        const QString path = QStringLiteral("org/bench/lib%1/1.0/lib%1-1.0.jar").arg(i);
        FS::write(QDir(folder).filePath(QStringLiteral("libraries/") + path), data);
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
void writeInstance(TestPackProfileHost& host, const Source& source, const QString& base)
{
    QJsonArray libraries = source.libraries;
    const QJsonObject mainJar = libraries.takeAt(libraries.size() - 1).toObject();
    const QJsonObject game{
        {QStringLiteral("formatVersion"), 1},
        {QStringLiteral("uid"), QStringLiteral("net.minecraft")},
        {QStringLiteral("version"), QStringLiteral("1.0")},
        {QStringLiteral("libraries"), libraries},
        {QStringLiteral("mainJar"), mainJar},
        {QStringLiteral("assetIndex"), QJsonObject{{QStringLiteral("id"), QStringLiteral("bench")},
                                                   {QStringLiteral("sha1"), sha1(source.index)},
                                                   {QStringLiteral("size"), int(source.index.size())},
                                                   {QStringLiteral("totalSize"), 0},
                                                   {QStringLiteral("url"), QString(base + QStringLiteral("indexes/bench.json"))}}}};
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

// Wall seconds of a command, its output discarded, or a negative value when it failed.
double runCommand(const QString& program, const QStringList& arguments, const QString& workingFolder = QString())
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        print(program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError()));
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

QString ms(double seconds)
{
    return QStringLiteral("%1 ms").arg(seconds * 1000, 0, 'f', 1);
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
    if (!makeSource(sourceFolder, base, source))
        return 1;
    QDir::setCurrent(dataFolder);
    {
        ProfileTestServices services(dataFolder);
        services.set(QStringLiteral("ResourceURLOverride"), QString(base + QStringLiteral("objects/")));
        services.set(QStringLiteral("MetaURLOverride"), QString(base + QStringLiteral("meta/")));
        TestPackProfileHost host(QDir(dataFolder).filePath(QStringLiteral("instances/bench")));
        writeInstance(host, source, base);

        // Download of every object into an empty store.
        const QString objects = QDir(dataFolder).filePath(QStringLiteral("assets/objects"));
        QList<double> ours;
        QList<double> bare;
        QList<double> curls;
        for (int round = 0; round < kDownloadRounds; ++round) {
            FS::deletePath(objects);
            AssetUpdateTask download(&host);
            ours.append(runTask(download));
            if (QDir(objects).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
                print(QStringLiteral("nothing was downloaded"));

            // The same downloads as a bare job, to tell the task's own cost from the network layer's.
            const QString bareTarget = QDir(dir.path()).filePath(QStringLiteral("bare-objects"));
            FS::deletePath(bareTarget);
            auto job = makeShared<NetJob>(QStringLiteral("bare"), services.network());
            for (const QString& relative : std::as_const(source.objectPaths))
                job->addNetAction(
                    Net::Download::makeFile(QUrl(base + QStringLiteral("objects/") + relative), QDir(bareTarget).filePath(relative)));
            bare.append(runTask(*job));

            const QString curlTarget = QDir(dir.path()).filePath(QStringLiteral("curl-objects"));
            FS::deletePath(curlTarget);
            const QString configPath = QDir(dir.path()).filePath(QStringLiteral("curl.cfg"));
            QFile config(configPath);
            if (!config.open(QIODevice::WriteOnly))
                return 1;
            QTextStream out(&config);
            out << "url = \"" << base << "indexes/bench.json\"\noutput = \"" << QDir(curlTarget).filePath(QStringLiteral("bench.json"))
                << "\"\n";
            for (const QString& relative : std::as_const(source.objectPaths))
                out << "url = \"" << base << "objects/" << relative << "\"\noutput = \"" << QDir(curlTarget).filePath(relative) << "\"\n";
            out.flush();
            config.close();
            curls.append(runCommand(
                QStringLiteral("curl"),
                {QStringLiteral("--silent"), QStringLiteral("--fail"), QStringLiteral("--create-dirs"), QStringLiteral("--parallel"),
                 QStringLiteral("--parallel-max"), QStringLiteral("6"), QStringLiteral("--config"), configPath}));
        }
        const double ourDownload = median(ours);
        const double bareDownload = median(bare);
        const double curlDownload = median(curls);
        print(QStringLiteral("asset download, %1 objects: update task %2, curl --parallel-max 6 %3, ratio %4 (goal <= 1.2); "
                             "a bare NetJob of the same downloads %5, ratio %6 to curl")
                  .arg(kObjectCount)
                  .arg(ms(ourDownload), ms(curlDownload))
                  .arg(ourDownload / curlDownload, 0, 'f', 2)
                  .arg(ms(bareDownload))
                  .arg(bareDownload / curlDownload, 0, 'f', 2));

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
            finds.append(runCommand(QStringLiteral("find"),
                                    folders + QStringList{QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-printf"),
                                                          QStringLiteral("%s %T@ %p\\n")},
                                    dataFolder));
            if (round < 3) {
                hashes.append(runCommand(QStringLiteral("find"),
                                         folders + QStringList{QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-exec"),
                                                               QStringLiteral("sha1sum"), QStringLiteral("{}"), QStringLiteral("+")},
                                         dataFolder));
            }
        }
        const double check = median(checks);
        const double find = median(finds);
        const double hash = median(hashes);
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
