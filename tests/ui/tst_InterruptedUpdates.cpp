#include <QTemporaryDir>
#include <QTest>

#include "InstanceStaging.h"
#include "TestUserPrompt.h"
#include "TestUtil.h"
#include "dialogs/InterruptedUpdates.h"

// The box that names an interrupted update the start did not follow lets the user set its record
// aside, so that nothing need be deleted by hand in a hidden folder and the next start is quiet.
class InterruptedUpdatesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recordIsSetAsideAtTheUsersWord_data()
    {
        QTest::addColumn<bool>("setAside");
        QTest::newRow("set aside") << true;
        QTest::newRow("kept for the next start") << false;
    }

    void recordIsSetAsideAtTheUsersWord()
    {
        QFETCH(bool, setAside);
        QTemporaryDir dir;
        const QString instances = dir.filePath("instances");
        const QString root = instances + "/mine";
        TestUtil::writeFile(root + "/instance.cfg", "InstanceType=OneSix\nname=Mine\n");
        // What an update set aside, with a record no start follows.
        TestUtil::writeFile(root + "/.replaced-abc123/journal.json", "{\"format\": 1, \"state\": \"moving in\"}");
        TestUtil::writeFile(root + "/.replaced-abc123/files/minecraft/options.txt", "the user's options");
        QStringList records;
        const QStringList told = InstanceStaging::recoverInterruptedCommits(instances, &records);
        QCOMPARE(told.size(), 1);

        TestUserPrompt prompt;
        prompt.answers = {setAside ? UserPrompt::Answer::Yes : UserPrompt::Answer::No};
        tellOfInterruptedUpdates(instances, told, records);
        QCOMPARE(prompt.asked.size(), 1);
        QVERIFY(prompt.asked.first().text.startsWith(told.first()));
        QCOMPARE(prompt.asked.first().yesText, QStringLiteral("Set Aside"));
        QCOMPARE(prompt.told.size(), setAside ? 1 : 0);

        QStringList again;
        QCOMPARE(InstanceStaging::recoverInterruptedCommits(instances, &again).size(), setAside ? 0 : 1);
        const QString kept = root + (setAside ? "/update-set-aside-abc123" : "/.replaced-abc123");
        QCOMPARE(TestUtil::readFile(kept + "/files/minecraft/options.txt"), QByteArray("the user's options"));
        if (setAside)
            QVERIFY2(prompt.told.first().contains(kept), qPrintable(prompt.told.first()));
    }
};

QTEST_MAIN(InterruptedUpdatesTest)
#include "tst_InterruptedUpdates.moc"
