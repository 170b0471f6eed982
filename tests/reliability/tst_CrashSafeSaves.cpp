#include <unistd.h>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>

#include "SaveKinds.h"
#include "TestServices.h"

// Kills a program that saves one of our files in a loop at random moments, then reads the file:
// it must hold exactly one of the two contents, and killed writes must not leave a trail of
// temporary files. Then starves the same saves of disk space.
class CrashSafeSavesTest : public QObject {
    Q_OBJECT

private:
    static int kills()
    {
        bool ok = false;
        const int wanted = qEnvironmentVariableIntValue("TARVEL_SAVE_KILLS", &ok);
        return ok && wanted > 0 ? wanted : 25;
    }

    static QStringList leftovers(const QString& folder, const QString& fileName)
    {
        // Everything in the file's folder except the file itself and what the kind keeps beside it.
        const QFileInfo target(folder + QLatin1Char('/') + fileName);
        QStringList names = target.absoluteDir().entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeAll(target.fileName());
        // A staged copy whose random suffix happens to be a lower-case word is spared as a
        // person's copy would be (about one in 180): it is not counted as a pile-up.
        names.removeIf([&](const QString& name) {
            return name.size() == target.fileName().size() + 7 && name.startsWith(target.fileName() + QLatin1Char('.')) &&
                   std::all_of(name.cbegin() + target.fileName().size() + 1, name.cend(),
                               [](QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); });
        });
        // Qt's settings writer locks the file it writes and stages its content beside it: a scratch
        // file with its lock and staged copy are the temporaries of one write.
        for (const QString& name : QStringList(names)) {
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            if (dot > 0 && names.contains(name.left(dot)))
                names.removeAll(name);
        }
        return names;
    }

    static int runOnce(const QString& kind, const QString& folder, int round, qint64 limit = -1, bool asNobody = false)
    {
        QProcess process;
        if (asNobody) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("TARVEL_SAVE_AS_NOBODY"), QStringLiteral("1"));
            process.setProcessEnvironment(environment);
        }
        QStringList args{QStringLiteral("once"), kind, folder, QString::number(round)};
        if (limit >= 0 || asNobody)
            args.append(QString::number(limit));
        process.start(QStringLiteral(SAVE_LOOP), args);
        if (!process.waitForFinished(30000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private Q_SLOTS:
    void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        for (const SaveKinds::Kind& kind : SaveKinds::all())
            QTest::newRow(qPrintable(kind.name)) << kind.name;
    }

    void killedSavesKeepOldOrNew_data() { kinds_data(); }
    void killedSavesKeepOldOrNew()
    {
        QFETCH(QString, kind);
        TestServices services;
        const auto saves = SaveKinds::find(kind);
        QTemporaryDir dir;
        const QString folder = dir.path();
        QCOMPARE(runOnce(kind, folder, 0), 0);
        QCOMPARE(saves->check(folder), 0);

        QRandomGenerator random(20261230);
        int seen[2] = {0, 0};
        for (int i = 0; i < kills(); ++i) {
            QProcess loop;
            loop.start(QStringLiteral(SAVE_LOOP), {QStringLiteral("loop"), kind, folder});
            QVERIFY(loop.waitForStarted());
            QVERIFY2(loop.waitForReadyRead(30000), "the save loop never got going");
            QThread::usleep(random.bounded(20000));
            ::kill(pid_t(loop.processId()), SIGKILL);
            QVERIFY(loop.waitForFinished(10000));

            const int round = saves->check(folder);
            QVERIFY2(round == 0 || round == 1, qPrintable(QStringLiteral("torn %1 after kill %2").arg(saves->fileName).arg(i)));
            ++seen[round];
            const QStringList rest = leftovers(folder, saves->fileName);
            QVERIFY2(rest.size() <= 1, qPrintable(rest.join(QStringLiteral(", "))));
        }
        qInfo("%s: %d kills, %d old and %d new contents found", qPrintable(kind), kills(), seen[0], seen[1]);
    }

    void fullDiskKeepsOldContent_data() { kinds_data(); }
    void fullDiskKeepsOldContent()
    {
        QFETCH(QString, kind);
        const auto saves = SaveKinds::find(kind);
        QTemporaryDir sizing;
        QCOMPARE(runOnce(kind, sizing.path(), 1), 0);
        const qint64 newSize = QFileInfo(sizing.path() + QLatin1Char('/') + saves->fileName).size();
        QVERIFY(newSize > 1);

        QTemporaryDir dir;
        QCOMPARE(runOnce(kind, dir.path(), 0), 0);
        // Just too small for the new content: the write fails part-way with EFBIG.
        QCOMPARE(runOnce(kind, dir.path(), 1, newSize - 1), 3);
        QCOMPARE(saves->check(dir.path()), 0);
        QVERIFY(leftovers(dir.path(), saves->fileName).size() <= 1);
    }

    void readOnlyFolderKeepsOldContent_data() { kinds_data(); }
    void readOnlyFolderKeepsOldContent()
    {
        QFETCH(QString, kind);
        const auto saves = SaveKinds::find(kind);
        QTemporaryDir dir;
        QCOMPARE(runOnce(kind, dir.path(), 0), 0);
        // Everything readable, nothing writable, for whoever saves next.
        const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                              QFileDevice::ReadOther | QFileDevice::ExeOther;
        QStringList folders{dir.path()};
        QDirIterator it(dir.path(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            folders.append(it.next());
        for (const QString& folder : folders)
            QVERIFY(QFile::setPermissions(folder, readOnly));
        const bool root = ::geteuid() == 0;
        const int result = runOnce(kind, dir.path(), 1, -1, root);
        for (const QString& folder : folders)
            QFile::setPermissions(folder, readOnly | QFileDevice::WriteOwner);
        if (result == 6)
            QSKIP("the unprivileged user cannot be switched to here");
        QCOMPARE(result, 3);
        QCOMPARE(saves->check(dir.path()), 0);
    }
};

QTEST_GUILESS_MAIN(CrashSafeSavesTest)
#include "tst_CrashSafeSaves.moc"
