#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include "BuildConfig.h"
#include "DataMigration.h"
#include "DataMigrationTask.h"
#include "TestUtil.h"

namespace {

void writeFile(const QString& path, const QByteArray& content = "x")
{
    TestUtil::writeFile(path, content);
}

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

}  // namespace

class DataMigrationTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_current;
    QString m_old;
    QStringList m_questions;
    QList<bool> m_answers;
    QStringList m_errors;
    QStringList m_statuses;
    qint64 m_lastProgress = -1;
    qint64 m_lastTotal = -1;
    int m_tasksRun = 0;

    DataMigration::Prompts prompts()
    {
        DataMigration::Prompts prompts;
        prompts.ask = [this](const QString& title, const QString& question) {
            if (title != BuildConfig.displayName)
                m_errors << "wrong title " + title;
            m_questions << question;
            return m_answers.isEmpty() ? false : m_answers.takeFirst();
        };
        // Stands in for the progress dialog: a local loop while the copy works on the pool.
        prompts.runTask = [this](Task* task) {
            ++m_tasksRun;
            QEventLoop loop;
            connect(task, &Task::status, this, [this](const QString& status) { m_statuses << status; });
            connect(task, &Task::progress, this, [this](qint64 current, qint64 total) {
                m_lastProgress = current;
                m_lastTotal = total;
            });
            connect(task, &Task::finished, &loop, &QEventLoop::quit);
            task->start();
            if (!task->isFinished())
                loop.exec();
            return task->wasSuccessful();
        };
        prompts.showError = [this](const QString&, const QString& text) { m_errors << text; };
        return prompts;
    }

    bool migrate(const QString& name = QStringLiteral("Trelwick"), const QString& configFile = QStringLiteral("trelwick.cfg"))
    {
        return DataMigration(prompts()).handleDataMigration(m_current, m_old, name, configFile);
    }

    QString marker(const QString& name = QStringLiteral("Trelwick")) const { return m_current + "/" + name + "_nomigrate.txt"; }

