// Saves one of the program's own files over and over (the kill tests), or once under a file
// size limit (the full-disk tests).
//   tarvel_save_loop loop <kind> <folder>
//   tarvel_save_loop once <kind> <folder> <round> [size limit in bytes, -1 for none]
//   tarvel_save_loop download <library|asset|instance> <folder> <url> <size limit>
//   tarvel_save_loop create <folder> <pack zip> <size limit>
// With TARVEL_SAVE_AS_NOBODY set, "once" saves as the unprivileged user "nobody" (root would
// write into a read-only folder regardless).
// "once" exits 0 when the save reported success, 3 when it reported failure and the change
// still counts as unsaved, 4 when it reported failure but forgot the change. "download" and
// "create" exit 0 when their task succeeded, 3 when it failed.
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <csignal>
#include <cstdio>

#include "ChecksumValidator.h"
#include "Download.h"
#include "HttpMetaCache.h"
#include "InstanceImportTask.h"
#include "InstanceList.h"
#include "InstanceStaging.h"
#include "NetJob.h"
#include "SaveKinds.h"
#include "TestServices.h"

#include <QCryptographicHash>
#include <QEventLoop>

namespace {

void limitFileSize(qint64 limit)
{
    if (limit < 0)
        return;
    // Writes past the limit fail with EFBIG instead of killing the process, as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit value{rlim_t(limit), rlim_t(limit)};
    setrlimit(RLIMIT_FSIZE, &value);
}

bool runToEnd(Task& task)
{
    QEventLoop loop;
    QObject::connect(&task, &Task::finished, &loop, &QEventLoop::quit);
    task.start();
    if (!task.isFinished())
        loop.exec();
    if (!task.wasSuccessful())
        std::fprintf(stderr, "%s\n", qPrintable(task.failReason()));
    return task.wasSuccessful();
}

// One download the way each kind of folder receives its files: libraries through the cache,
// asset objects as checked files, instance files as plain files.
int download(TestServices& services, const QString& kind, const QString& folder, const QUrl& url)
{
    HttpMetaCache cache(folder + QStringLiteral("/metacache"));
    cache.addBase(QStringLiteral("libraries"), folder + QStringLiteral("/libraries"));
    auto job = makeShared<NetJob>(QStringLiteral("download"), services.network());
    if (kind == QStringLiteral("library")) {
        job->addNetAction(Net::Download::makeCached(
            url, cache.resolveEntry(QStringLiteral("libraries"), QStringLiteral("org/x/x/1/x-1.jar")), Net::Resend::Safe));
    } else if (kind == QStringLiteral("asset")) {
        auto action = Net::Download::makeFile(url, folder + QStringLiteral("/assets/objects/ab/object"), Net::Resend::Safe);
        action->addValidator(new Net::ChecksumValidator(QCryptographicHash::Sha1, QString::fromLatin1(qgetenv("TARVEL_EXPECTED_SHA1"))));
        job->addNetAction(action);
    } else if (kind == QStringLiteral("instance")) {
        job->addNetAction(Net::Download::makeFile(url, folder + QStringLiteral("/instances/a/minecraft/mods/mod.jar"), Net::Resend::Safe));
    } else {
        return 2;
    }
    return runToEnd(*job) ? 0 : 3;
}

// An instance made from a pack archive, the way the new-instance dialog makes one.
int create(TestServices& services, const QString& folder, const QString& zip)
{
    InstanceList list(services.settings(), folder + QStringLiteral("/instances"), nullptr);
    auto* task = new InstanceImportTask(QUrl::fromLocalFile(zip));
    task->setModifiedName(QStringLiteral("Pack"));
    InstanceStaging staging(&list, task, services.settings());
    return runToEnd(staging) ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    const QStringList args = app.arguments();
    if (args.size() >= 6 && args.at(1) == QStringLiteral("download")) {
        TestServices services;
        limitFileSize(args.at(5).toLongLong());
        return download(services, args.at(2), args.at(3), QUrl(args.at(4)));
    }
    if (args.size() >= 5 && args.at(1) == QStringLiteral("create")) {
        TestServices services;
        limitFileSize(args.at(4).toLongLong());
        return create(services, args.at(2), args.at(3));
    }
    if (args.size() < 4)
        return 2;
    const auto kind = SaveKinds::find(args.at(2));
    if (!kind)
        return 2;
    TestServices services;
    const QString folder = args.at(3);
    QDir().mkpath(folder);
    bool unsaved = false;

    if (args.at(1) == QStringLiteral("loop")) {
        for (int round = 0;; round = 1 - round) {
            kind->save(folder, round, &unsaved);
            if (round == 0) {
                // The first round is in: the test may start killing.
                static bool announced = false;
                if (!announced) {
                    std::fputs("ready\n", stdout);
                    std::fflush(stdout);
                    announced = true;
                }
            }
        }
    }
    if (args.at(1) == QStringLiteral("once") && args.size() >= 5) {
        if (qEnvironmentVariableIsSet("TARVEL_SAVE_AS_NOBODY")) {
            const gid_t nobody = 65534;
            if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
                return 6;
        }
        if (args.size() >= 6)
            limitFileSize(args.at(5).toLongLong());
        const bool saved = kind->save(folder, args.at(4).toInt(), &unsaved);
        return saved ? 0 : unsaved ? 3 : 4;
    }
    return 2;
}
