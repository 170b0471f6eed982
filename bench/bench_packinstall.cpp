// Modrinth pack installs and pack exports against the command-line tools, on the same files in the
// same run:
// - installing a pack of 300 and 3,000 files of 64 KiB over local TLS (import, staging and the
//   Modrinth creation task, every file checked by its SHA-512), against curl --parallel with at most
//   6 transfers followed by sha512sum of the files; and updating the installed pack to a version
//   that changes one file;
// - exporting an instance of 300 and 3,000 mods of 1 MiB in both pack formats, against sha512sum
//   plus bsdtar -a -cf of the same files, with the longest stall of the GUI thread meanwhile.
// The file server runs as a child process (this program with --serve). Each phase deletes what it
// made before the next one starts, so the 3,000-mod export fits in about 7 GB of /tmp.
// Usage: bench_packinstall [install | export | all] [large count, 3000 by default]
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "../tests/platforms/PlatformTestServices.h"
#include "FileSystem.h"
#include "GameInstanceFactory.h"
#include "InstanceImportTask.h"
#include "InstanceList.h"
#include "InstanceStaging.h"
#include "MinecraftInstance.h"
#include "PackInstallers.h"
#include "TestArchive.h"
#include "TestHttpServer.h"
#include "flame/FlamePackExportTask.h"
#include "modplatform/PackInstallQuestions.h"
#include "modrinth/ModrinthPackExportTask.h"

namespace {

// Besides being the small run, this is the lower bound for the large count: main refuses a count
// of 300 or less, since the growth figures divide the large run's times by the small run's.
constexpr int kSmall = 300;
int kLarge = 3000;
// The result lines in main spell out "64 KiB" and "1 MiB" as text, so a change to either size has
// to be made there too.
constexpr int kPackFileSize = 64 * 1024;
constexpr int kModSize = 1024 * 1024;

// The flush matters in the server process. Its standard output is a pipe, which is buffered, so
// without the flush the PORT line would stay in memory while the event loop runs and the parent
// would give up waiting for it.
void print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Takes seconds, the unit of every measured time here, and prints one decimal: 0.0123 becomes
// "12.3 ms".
QString ms(double seconds)
{
    return QStringLiteral("%1 ms").arg(seconds * 1000, 0, 'f', 1);
}

// Above 1 means ours was slower: 1.5 s against 1.2 s gives "1.25".
QString ratio(double ours, double reference)
{
    return QString::number(ours / reference, 'f', 2);
}

// The child process's whole work. The folder is still without packs when this starts; the parent
// writes them later, below the same folder, and they are then reachable under "/f/". Returns 1 if
// the server can't listen.
int serve(const QString& folder)
{
    TestHttpServer server;
    server.setRecording(false);
    server.serveDirectory(QStringLiteral("/f/"), folder);
    // Main sets the Modrinth base address to "/v2" on this server, so a lookup of files by hash
    // lands here and gets an empty object, meaning no matches.
    server.route(QStringLiteral("/v2/version_files"), TestHttpServer::Response::ok("{}", "application/json"));
    if (!server.listenTls())
        return 1;
    // Printed after listening has succeeded, because the parent takes this line as the sign that
    // it may connect. It reads the port as the text after the first space.
    print(QStringLiteral("PORT %1").arg(server.port()));
    return QCoreApplication::exec();
}

// Fills the buffer from a generator seeded by the index, so the same index gives the same bytes in
// every call. That lets two versions of a pack write identical unchanged files. Index 0 starts
// from state 1, and its first word is 1664525 + 1013904223 = 1015568748.
QByteArray bytesFor(int index, int size)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 state = quint32(index) * 2654435761u + 1;
    for (int i = 0; i < size; i += 4) {
        state = state * 1664525u + 1013904223u;
        // The last word is cut to fit when the size is no multiple of four: with size 6, the step
        // at i = 4 copies two bytes.
        std::memcpy(data.data() + i, &state, qMin(4, size - i));
    }
    return data;
}

