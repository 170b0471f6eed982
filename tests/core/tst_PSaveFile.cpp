/*
 * Checks how PSaveFile recognises staged copies by name, removes stale ones when a save succeeds
 * and keeps the old file when a commit cannot flush. The tests that touch the disk use a temporary
 * folder of their own and compare its full listing afterwards, so a stray file fails them too.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "FileSizeLimit.h"
#include "PSaveFile.h"
#include "TestUtil.h"

class PSaveFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stagedCopyNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("staged");
        QTest::newRow("qt's staged copy") << "accounts.json.aB3xYz" << true;
        QTest::newRow("mixed case") << "accounts.json.QwErTy" << true;
        QTest::newRow("letters and digits") << "accounts.json.bak001" << true;
        // A staged name is the target's name, a dot and six letters or digits. "backup" fits that
        // as well, yet it is refused: six lower case letters read as a word, while a digit, as in
        // "bak001", or an upper case letter makes the name count as staged.
        QTest::newRow("a person's backup") << "accounts.json.backup" << false;
        QTest::newRow("upper case letters") << "accounts.json.CKTTGO" << true;
        QTest::newRow("too short") << "accounts.json.aB3xY" << false;
        QTest::newRow("too long") << "accounts.json.aB3xYzz" << false;
        QTest::newRow("other file") << "accounts.jsom.aB3xYz" << false;
        QTest::newRow("punctuation") << "accounts.json.aB-xYz" << false;
    }
    void stagedCopyNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, staged);
        QCOMPARE(PSaveFile::isStagedCopyName(QStringLiteral("accounts.json"), name), staged);
    }

    void savingClearsWhatAKilledWriterLeft()
    {
        QTemporaryDir dir;
        // QVERIFY returns from the lambda only; the test goes on after a failed touch, already
        // marked as failed.
        const auto touch = [&](const QString& name) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        };
        touch("accounts.json");
        touch("accounts.json.aB3xYz");
        touch("accounts.json.backup");
        touch("other.json.aB3xYz");

        PSaveFile file(dir.filePath("accounts.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{}");
        QVERIFY(file.commit());
        // Just the stale copy of this target is gone. The backup and the copy that belongs to
        // other.json stay.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"accounts.json", "accounts.json.backup", "other.json.aB3xYz"}));
    }

    // A small write only fills the buffer; a disk that fills up shows at the flush, which Qt's own
    // commit does not report, putting the cut file in place.
    void commitThatCannotFlushKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("accounts.json");
        TestUtil::writeFile(target, "old");
        PSaveFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(QByteArray(200, 'x')), qint64(200));
        {
            // The 200 bytes exceed the limit of 64 when commit() flushes them. The braces end the
            // limit before the files are read back.
            FileSizeLimit limit(64);
            QVERIFY(!file.commit());
        }
        QVERIFY(!file.isOpen());
        QCOMPARE(TestUtil::readFile(target), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"accounts.json"});
    }
};

QTEST_GUILESS_MAIN(PSaveFileTest)
#include "tst_PSaveFile.moc"
