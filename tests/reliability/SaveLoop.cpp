// Saves one of the program's own files over and over (the kill tests), or once under a file
// size limit (the full-disk tests).
//   tarvel_save_loop loop <kind> <folder>
//   tarvel_save_loop once <kind> <folder> <round> [size limit in bytes, -1 for none]
// With TARVEL_SAVE_AS_NOBODY set, "once" saves as the unprivileged user "nobody" (root would
// write into a read-only folder regardless).
// "once" exits 0 when the save reported success, 3 when it reported failure and the change
// still counts as unsaved, 4 when it reported failure but forgot the change.
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <csignal>
#include <cstdio>

#include "SaveKinds.h"
#include "TestServices.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    const QStringList args = app.arguments();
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
        if (args.size() >= 6 && args.at(5).toLongLong() >= 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlim_t limit = args.at(5).toULongLong();
            const rlimit value{limit, limit};
            setrlimit(RLIMIT_FSIZE, &value);
        }
        const bool saved = kind->save(folder, args.at(4).toInt(), &unsaved);
        return saved ? 0 : unsaved ? 3 : 4;
    }
    return 2;
}