private Q_SLOTS:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_current = m_root->filePath("current");
        m_old = m_root->filePath("Trelwick");
        QVERIFY(QDir().mkpath(m_current));
        QVERIFY(QDir().mkpath(m_old));
        m_questions.clear();
        m_answers.clear();
        m_errors.clear();
        m_statuses.clear();
        m_lastProgress = m_lastTotal = -1;
        m_tasksRun = 0;
    }

    void nothingToMigrate()
    {
        QVERIFY(!migrate());
        QVERIFY(m_questions.isEmpty());
        QVERIFY(!QFile::exists(marker()));
    }

    void settledOfferIsNotRepeated()
    {
        writeFile(m_old + "/trelwick.cfg");
        writeFile(marker(), "");
        QVERIFY(!migrate());
        QVERIFY(m_questions.isEmpty());
    }

    void ownSettingsFileNameInOldFolderCountsAsOldData()
    {
        writeFile(m_old + "/" + BuildConfig.configFileName);
        migrate();
        QCOMPARE(m_questions.size(), 1);
    }

    void acceptedMigrationCopiesOnlyTheUsersData()
    {
        const QStringList copied{"accounts.json",       "accounts/a.json",       "assets/indexes/17.json",
                                 "icons/i.png",         "instances/one/.hidden", "instances/one/instance.cfg",
                                 "libraries/l.jar",     "logs/Trelwick-1.log",   "mods/m.jar",
                                 "themes/t/theme.json", "trelwick.cfg"};
        const QStringList left{"accounts.json.bak", "instances.txt", "cache/c.bin",    "java/bin/java",
                               "Trelwick-0.log",    "Logs/x.log",    "meta/index.json"};
        for (const QString& file : copied + left)
            writeFile(m_old + "/" + file, file.toUtf8());
        const auto everyoneMayRead = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(m_old + "/accounts.json", everyoneMayRead));
        QVERIFY(QFile::setPermissions(m_old + "/accounts/a.json", everyoneMayRead));
        QVERIFY(QFile::setPermissions(m_old + "/mods/m.jar", everyoneMayRead));
        m_answers << true;

        QVERIFY(migrate());
        QCOMPARE(m_questions.size(), 1);
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        QStringList expected = copied + QStringList{"Trelwick_nomigrate.txt"};
        expected.sort();
        QCOMPARE(filesBelow(m_current), expected);
        QFile accounts(m_current + "/accounts.json");
        QVERIFY(accounts.open(QIODevice::ReadOnly));
        QCOMPARE(accounts.readAll(), QByteArray("accounts.json"));
        // Sign-in tokens end up readable by the owner alone; other files keep their permissions.
        const auto othersMask = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        QCOMPARE(QFile::permissions(m_current + "/accounts.json") & othersMask, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(m_current + "/accounts/a.json") & othersMask, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(m_current + "/mods/m.jar") & QFileDevice::ReadOther);
        // The old folder is only read.
        QCOMPARE(filesBelow(m_old).size(), copied.size() + left.size());
        QCOMPARE(m_lastProgress, qint64(copied.size()));
        QCOMPARE(m_lastTotal, qint64(copied.size()));
        QCOMPARE(m_statuses.value(0), QStringLiteral("Scanning files..."));
    }

    void copiedSettingsFilesAreReadableByTheOwnerOnly_data()
    {
        QTest::addColumn<QString>("settingsFile");
        QTest::newRow("older launcher's file") << QStringLiteral("trelwick.cfg");
        QTest::newRow("own file name") << BuildConfig.configFileName;
    }

    // They hold the proxy password and the service tokens and keys.
    void copiedSettingsFilesAreReadableByTheOwnerOnly()
    {
        QFETCH(QString, settingsFile);
        writeFile(m_old + "/" + settingsFile, "[General]\nProxyPass=hunter2\nModrinthToken=mrp_secret\n");
        const auto everyoneMayRead = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(m_old + "/" + settingsFile, everyoneMayRead));
        m_answers << true;

        QVERIFY(migrate());
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        QVERIFY(QFile::exists(m_current + "/" + settingsFile));
        const auto othersMask = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        QCOMPARE(QFile::permissions(m_current + "/" + settingsFile) & othersMask, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(m_current + "/" + settingsFile) & QFileDevice::ReadOwner);
    }

    void questionTexts()
    {
        writeFile(m_old + "/trelwick.cfg");
        migrate();
        QCOMPARE(m_questions.value(0), "It looks like you used Trelwick before. Do you want to migrate your data to the new location of " +
                                           BuildConfig.displayName + "?");

        QVERIFY(QFile::remove(marker()));
        writeFile(m_old + "/Trelwick-0.log");
        const QDateTime when(QDate(2023, 3, 14), QTime(10, 0));
        QFile log(m_old + "/Trelwick-0.log");
        QVERIFY(log.open(QIODevice::ReadWrite));
        QVERIFY(log.setFileTime(when, QFileDevice::FileModificationTime));
        log.close();
        migrate();
        QCOMPARE(m_questions.value(1),
                 "It looks like you used Trelwick on " + when.toString(QLocale::system().dateFormat(QLocale::LongFormat)) +
                     " before. Do you want to migrate your data to the new location of " + BuildConfig.displayName + "?");
    }

    void declinedWithoutOwnDataLetsTheNextLauncherAsk()
    {
        writeFile(m_old + "/trelwick.cfg");
        m_answers << false;
        QVERIFY(!migrate());
        QVERIFY(QFile::exists(marker()));
        QCOMPARE(m_tasksRun, 0);
        QCOMPARE(filesBelow(m_current), QStringList{"Trelwick_nomigrate.txt"});
    }

    void existingOwnData_data()
    {
        QTest::addColumn<bool>("remind");
        QTest::addColumn<bool>("markerWritten");
        QTest::newRow("remind me") << true << false;
        QTest::newRow("do not remind me") << false << true;
    }

    void existingOwnData()
    {
        QFETCH(bool, remind);
        QFETCH(bool, markerWritten);
        writeFile(m_old + "/trelwick.cfg");
        writeFile(m_old + "/accounts.json");
        writeFile(m_current + "/" + BuildConfig.configFileName, "mine");
        m_answers << remind;
        if (remind)
            QTest::ignoreMessage(QtWarningMsg, "<> Migration was skipped, due to existing data");
        QVERIFY(migrate());
        QVERIFY(m_questions.value(0).contains("Sadly you will need to migrate yourself"));
        QVERIFY(m_questions.value(0).contains("next time you start " + BuildConfig.displayName + "?"));
        QCOMPARE(m_tasksRun, 0);
        QVERIFY(!QFile::exists(m_current + "/accounts.json"));
        QCOMPARE(QFile::exists(marker()), markerWritten);
    }

    void failedCopyKeepsTheOfferOpen()
    {
        writeFile(m_old + "/trelwick.cfg");
        writeFile(m_old + "/instances/a/instance.cfg", "old");
        writeFile(m_old + "/instances/b/instance.cfg", "old");
        // Something of the program's own is in the way: it is neither overwritten nor lost.
        writeFile(m_current + "/instances/a/instance.cfg", "new");
        m_answers << true;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to copy files:"));
        QVERIFY(migrate());
        QCOMPARE(m_errors, QStringList{"Migration failed! Reason: Some paths could not be copied!"});
        QVERIFY(!QFile::exists(marker()));
        QFile kept(m_current + "/instances/a/instance.cfg");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("new"));
        QVERIFY(QFile::exists(m_current + "/instances/b/instance.cfg"));
    }

    void unwritableMarkerOnlyWarns()
    {
        writeFile(m_old + "/trelwick.cfg");
        // A dangling link reads as absent, and writing through it fails even for root.
        QVERIFY(QFile::link(m_root->filePath("nowhere/marker"), marker()));
        m_answers << false;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^setDoNotMigrate failed; Failed to open file .* for writing:"));
        QVERIFY(!migrate());
        QCOMPARE(m_questions.size(), 1);
        // Not settled, so the next start asks again.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^setDoNotMigrate failed"));
        migrate();
        QCOMPARE(m_questions.size(), 2);
    }

    void progressStatusShortensLongPaths()
    {
        const QString exact = "instances/" + QString(40, 'a');                   // 50 characters
        const QString longer = "instances/" + QString(30, 'b') + "0123456789c";  // 51 characters
        QCOMPARE(exact.size(), 50);
        QCOMPARE(longer.size(), 51);
        writeFile(m_old + "/" + exact);
        writeFile(m_old + "/" + longer);
        DataMigrationTask task(m_old, m_current, Filters::startsWith("instances/"));
        prompts().runTask(&task);
        QVERIFY(task.wasSuccessful());
        QVERIFY2(m_statuses.contains("Copying " + exact + QChar(0x2026)), qPrintable(m_statuses.join('\n')));
        const QString shortened = longer.left(20) + QChar(0x2026) + longer.right(29);
        QCOMPARE(shortened.size(), 50);
        QCOMPARE(shortened.indexOf(QChar(0x2026)), 20);
        QVERIFY2(m_statuses.contains("Copying " + shortened + QChar(0x2026)), qPrintable(m_statuses.join('\n')));
        QCOMPARE(m_lastProgress, 2);
        QCOMPARE(m_lastTotal, 2);
    }

    void olderLaunchersInOrder_data()
    {
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("questions");
        QTest::newRow("yes to Trelwick stops there") << QList<bool>{true} << 1;
        QTest::newRow("no to Trelwick asks for Quorvik") << QList<bool>{false, false} << 2;
    }

    void olderLaunchersInOrder()
    {
        QFETCH(QList<bool>, answers);
        // The per-user data location is $XDG_DATA_HOME/<organisation>/<application>; the older
        // launchers sit two levels up from it.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_root->filePath("share")));
        QCoreApplication::setOrganizationName(BuildConfig.name);
        QCoreApplication::setApplicationName(BuildConfig.name);
        writeFile(m_root->filePath("share/Trelwick/trelwick.cfg"));
        writeFile(m_root->filePath("share/quorvik/quorvik.cfg"));
        m_answers = answers;

        DataMigration(prompts()).offerFromOlderLaunchers(m_current);
        QTEST(int(m_questions.size()), "questions");
        QVERIFY(m_questions.value(0).contains("used Trelwick"));
        if (m_questions.size() > 1)
            QVERIFY(m_questions.value(1).contains("used Quorvik"));
        qunsetenv("XDG_DATA_HOME");
    }
};

QTEST_GUILESS_MAIN(DataMigrationTest)
#include "tst_DataMigration.moc"