// Creates the parent folders first, as QFile does not, and replaces an existing file. A short
// write counts as failure.
bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Returns the wall time in seconds, process start included, or -1 if the program did not start,
// crashed or exited with a non-zero code. Standard output is discarded and standard error kept for
// the failure message.
double runCommand(const QString& program, const QStringList& arguments, const QString& folder = QString())
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    // The wait has no time limit and comes first, because the exit status and code mean something
    // only after the process has ended.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        print(program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError()));
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

// Runs the task; the seconds it took and the longest gap between two ticks of a 1 ms timer on
// this thread meanwhile, or -1 when it failed.
std::pair<double, double> runTask(Task& task)
{
    // Connected before the task starts, so a task that finishes inside start() is still recorded.
    // The isEmpty() check below then skips the wait, which would otherwise sit out its full 30
    // minutes for a signal already sent.
    QSignalSpy finished(&task, &Task::finished);
    QElapsedTimer timer;
    QElapsedTimer tick;
    double longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // The timer fires only when this thread gets back to its event loop, so work that blocks
        // the thread for 80 ms shows up as a gap of about 0.08 s at the next tick. An idle thread
        // still reads about 1 ms, the timer's interval.
        longest = std::max(longest, double(tick.nsecsElapsed()) / 1e9);
        tick.restart();
    });
    timer.start();
    tick.start();
    ticker.start();
    task.start();
    if (finished.isEmpty() && !finished.wait(1800000))
        return {-1, 0};
    if (!task.wasSuccessful()) {
        print(QStringLiteral("task failed: ") + task.failReason());
        return {-1, 0};
    }
    return {double(timer.nsecsElapsed()) / 1e9, longest};
}

// The user's answers: update the installed pack in place, keep everything else as offered.
class UpdateInPlace : public PackInstallQuestions {
public:
    // Nobody can answer a dialog in an offscreen run, so every question gets a fixed reply. This
    // one makes the second install change the existing instance rather than add another.
    UpdateAnswer askUpdate(QWidget*, const QString&) override { return UpdateExisting; }
    bool confirmMissingIndex(QWidget*) override { return true; }
    // A present but empty list: a choice was made, and it names no files. The packs made below
    // mark no file as optional.
    std::optional<QStringList> chooseOptionalFiles(QWidget*, const QStringList&) override { return QStringList(); }
    bool supplyBlockedFiles(QWidget*, QList<BlockedMod>&) override { return true; }
    bool confirmRename(QWidget*, const QString&, const QString&) override { return false; }
};

// The archive holds just the index; the files it lists lie loose in the served folder. The names,
// in index order, tell the curl reference what to fetch.
struct Pack {
    QString archive;
    QStringList names;  // below the server's "/f/"
};

// A Modrinth pack of count files served from the folder; changed names the file whose bytes differ.
Pack makePack(const QString& folder, const QString& base, int count, const QString& version, int changed = -1)
{
    Pack pack;
    QJsonArray files;
    for (int i = 0; i < count; ++i) {
        // The changed file gets a new name as well as new bytes: for version "2" with changed =
        // 150 it is "mod150-2.jar", while the others keep names such as "mod0.jar". The default of
        // -1 matches no index, so nothing is changed.
        const QString name = i == changed ? QStringLiteral("mod%1-%2.jar").arg(i).arg(version) : QStringLiteral("mod%1.jar").arg(i);
        // The offset gives the changed file a seed that no other file uses as long as count stays
        // below a million. The other files get the same bytes as in the first version.
        const QByteArray data = bytesFor(i == changed ? i + 1000000 : i, kPackFileSize);
        // Both versions write into one served folder. The old "mod150.jar" stays beside its
        // successor, so the first version's list can still be fetched in full afterwards.
        writeFile(QDir(folder).filePath(QStringLiteral("served/") + name), data);
        pack.names.append(name);
        QJsonObject hashes;
        hashes.insert(QStringLiteral("sha1"), QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex()));
        hashes.insert(QStringLiteral("sha512"), QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha512).toHex()));
        QJsonObject entry;
        entry.insert(QStringLiteral("path"), QString(QStringLiteral("mods/") + name));
        entry.insert(QStringLiteral("hashes"), hashes);
        entry.insert(QStringLiteral("downloads"), QJsonArray{QString(base + name)});
        entry.insert(QStringLiteral("fileSize"), data.size());
        files.append(entry);
    }
    const QJsonObject index{{"formatVersion", 1},   {"game", "minecraft"}, {"versionId", version},
                            {"name", "Bench Pack"}, {"files", files},      {"dependencies", QJsonObject{{"minecraft", "1.20.1"}}}};
    // install() takes the version id from this file name up to its first dot, "pack-300-2" for
    // version "2". A version containing a dot would be cut short there.
    pack.archive = TestArchive::writeZip(QDir(folder).filePath(QStringLiteral("pack-%1-%2.mrpack").arg(count).arg(version)),
                                         {TestArchive::file(QStringLiteral("modrinth.index.json"), QJsonDocument(index).toJson())});
    return pack;
}

