// Restores the instance groups of a settings backup onto 200 and 2,000 local instances (reading
// the backup's "instgroups.json", then setting every group in one batch) and prints the time, the
// ratio of the two sizes (10 is linear), and the time of one Json::write of the same groups file
// in this run.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "InstanceList.h"
#include "Json.h"
#include "TestInstanceKind.h"
#include "settings/SettingsBackup.h"

#include "BenchSupport.h"

namespace {

// Measures how long restoring groups takes at two list sizes and how that compares with a plain
// write of the same document. For each size main writes the instance folders and a backup file,
// loads one list over the folders, and restores into that same list again and again. Each restore
// starts by clearing the groups outside the timing, so no round profits from the one before. A
// restore that groups a different number of instances than expected ends the program with status
// 1, while the printed goal has no effect on the exit status.
constexpr int kRounds = 5;
constexpr int kGroups = 20;

// The backup's groups file for that many instances, spread over the groups.
QJsonObject groupsDocument(int count)
{
    // Deals the ids out round robin: group 3 gets inst3, inst23, inst43 and so on. 200 instances
    // give 10 ids in each group and 2,000 give 100, so the number of groups stays the same and
    // only their length grows.
    QJsonObject groups;
    for (int group = 0; group < kGroups; ++group) {
        QJsonArray ids;
        for (int i = group; i < count; i += kGroups)
            ids.append(QStringLiteral("inst%1").arg(i));
        groups.insert(QStringLiteral("Group %1").arg(group),
                      QJsonObject{{QStringLiteral("hidden"), false}, {QStringLiteral("instances"), ids}});
    }
    return QJsonObject{{QStringLiteral("formatVersion"), QStringLiteral("1")}, {QStringLiteral("groups"), groups}};
}

// The folder names must stay in step with the ids in groupsDocument, as the restore is checked by
// how many of those ids the list knows.
bool makeInstances(const QString& root, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!writeTestInstance(QStringLiteral("%1/inst%2").arg(root).arg(i)))
            return false;
    }
    return true;
}

double timeRestore(InstanceList& list, const QString& backupGroups, int expected)
{
    // Start from no groups, as on a fresh machine.
    QList<QPair<QString, QString>> clear;
    for (int i = 0; i < list.rowCount(); ++i)
        clear.append({list.at(i)->id(), QString()});
    // An empty group name stands for no group. This runs before the timer starts, so clearing is
    // not part of the result.
    list.setInstanceGroups(clear);

    QElapsedTimer timer;
    timer.start();
    const auto groups = SettingsBackup::readGroups(backupGroups);
    QList<QPair<QString, QString>> assignments;
    for (const auto& [group, ids] : *groups) {
        for (const QString& id : ids)
            assignments.append({id, group});
    }
    // One call takes the assignments of all groups together; reading the file and flattening it
    // into pairs are timed along with it.
    const int known = list.setInstanceGroups(assignments);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (known != expected) {
        std::fprintf(stderr, "grouped %d instances instead of %d\n", known, expected);
        std::exit(1);
    }
    return seconds;
}

double timeWrite(const QJsonObject& document, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    // The caller builds the document before this function is entered, so only the write itself is
    // timed.
    Json::write(document, path);
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    QTemporaryDir dir;
    auto global = makeInstanceGlobalSettings();
    TestInstanceFactory factory;
    std::vector<double> times[2];
    std::vector<double> writeTimes;
    const int sizes[2] = {200, 2000};
    for (int s = 0; s < 2; ++s) {
        const QString root = dir.filePath(QStringLiteral("instances%1").arg(sizes[s]));
        const QString backup = dir.filePath(QStringLiteral("backup%1.json").arg(sizes[s]));
        if (!makeInstances(root, sizes[s])) {
            std::fprintf(stderr, "could not write the instances\n");
            return 1;
        }
        QFile file(backup);
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(groupsDocument(sizes[s])).toJson()) < 0)
            return 1;
        // QFile buffers its writes; closing here puts the whole backup on disk before readGroups
        // opens it by path.
        file.close();
        InstanceList list(global, root, nullptr);
        list.loadList();
        timeRestore(list, backup, sizes[s]);  // warm up
        for (int round = 0; round < kRounds; ++round) {
            times[s].push_back(timeRestore(list, backup, sizes[s]));
            // Only the larger size is written, since the goal compares the restore of 2,000
            // instances with a write of their document.
            if (s == 1)
                writeTimes.push_back(timeWrite(groupsDocument(sizes[s]), dir.filePath(QStringLiteral("written.json"))));
        }
    }
    const double small = Bench::median(times[0]);
    const double large = Bench::median(times[1]);
    const double write = Bench::median(writeTimes);
    std::printf("bench_grouprestore: 200 instances %.2f ms, 2000 instances %.2f ms (median of %d)\n", small * 1e3, large * 1e3, kRounds);
    // Ten times the instances: 1.5 ms against 15 ms would print 10.00, and a quadratic restore
    // would come near 100.
    std::printf("bench_grouprestore: ratio 2000/200 = %.2f (10.00 is linear)\n", large / small);
    std::printf("bench_grouprestore: one Json::write of the same file %.2f ms; restore / write = %.1f (goal <= 20)\n", write * 1e3,
                large / write);
    return 0;
}
