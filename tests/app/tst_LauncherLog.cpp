/*
 * Runs the launcher's log against real files in temporary data folders: rotation of the numbered
 * files, delivery of each line to file and model, and the lookup and use of logging rules. A run
 * goes rotate, open, install, log, uninstall, and the tests check what that order leaves on disk.
 * Installing the log and applying rules change how the whole process logs, so the tests that do so
 * undo it before they end.
 */
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "LauncherLog.h"
#include "LogModel.h"
#include "TestUtil.h"

// The name has to equal the key in the rules files below and the bracketed prefix expected in the
// log.
Q_LOGGING_CATEGORY(testNet, "launcher.task.net")

namespace {
using TestUtil::writeFile;

using TestUtil::readFile;

// One start of the launcher as far as its log goes.
void startOnce(const QString& dataFolder, const QByteArray& marker)
{
    // Rotating first moves the previous run's file from number 0 to 1, so this run writes a new
    // number 0.
    LauncherLog::rotate(dataFolder);
    LauncherLog log(dataFolder);
    QString error;
    // A failed check returns from this helper only; the calling test carries on with its next run.
    QVERIFY2(log.open(&error), qPrintable(error));
    log.install(nullptr);
    qInfo().noquote() << marker;
    log.uninstall();
}
}  // namespace

class LauncherLogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void patterns()
    {
        // The sizes pin the pattern texts, so a deliberate change to a pattern needs its new
        // length here.
        QCOMPARE(LauncherLog::defaultLogFormat.size(), 218);
        QCOMPARE(LauncherLog::ansiLogFormat.size(), 295);
        QCOMPARE(LauncherLog::logFileName(3), QStringLiteral("DorozoZirivodu-3.log"));
    }

    void fiveRunsAreKept()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Six runs are one more than the files kept, so run 1 must be gone at the end.
        for (int run = 1; run <= 6; ++run)
            startOnce(dir.path(), "run " + QByteArray::number(run));

        const QDir logs(dir.filePath("logs"));
        QCOMPARE(logs.entryList(QDir::Files).size(), 5);
        for (int number = 0; number <= 4; ++number) {
            const QByteArray content = readFile(logs.filePath(LauncherLog::logFileName(number)));
            // Number 0 is the newest: it holds run 6 - 0 = 6, and number 4 holds run 6 - 4 = 2.
            const QByteArray expected = QByteArray("run ") + QByteArray::number(6 - number);
            QVERIFY2(content.contains(expected), content.constData());
        }
    }

    void oldLayoutIsMovedIn()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A file lying directly in the data folder is moved and shifted in the same rotation:
        // number 2 there ends as number 3 under logs.
        writeFile(dir.filePath(LauncherLog::logFileName(2)), "from the old place");
        LauncherLog::rotate(dir.path());
        QVERIFY(!QFile::exists(dir.filePath(LauncherLog::logFileName(2))));
        QCOMPARE(readFile(dir.filePath("logs/" + LauncherLog::logFileName(3))), QByteArray("from the old place"));
    }

    void linesReachFileAndModel()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        LauncherLog::rotate(dir.path());
        // Declared outside the inner block so that it outlives the log and can still be compared
        // with the file afterwards.
        LogModel model;
        {
            LauncherLog log(dir.path());
            QVERIFY(log.open(nullptr));
            log.install(&model);
            qWarning("<> a milestone");
            qCWarning(testNet) << "categorised";

            // Lines of other threads arrive later but in the order of the file.
            QThread* worker = QThread::create([] {
                for (int i = 0; i < 50; ++i)
                    qInfo("worker %d", i);
            });
            worker->start();
            QVERIFY(worker->wait(5000));
            delete worker;
            qInfo("after the worker");
            // Two warnings, 50 worker lines and the last one make 53. The count is retried with
            // the event loop running, because wait() above blocks this thread without handling
            // events.
            QTRY_COMPARE(model.rowCount(), 53);
            log.uninstall();
        }

        const QList<QByteArray> fileLines = readFile(dir.filePath("logs/" + LauncherLog::logFileName(0))).split('\n');
        QCOMPARE(fileLines.size(), 54);  // the last line ends with a line feed
        QVERIFY(fileLines.at(0).contains(" Warning: <> a milestone ("));
        // Only the line with a category of its own carries a bracketed name; the plain qWarning()
        // line above has none.
        QVERIFY(fileLines.at(1).contains(" Warning: [launcher.task.net] categorised"));
        for (int i = 0; i < 53; ++i)
            QCOMPARE(model.data(model.index(i)).toString().toUtf8(), fileLines.at(i));
        QCOMPARE(model.data(model.index(0), LogModel::LevelRole).toInt(), int(MessageLevel::Warning));
        // Row 2 is the worker's first line, right after the two warnings.
        QCOMPARE(model.data(model.index(2), LogModel::LevelRole).toInt(), int(MessageLevel::Info));
        // Messages after uninstalling no longer reach the file.
        qInfo("not logged to the file");
        QVERIFY(!readFile(dir.filePath("logs/" + LauncherLog::logFileName(0))).contains("not logged"));
    }

    void openFailureGivesTheReason()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // "logs" is a file, so nothing can be created inside it, not even by root.
        writeFile(dir.filePath("logs"), "");
        LauncherLog log(dir.path());
        QString error;
        QVERIFY(!log.open(&error));
        QVERIFY(!error.isEmpty());
    }

    void rulesLookup()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString data = dir.filePath("data");
        const QString root = dir.filePath("root");
        QDir().mkpath(data);
        QCOMPARE(LauncherLog::findRulesFile(data, root, false), QString());

        const QString shipped = root + "/share/DorozoZirivodu/qtlogging.ini";
        writeFile(shipped, "[Rules]\nlauncher.task.net=false\n");
        QCOMPARE(LauncherLog::findRulesFile(data, root, false), shipped);

        writeFile(data + "/qtlogging.ini", "[Rules]\n*.debug=true\n");
        // Both files exist now, and the one in the data folder wins over the shipped one.
        QCOMPARE(LauncherLog::findRulesFile(data, root, true), data + "/qtlogging.ini");
    }

    void rulesAreReadAndApplied()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeFile(dir.filePath("qtlogging.ini"), "[Other]\nx=1\n[Rules]\nlauncher.task.net=false\nlauncher.auth.credentials=true\n");
        const QStringList rules = LauncherLog::readRules(dir.filePath("qtlogging.ini"));
        // Only keys under [Rules] come back, sorted and not in file order: auth precedes task, and
        // x=1 is left out.
        QCOMPARE(rules, QStringList({"launcher.auth.credentials=true", "launcher.task.net=false"}));

        writeFile(dir.filePath("none.ini"), "[Other]\nx=1\n");
        QVERIFY(LauncherLog::readRules(dir.filePath("none.ini")).isEmpty());

        // Shows that the category is on beforehand, so the change below can only come from
        // applyRules().
        QVERIFY(testNet().isWarningEnabled());
        LauncherLog log(dir.path());
        log.applyRules(dir.filePath("root"), false);
        QVERIFY(!testNet().isWarningEnabled());
        // Filter rules belong to the whole process, so they are cleared again here.
        QLoggingCategory::setFilterRules(QString());
    }
};

QTEST_GUILESS_MAIN(LauncherLogTest)
#include "tst_LauncherLog.moc"