// Installs the archive as a new instance when original is empty, otherwise as an update of the
// instance with that id. Returns seconds, or -1 on failure.
double install(PlatformTestServices& services, InstanceList& list, const QString& archive, const QString& name, const QString& original)
{
    // The pack id is the same for both versions, which makes the second archive another version of
    // the first pack rather than a different one.
    QMap<QString, QString> extra{{"pack_id", "bench"}, {"pack_version_id", QFileInfo(archive).baseName()}};
    if (!original.isEmpty())
        extra.insert(QStringLiteral("original_instance_id"), original);
    auto* task = new InstanceImportTask(QUrl::fromLocalFile(archive), nullptr, std::move(extra));
    task->setModifiedName(name);
    task->setIcon(QStringLiteral("default"));
    // The staging task wraps the import and is what gets timed, so its own work counts too.
    InstanceStaging staging(&list, task, services.settings());
    return runTask(staging).first;
}

// curl fetching every file of the pack with at most six transfers, then sha512sum over them.
double curlReference(const QString& folder, const QString& base, const QString& caPath, const QStringList& names)
{
    // Emptied first, because the checksum command below takes every file it finds in this folder.
    const QString target = QDir(folder).filePath(QStringLiteral("curl"));
    FS::deletePath(target);
    const QString configPath = QDir(folder).filePath(QStringLiteral("curl.cfg"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly))
        return -1;
    // Each file is a pair of lines, its address and then its output path, which curl matches up in
    // order.
    QTextStream out(&config);
    for (const QString& name : names)
        out << "url = \"" << base << name << "\"\noutput = \"" << QDir(target).filePath(name) << "\"\n";
    // The stream buffers its text, and curl reads the file by its path, so everything has to be on
    // disk before curl starts.
    out.flush();
    config.close();
    // --create-dirs brings back the target folder deleted above, --fail turns an HTTP error into a
    // failing exit code instead of a saved error page, and --cacert is needed because curl knows
    // nothing of Qt's TLS settings.
    const double fetch =
        runCommand(QStringLiteral("curl"), {QStringLiteral("--silent"), QStringLiteral("--fail"), QStringLiteral("--create-dirs"),
                                            QStringLiteral("--cacert"), caPath, QStringLiteral("--parallel"),
                                            QStringLiteral("--parallel-max"), QStringLiteral("6"), QStringLiteral("--config"), configPath});
    // Run through a shell, which expands the * and does the redirection.
    const double hash = runCommand(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sha512sum * > /dev/null")}, target);
    // Checked before adding, since a -1 added to a real time would look like a slightly faster
    // result.
    return fetch < 0 || hash < 0 ? -1 : fetch + hash;
}

// All in seconds, with -1 for a step that failed. The reference fetches and hashes the complete
// first version, so it compares with install, not with update.
struct InstallTimes {
    double install = 0;
    double reference = 0;
    double update = 0;
};

// Both packs are built before anything is timed, which keeps writing and hashing the test files
// out of the results.
InstallTimes benchInstall(PlatformTestServices& services, const QString& folder, const QString& base, const QString& caPath, int count)
{
    InstallTimes times;
    const QString served = base + QStringLiteral("f/");
    const QString packFolder = QDir(folder).filePath(QStringLiteral("packs-%1").arg(count));
    // The server serves the whole folder; each pack's files lie in its "served" folder.
    const QString prefix = served + QStringLiteral("packs-%1/served/").arg(count);
    const Pack first = makePack(packFolder, prefix, count, QStringLiteral("1"));
    // The changed file is the middle one, number 150 of 300.
    const Pack second = makePack(packFolder, prefix, count, QStringLiteral("2"), count / 2);

    const QString instances = QDir(folder).filePath(QStringLiteral("instances-%1").arg(count));
    {
        // The block ends the list's life before its folder is deleted below.
        InstanceList list(services.settings(), instances, nullptr);
        list.loadList();
        PackInstallers installers(&list);
        ModpackInstallers::install(&installers);
        times.install = install(services, list, first.archive, QStringLiteral("Bench"), QString());
        // Updates the instance made by the line above, so it depends on that install having
        // succeeded under the id "Bench".
        times.update = install(services, list, second.archive, QStringLiteral("Bench"), QStringLiteral("Bench"));
        // Takes the installers out again while they still exist; they are local to this block.
        ModpackInstallers::install(nullptr);
    }
    FS::deletePath(instances);
    // Has to run before the pack folder is deleted, because the server reads the files from there.
    times.reference = curlReference(folder, prefix, caPath, first.names);
    FS::deletePath(QDir(folder).filePath(QStringLiteral("curl")));
    FS::deletePath(packFolder);
    return times;
}

// One reference serves both formats, as both exports pack the same mods. The stalls are in
// seconds, like the times.
struct ExportTimes {
    double modrinth = 0;
    double modrinthStall = 0;
    double flame = 0;
    double flameStall = 0;
    double reference = 0;
};

ExportTimes benchExport(PlatformTestServices& services, const QString& folder, int count)
{
    ExportTimes times;
    const QString instances = QDir(folder).filePath(QStringLiteral("export-%1").arg(count));
    const QString root = QDir(instances).filePath(QStringLiteral("Exported"));
    // These two small files are enough for the list to load the folder as a Minecraft instance.
    // Its id is the folder name, "Exported", used for the lookup below.
    writeFile(QDir(root).filePath(QStringLiteral("instance.cfg")), "InstanceType=OneSix\nname=Exported\n");
    writeFile(QDir(root).filePath(QStringLiteral("zvt-pack.json")),
              R"({"formatVersion":1,"components":[{"uid":"net.minecraft","version":"1.20.1","important":true}]})");
    const QString mods = QDir(root).filePath(QStringLiteral("minecraft/mods"));
    for (int i = 0; i < count; ++i)
        writeFile(QDir(mods).filePath(QStringLiteral("mod%1.jar").arg(i)), bytesFor(i, kModSize));

    InstanceList list(services.settings(), instances, nullptr);
    list.loadList();
    // The smart pointer is dropped at once, so this plain pointer relies on the list keeping the
    // instance alive; the list must outlast both export tasks. The cast gives null both for an
    // unknown id and for another kind of instance.
    auto* instance = dynamic_cast<MinecraftInstance*>(list.getInstanceById(QStringLiteral("Exported")).get());
    if (!instance) {
        print(QStringLiteral("the export instance did not load"));
        return times;
    }
    // The filter says which files to leave out, so false for every file exports everything.
    const auto all = [](const QFileInfo&) { return false; };
    {
        ModrinthPackExportTask task(QStringLiteral("Bench"), QStringLiteral("1"), QString(), false, instance,
                                    QDir(folder).filePath(QStringLiteral("out-%1.mrpack").arg(count)), all);
        std::tie(times.modrinth, times.modrinthStall) = runTask(task);
    }
    // Deleted before the next export starts: with 3,000 mods each archive is about as large as the
    // 3 GB of mods themselves.
    FS::deletePath(QDir(folder).filePath(QStringLiteral("out-%1.mrpack").arg(count)));
    {
        FlamePackExportOptions options;
        options.packName = QStringLiteral("Bench");
        options.packVersion = QStringLiteral("1");
        options.gameInstance = instance;
        options.outputPath = QDir(folder).filePath(QStringLiteral("out-%1.zip").arg(count));
        options.fileFilter = all;
        FlamePackExportTask task(options);
        std::tie(times.flame, times.flameStall) = runTask(task);
    }
    FS::deletePath(QDir(folder).filePath(QStringLiteral("out-%1.zip").arg(count)));
    const QString reference = QDir(folder).filePath(QStringLiteral("reference-%1.zip").arg(count));
    const double hash = runCommand(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sha512sum mods/* > /dev/null")},
                                   QDir(root).filePath(QStringLiteral("minecraft")));
    // With -a, bsdtar picks the format from the output name, so the reference must keep its ".zip"
    // ending to be a zip archive.
    const double archive =
        runCommand(QStringLiteral("bsdtar"), {QStringLiteral("-a"), QStringLiteral("-cf"), reference, QStringLiteral("mods")},
                   QDir(root).filePath(QStringLiteral("minecraft")));
    times.reference = hash < 0 || archive < 0 ? -1 : hash + archive;
    FS::deletePath(reference);
    FS::deletePath(instances);
    return times;
}

}  // namespace

// Runs as the server when called with --serve, otherwise as the benchmark, which starts itself
// again as that server. Returns 2 for bad arguments and 1 when the server doesn't report in.
int main(int argc, char** argv)
{
    // Must be set before the QApplication is built, which is when Qt loads its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Handled before the arguments are parsed, because "--serve" is not one of the modes and would
    // be refused there.
    if (argc == 3 && std::strcmp(argv[1], "--serve") == 0) {
        QCoreApplication app(argc, argv);
        return serve(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    // Silences Qt's own messages; the results go through printf and still appear.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const QStringList arguments = app.arguments().mid(1);
    const QString mode = arguments.value(0, QStringLiteral("all"));
    if (mode != QStringLiteral("install") && mode != QStringLiteral("export") && mode != QStringLiteral("all")) {
        print(QStringLiteral("usage: bench_packinstall [install | export | all] [large count]"));
        return 2;
    }
    if (arguments.size() > 1) {
        bool ok = false;
        kLarge = arguments.at(1).toInt(&ok);
        // 300 is refused and 301 accepted. Text that isn't a number fails through ok.
        if (!ok || kLarge <= kSmall) {
            print(QStringLiteral("the large count must be a number above %1").arg(kSmall));
            return 2;
        }
    }

    QTemporaryDir dir;
    const QString folder = dir.path();
    QProcess server;
    // The child serves this same temporary folder, so whatever the benchmarks write below it can
    // be downloaded.
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), folder});
    if (!server.waitForReadyRead(30000))
        return 1;
    // "PORT 43210" with its line end is trimmed and split at the space, leaving "43210".
    const QString port = QString::fromLatin1(server.readLine()).trimmed().section(QLatin1Char(' '), 1);
    const QString base = QStringLiteral("https://127.0.0.1:%1/").arg(port);
    const QString caPath = QDir(folder).filePath(QStringLiteral("ca.pem"));
    // The same authority is given out twice: as a file for curl, and below in Qt's default
    // configuration for the program's own downloads. Without it both would reject the server's
    // certificate.
    writeFile(caPath, TestHttpServer::testCertificateAuthority().toPem());

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificate(TestHttpServer::testCertificateAuthority());
    QSslConfiguration::setDefaultConfiguration(tls);
    PlatformTestServices services(QDir(folder).filePath(QStringLiteral("data")));
    services.modrinthBase = base + QStringLiteral("v2");
    services.trustedHosts = {QStringLiteral("127.0.0.1")};
    // The local server has no game files to offer, and fetching them would not belong in the
    // measured time.
    services.set(QStringLiteral("DownloadGameFilesDuringInstanceCreation"), false);
    GameInstanceFactory factory;
    InstanceFactory::install(&factory);
    UpdateInPlace answers;
    PackInstallQuestions::install(&answers);

    if (mode != QStringLiteral("export")) {
        const InstallTimes small = benchInstall(services, folder, base, caPath, kSmall);
        const InstallTimes large = benchInstall(services, folder, base, caPath, kLarge);
        print(QStringLiteral(
                  "Modrinth install over TLS, %1 files of 64 KiB: %2, curl --parallel-max 6 + sha512sum %3, ratio %4 (goal <= 1.5)")
                  .arg(kSmall)
                  .arg(ms(small.install), ms(small.reference), ratio(small.install, small.reference)));
        // The first arg() fills both places marked %1; each later call fills the lowest numbers
        // still open, so the calls must stay in this order. With the default counts, linear growth
        // is 3000 / 300 = 10.
        print(QStringLiteral("  %1 files: %2, reference %3, ratio %4; %1 vs %5: %6 (reference %7; linear is %8)")
                  .arg(kLarge)
                  .arg(ms(large.install), ms(large.reference), ratio(large.install, large.reference))
                  .arg(kSmall)
                  .arg(ratio(large.install, small.install), ratio(large.reference, small.reference))
                  .arg(double(kLarge) / kSmall, 0, 'f', 0));
        // Only one file differs, so growth near 1 means the update's cost hardly depends on the
        // pack's size, while growth near the ratio of the counts means it does.
        print(QStringLiteral("  update changing one file: %1 at %2 files, %3 at %4 files, growth %5")
                  .arg(ms(small.update))
                  .arg(kSmall)
                  .arg(ms(large.update))
                  .arg(kLarge)
                  .arg(ratio(large.update, small.update)));
    }

    if (mode != QStringLiteral("install")) {
        const ExportTimes smallExport = benchExport(services, folder, kSmall);
        const ExportTimes largeExport = benchExport(services, folder, kLarge);
        // Each tuple holds one format's small time and stall, then its large time and stall, so
        // both formats share one output line. Changing the order in the tuples means changing the
        // names bound here.
        for (const auto& [label, ours, stall, oursLarge, stallLarge] :
             {std::tuple{QStringLiteral("Modrinth"), smallExport.modrinth, smallExport.modrinthStall, largeExport.modrinth,
                         largeExport.modrinthStall},
              std::tuple{QStringLiteral("CurseForge"), smallExport.flame, smallExport.flameStall, largeExport.flame,
                         largeExport.flameStall}}) {
            print(QStringLiteral("%1 export, %2 mods of 1 MiB: %3, sha512sum + bsdtar -a -cf %4, ratio %5 (goal <= 2.0); "
                                 "%6 mods: %7, ratio %8; growth %9 (reference %10); longest GUI-thread stall %11 / %12 (goal < 100 ms)")
                      .arg(label)
                      .arg(kSmall)
                      .arg(ms(ours), ms(smallExport.reference), ratio(ours, smallExport.reference))
                      .arg(kLarge)
                      .arg(ms(oursLarge), ratio(oursLarge, largeExport.reference), ratio(oursLarge, ours),
                           ratio(largeExport.reference, smallExport.reference))
                      .arg(ms(stall), ms(stallLarge)));
        }
    }

    // Both registered objects are locals of main, so they are taken out before they are destroyed.
    PackInstallQuestions::install(nullptr);
    InstanceFactory::install(nullptr);
    // The child stays in its event loop and has no command to quit, so it is killed. Waiting for
    // its end comes before the temporary folder it serves is removed.
    server.kill();
    server.waitForFinished();
    return 0;
}
