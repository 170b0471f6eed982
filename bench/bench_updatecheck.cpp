// The update dialog's check (ResourceUpdateDialog::checkCandidates) over 30 and 300 mods with
// metadata, half from Modrinth and half from CurseForge, every one with a newer version on a local
// server, to the filled review; against the two platform checks run headless on the same folder
// in the same run (goal: at most 1.5x), and the growth from 30 to 300 mods (10 is linear).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "../tests/platforms/ModUpdatesFixture.h"
#include "BenchTheme.h"
#include "DialogAnswers.h"
#include "SequentialTask.h"
#include "dialogs/ResourceUpdateDialog.h"
#include "flame/FlameCheckUpdate.h"
#include "modrinth/ModrinthCheckUpdate.h"

#include "BenchSupport.h"

using ModPlatform::ModLoaderType;
using ModPlatform::ResourceProvider;

namespace {

// Five timed rounds of each kind are taken per folder size, after one untimed round of each.
constexpr int kRounds = 5;

// An id that the fixture lacks gives an empty object and no error. installPairs() would then
// insert its keys into that empty object and serve a version with hardly any content.
QJsonObject lithiumVersion(const QString& id)
{
    for (const QJsonValue& value : fixtureArray(QStringLiteral("modrinth-lithium-versions.json")))
        if (value.toObject().value(QStringLiteral("id")).toString() == id)
            return value.toObject();
    return {};
}

QJsonObject jeiProject()
{
    return fixtureObject(QStringLiteral("curseforge-mod-238222.json")).value(QStringLiteral("data")).toObject();
}

// Searches the project's own "latestFiles" list, so the id must be one of those listed there. As
// above, a miss gives an empty object.
QJsonObject jeiFile(int id)
{
    for (const QJsonValue& value : jeiProject().value(QStringLiteral("latestFiles")).toArray())
        if (value.toObject().value(QStringLiteral("id")).toInt() == id)
            return value.toObject();
    return {};
}

// Writes the metadata entry that ties a jar in the folder to its platform, project and installed
// file. The file name is built as slug + ".jar", the same name installPairs() gives the jar; the
// two must stay equal. The ids are QVariant because Modrinth passes strings and CurseForge passes
// integers.
void record(const ModsFolder& mods,
            const QString& slug,
            ResourceProvider provider,
            const QVariant& projectId,
            const QVariant& fileId,
            const QString& hashFormat,
            const QString& hash)
{
    Packwiz::V1::Mod mod;
    mod.slug = slug;
    mod.name = slug;
    mod.filename = slug + QStringLiteral(".jar");
    mod.provider = provider;
    mod.projectId = projectId;
    mod.fileId = fileId;
    mod.hashFormat = hashFormat;
    mod.hash = hash;
    mod.versionNumber = QStringLiteral("1.0");
    mod.loaders = ModLoaderType::Fabric;
    mod.mode = provider == ResourceProvider::Flame ? QStringLiteral("metadata:curseforge") : QStringLiteral("url");
    Packwiz::V1::updateModIndex(mods.indexDir(), mod);
}

// One Modrinth and one CurseForge mod per pair, each with an older installed and a newer served version.
void installPairs(ModsFolder& mods, FakeModPlatforms& platforms, int pairs)
{
    // One fixture project serves as the template for all Modrinth mods; the loop replaces its id,
    // slug and title.
    const QJsonObject modrinthProject = fixtureArray(QStringLiteral("modrinth-projects.json")).at(3).toObject();
    // Both platforms' versions for the game version of the CurseForge file.
    QJsonObject oldVersion = lithiumVersion(QStringLiteral("7scJ9RTg"));
    QJsonObject newVersion = lithiumVersion(QStringLiteral("m6sVgAi6"));
    // The version must be the one that bench() gives the folder and headlessRound() gives the
    // checks.
    oldVersion.insert(QStringLiteral("game_versions"), QJsonArray{QStringLiteral("1.20.1")});
    newVersion.insert(QStringLiteral("game_versions"), QJsonArray{QStringLiteral("1.20.1")});
    const QJsonObject flameProject = jeiProject();
    const QJsonObject newFile = jeiFile(5626487);
    for (int i = 0; i < pairs; ++i) {
        // Pads the number to six digits, so i = 7 gives "mr000007". Project ids thus stay distinct
        // and of equal length at these sizes.
        const QString projectId = QStringLiteral("mr%1").arg(i, 6, 10, QLatin1Char('0'));
        const QString slug = QStringLiteral("modrinth-mod-%1").arg(i);
        QJsonObject project = modrinthProject;
        project.insert(QStringLiteral("id"), projectId);
        project.insert(QStringLiteral("slug"), slug);
        project.insert(QStringLiteral("title"), QStringLiteral("Modrinth Mod %1").arg(i));
        platforms.addModrinthProject(project);
        // The same bytes are served as the old version, written to the folder and hashed for the
        // metadata. If the three differed, the recorded hash would no longer belong to both the
        // installed jar and the served one.
        const QByteArray oldJar = modJar(slug, QStringLiteral("1.0"));
        QJsonObject older = oldVersion;
        older.insert(QStringLiteral("id"), QStringLiteral("old%1").arg(i));
        older.insert(QStringLiteral("project_id"), projectId);
        platforms.addModrinthVersion(older, oldJar);
        QJsonObject newer = newVersion;
        newer.insert(QStringLiteral("id"), QStringLiteral("new%1").arg(i));
        newer.insert(QStringLiteral("project_id"), projectId);
        platforms.addModrinthVersion(newer, modJar(slug, QStringLiteral("2.0")));
        mods.write(slug + QStringLiteral(".jar"), oldJar);
        record(mods, slug, ResourceProvider::Modrinth, projectId, QStringLiteral("old%1").arg(i), QStringLiteral("sha512"),
               FakeModPlatforms::sha512(oldJar));

        // Project ids start at 700000, old files at 4000000 and new files at 5000000. With the 150
        // pairs of the large run the ranges stay far apart, and a newer file has the higher id:
        // for i = 3 the files are 4000003 and 5000003.
        const int modId = 700000 + i;
        const QString flameSlug = QStringLiteral("curseforge-mod-%1").arg(i);
        QJsonObject mod = flameProject;
        mod.insert(QStringLiteral("id"), modId);
        mod.insert(QStringLiteral("slug"), flameSlug);
        mod.insert(QStringLiteral("name"), QStringLiteral("CurseForge Mod %1").arg(i));
        // The template's own files carry the template's ids, so the list is emptied; this mod's
        // two files are registered separately below.
        mod.insert(QStringLiteral("latestFiles"), QJsonArray());
        platforms.addFlameProject(mod);
        const QByteArray oldFlameJar = modJar(flameSlug, QStringLiteral("1.0"));
        // The old file starts as a copy of the new one, so everything not replaced here, such as
        // its game versions, is the same for both.
        QJsonObject oldFile = newFile;
        oldFile.insert(QStringLiteral("id"), 4000000 + i);
        oldFile.insert(QStringLiteral("modId"), modId);
        oldFile.insert(QStringLiteral("displayName"), QString(flameSlug + QStringLiteral("-1.0.jar")));
        oldFile.insert(QStringLiteral("fileName"), QString(flameSlug + QStringLiteral("-1.0.jar")));
        // Only the old file's date is replaced; the newer one keeps the date of the fixture.
        oldFile.insert(QStringLiteral("fileDate"), QStringLiteral("2023-07-01T10:00:00.000Z"));
        platforms.addFlameFile(oldFile, oldFlameJar);
        QJsonObject newerFile = newFile;
        newerFile.insert(QStringLiteral("id"), 5000000 + i);
        newerFile.insert(QStringLiteral("modId"), modId);
        newerFile.insert(QStringLiteral("displayName"), QString(flameSlug + QStringLiteral("-2.0.jar")));
        newerFile.insert(QStringLiteral("fileName"), QString(flameSlug + QStringLiteral("-2.0.jar")));
        platforms.addFlameFile(newerFile, modJar(flameSlug, QStringLiteral("2.0")));
        mods.write(flameSlug + QStringLiteral(".jar"), oldFlameJar);
        // CurseForge entries record a SHA-1, where the Modrinth ones above record a SHA-512.
        record(mods, flameSlug, ResourceProvider::Flame, modId, 4000000 + i, QStringLiteral("sha1"), FakeModPlatforms::sha1(oldFlameJar));
    }
}

// The review as the dialog fills it, to its last row.
double dialogRound(ModsFolder& mods, int expected)
{
    // The candidates and the prepared answers are made before the clock starts; building the
    // dialog is part of the measured time.
    const QList<Resource::Ptr> candidates = mods.model->allSharedResources();
    DialogAnswers answers;
    QElapsedTimer timer;
    timer.start();
    ResourceUpdateDialog dialog(nullptr, mods.instance.get(), mods.model.get(), candidates, false, {ModLoaderType::Fabric});
    // The clock is read as soon as this returns, so the review has to be filled by then. The row
    // count below confirms it.
    dialog.checkCandidates();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const int rows = dialog.findChild<QTreeWidget*>(QStringLiteral("modTreeWidget"))->topLevelItemCount();
    // A check that finds too little would also be quick, so a wrong count ends the run instead of
    // entering the median.
    if (dialog.wasAborted() || rows != expected) {
        std::fprintf(stderr, "the review holds %d of %d updates%s\n", rows, expected, dialog.wasAborted() ? " (aborted)" : "");
        std::exit(1);
    }
    return seconds;
}

// The two checks the dialog runs, without it, on the same resources.
double headlessRound(ModsFolder& mods, int expected)
{
    QList<Resource*> modrinth;
    QList<Resource*> flame;
    // Splits the resources by provider, as each check takes its own list. A resource without
    // metadata goes to the Modrinth list.
    for (Resource* resource : mods.model->allResources()) {
        const auto metadata = resource->metadata();
        (metadata && metadata->provider == ResourceProvider::Flame ? flame : modrinth).append(resource);
    }
    QList<Version> gameVersions{Version(QStringLiteral("1.20.1"))};
    QElapsedTimer timer;
    timer.start();
    // The tasks are built inside the timed part, just as the dialog's construction is inside its
    // own.
    auto modrinthCheck =
        makeShared<ModrinthCheckUpdate>(modrinth, gameVersions, QList<ModLoaderType>{ModLoaderType::Fabric}, mods.model.get());
    auto flameCheck = makeShared<FlameCheckUpdate>(flame, gameVersions, QList<ModLoaderType>{ModLoaderType::Fabric}, mods.model.get());
    SequentialTask checks(QStringLiteral("checks"));
    checks.addTask(modrinthCheck);
    checks.addTask(flameCheck);
    QEventLoop loop;
    // Connected before start(), so a finish during the wait cannot be missed.
    QObject::connect(&checks, &Task::finished, &loop, &QEventLoop::quit);
    checks.start();
    // The tasks may already be done when start() returns. The quit would then have come before
    // exec() and had no effect, and the loop would wait forever.
    if (checks.isRunning())
        loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const int found = int(modrinthCheck->getUpdates().size() + flameCheck->getUpdates().size());
    if (!checks.wasSuccessful() || found != expected) {
        std::fprintf(stderr, "the checks found %d of %d updates\n", found, expected);
        std::exit(1);
    }
    return seconds;
}

// Sets up a server and a mods folder of its own for each size, so the small run leaves nothing
// behind for the large one. The count must be even: 30 gives 15 pairs and 30 mods, while 31 would
// also give 30 mods and stop at the size check below.
double bench(ModUpdatesServices& services, int count)
{
    TestHttpServer server;
    if (!server.listen()) {
        std::fprintf(stderr, "no server\n");
        std::exit(1);
    }
    server.setRecording(false);
    // Points the services at the local server before either check can ask for an address.
    services.useServer(server);
    FakeModPlatforms platforms(server);
    ModsFolder mods(QStringLiteral("1.20.1"));
    installPairs(mods, platforms, count / 2);
    // The rescan has to follow installPairs(), since the model learns of the jars and their
    // metadata from it.
    if (!mods.rescan() || mods.model->allResources().size() != count) {
        std::fprintf(stderr, "the mods folder did not load\n");
        std::exit(1);
    }
    dialogRound(mods, count);  // warm up
    headlessRound(mods, count);
    std::vector<double> dialog;
    std::vector<double> headless;
    for (int round = 0; round < kRounds; ++round) {
        // The two kinds alternate, so a machine that slows down during the run affects both
        // medians and disturbs their ratio less.
        dialog.push_back(dialogRound(mods, count));
        headless.push_back(headlessRound(mods, count));
    }
    const double time = Bench::median(dialog);
    const double reference = Bench::median(headless);
    std::printf(
        "bench_updatecheck: %d mods, all updated: checkCandidates to the review %.1f ms, the two checks headless %.1f ms, ratio %.2f (goal "
        "<= 1.5)\n",
        count, time * 1e3, reference * 1e3, time / reference);
    // The dialog's time alone is returned, for the growth figure in main().
    return time;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is built, which picks its platform plugin then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::applyDefaultTheme();
    // Drops all Qt log messages, so they neither clutter the results nor cost time for output. The
    // printf and fprintf lines are not affected.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    ModUpdatesServices services;
    services.flameKey = QStringLiteral("bench-key");
    const double few = bench(services, 30);
    const double many = bench(services, 300);
    // With 40 ms for 30 mods and 480 ms for 300 this prints 12.00, a growth somewhat worse than
    // linear.
    std::printf("bench_updatecheck: 300/30 mods = %.2f (10.00 is linear)\n", many / few);
    return 0;
}
