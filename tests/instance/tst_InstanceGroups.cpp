/*
 * Checks how an instance list reads, changes and saves its groups in instgroups.json. Each test
 * writes instance folders and sometimes a group file, loads a list over them, and then compares
 * the list in memory with the file on disk. Several tests delete or prepare the file first, so
 * that its absence or unchanged content shows whether a save took place. A group file has to be in
 * place before the list is loaded, since that is when it is read.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "InstanceList.h"
#include "MessageCapture.h"
#include "TestInstanceKind.h"

class InstanceGroupsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<MemorySettingsObject> global;
    // Kept for the whole test, as the lists make their instances while loading; init replaces it
    // before the next one.
    std::unique_ptr<TestInstanceFactory> factory;

    QString instancesPath() const { return dir->filePath("instances"); }
    QString groupsPath() const { return dir->filePath("instances/instgroups.json"); }

    void writeGroups(const QByteArray& data)
    {
        QFile file(groupsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    // A missing file gives empty data, and groupsDocument turns that into an empty object. Tests
    // that care about the difference check for the file itself.
    QByteArray readGroups() const
    {
        QFile file(groupsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QJsonObject groupsDocument() const { return QJsonDocument::fromJson(readGroups()).object(); }

    std::unique_ptr<InstanceList> loadedList(const QStringList& ids)
    {
        // The folders come before loadList, because the list knows just the instances it finds on
        // disk.
        for (const QString& id : ids)
            writeTestInstance(dir->filePath("instances/" + id));
        auto list = std::make_unique<InstanceList>(global, instancesPath(), nullptr);
        list->loadList();
        return list;
    }

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        // Tests may write the group file into this folder before any list exists, so it cannot be
        // left to the list to create.
        QDir().mkpath(instancesPath());
        global = makeInstanceGlobalSettings();
        factory = std::make_unique<TestInstanceFactory>();
    }

    void firstAssignmentWritesTheFile()
    {
        auto list = loadedList({"a", "b"});
        // Loading by itself must not create the file, so the one read below comes from the
        // assignment.
        QVERIFY(!QFile::exists(groupsPath()));
        QSignalSpy changed(list.get(), &QAbstractItemModel::dataChanged);
        list->setInstanceGroup("a", "Modded");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{InstanceList::InstanceGroupRole});
        QCOMPARE(list->getGroups(), QStringList{"Modded"});
        QCOMPARE(list->getInstanceGroup("a"), QStringLiteral("Modded"));
        const QJsonObject root = groupsDocument();
        // Written as a string, although readingTheFile shows that a plain number 1 is accepted
        // too.
        QCOMPARE(root.value("formatVersion").toString(), QStringLiteral("1"));
        QCOMPARE(root.value("groups").toObject().value("Modded").toObject().value("instances").toArray(), QJsonArray{"a"});
        QVERIFY(!root.value("groups").toObject().value("Modded").toObject().value("hidden").toBool());
        QVERIFY(!root.contains("ungrouped"));
        QVERIFY(readGroups().contains("    \"formatVersion\""));
    }

    void sameGroupWritesNothing()
    {
        auto list = loadedList({"a"});
        list->setInstanceGroup("a", "G");
        // With the file gone, any save would bring it back, so its absence at the end proves that
        // none happened.
        QVERIFY(QFile::remove(groupsPath()));
        QSignalSpy changed(list.get(), &QAbstractItemModel::dataChanged);
        list->setInstanceGroup("a", "G");
        QCOMPARE(changed.count(), 0);
        QVERIFY(!QFile::exists(groupsPath()));
    }

    void noGroupForNewEntryStillSaves()
    {
        auto list = loadedList({"a"});
        QSignalSpy changed(list.get(), &QAbstractItemModel::dataChanged);
        // An instance without an entry gets one for "no group", which counts as a change: it is
        // signalled and saved, though no group appears in the file.
        list->setInstanceGroup("a", "");
        QCOMPARE(changed.count(), 1);
        QVERIFY(QFile::exists(groupsPath()));
        QVERIFY(groupsDocument().value("groups").toObject().isEmpty());
    }

    void lastMemberLeavingRemovesTheGroup()
    {
        auto list = loadedList({"a"});
        list->setInstanceGroup("a", "G");
        list->on_GroupStateChanged("G", true);
        QVERIFY(list->isGroupHidden("G"));
        // "G" loses its only member and disappears together with its hidden state. When it is made
        // again below it starts out visible, so no old state may be left behind under its name.
        list->setInstanceGroup("a", "Other");
        QCOMPARE(list->getGroups(), QStringList{"Other"});
        QVERIFY(!list->isGroupHidden("G"));
        list->setInstanceGroup("a", "G");
        QVERIFY(!list->isGroupHidden("G"));
    }

    void unknownInstanceOnlyLogs()
    {
        auto list = loadedList({"a"});
        list->setInstanceGroup("nope", "G");
        QVERIFY(list->getGroups().isEmpty());
        QVERIFY(!QFile::exists(groupsPath()));
    }

    void readingTheFile()
    {
        // "Good" is the one usable group. The unnamed one, the one whose list is a string, the one
        // without a list and the one that is no object are passed over without giving up the file.
        writeGroups(R"({"formatVersion": 1, "groups": {
            "": {"instances": ["a"]},
            "Bad": {"instances": "a"},
            "Missing": {},
            "NotObject": 3,
            "Good": {"hidden": true, "instances": ["a", "ghost"]}
        }, "ungrouped": {"hidden": true}})");
        // Installed ahead of the load, which is when the warnings are printed.
        MessageCapture capture;
        auto list = loadedList({"a"});
        QCOMPARE(capture.count(QtWarningMsg, "Redundant empty group found"), 1);
        QCOMPARE(
            capture.count(QtWarningMsg, "\"Group 'Bad' in the group list is invalid. It should contain an array called 'instances'.\""), 1);
        QCOMPARE(list->getGroups(), QStringList{"Good"});
        QCOMPARE(list->getInstanceGroup("a"), QStringLiteral("Good"));
        QVERIFY(list->isGroupHidden("Good"));
        // The empty name stands for the instances without a group, whose state is stored under
        // "ungrouped".
        QVERIFY(list->isGroupHidden(""));

        // The next save drops the id without a folder and keeps the hidden states.
        list->on_GroupStateChanged("", false);
        const QJsonObject root = groupsDocument();
        QCOMPARE(root.value("groups").toObject().value("Good").toObject().value("instances").toArray(), QJsonArray{"a"});
        QVERIFY(root.value("groups").toObject().value("Good").toObject().value("hidden").toBool());
        QVERIFY(!root.contains("ungrouped"));
    }

    void otherFormatVersionIsIgnored()
    {
        writeGroups(R"({"formatVersion": 2, "groups": {"G": {"instances": ["a"]}}})");
        auto list = loadedList({"a"});
        QVERIFY(list->getGroups().isEmpty());
    }

    void unreadableFileIsNeverOverwritten_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not json") << QByteArray("{ broken");
        QTest::newRow("array root") << QByteArray("[]");
        QTest::newRow("groups not object") << QByteArray(R"({"formatVersion": "1", "groups": []})");
        QTest::newRow("newer format version") << QByteArray(R"({"formatVersion": 2, "groups": {"G": {"instances": ["a"]}}})");
        // A number is compared as it is: converted to an int first, 2^32 + 1 would read as 1.
        QTest::newRow("format version past an int")
            << QByteArray(R"({"formatVersion": 4294967297, "groups": {"G": {"instances": ["a"]}}})");
        QTest::newRow("format version past any integer")
            << QByteArray(R"({"formatVersion": 1e300, "groups": {"G": {"instances": ["a"]}}})");
    }

    void unreadableFileIsNeverOverwritten()
    {
        QFETCH(QByteArray, content);
        writeGroups(content);
        auto list = loadedList({"a", "b"});
        // Three changes that would each lead to a save: an assignment, a hidden state and a
        // deleted instance. The content must still be the same to the byte.
        list->setInstanceGroup("a", "G");
        list->on_GroupStateChanged("G", true);
        list->deleteInstance("b");
        QCOMPARE(readGroups(), content);
        // The group still works in memory for this run.
        QCOMPARE(list->getInstanceGroup("a"), QStringLiteral("G"));
    }

    void fileIsRetriedUntilRead()
    {
        writeGroups("{ broken");
        auto list = loadedList({"a"});
        // The first load failed, which blocks saving. After this repair a second loadList reads
        // the file and lifts the block, so the later save holds both "G" from the file and the new
        // "H".
        writeGroups(R"({"formatVersion": "1", "groups": {"G": {"instances": ["b"]}}})");
        writeTestInstance(dir->filePath("instances/b"));
        list->loadList();
        QCOMPARE(list->getInstanceGroup("b"), QStringLiteral("G"));
        list->setInstanceGroup("a", "H");
        QCOMPARE(groupsDocument().value("groups").toObject().keys(), (QStringList{"G", "H"}));
    }

    void saveBeforeDiscoveryIsRefused()
    {
        writeTestInstance(dir->filePath("instances/a"));
        InstanceList list(global, instancesPath(), nullptr);
        // The list was not loaded and does not know its instances yet; a save at this point would
        // write groups without their members.
        list.on_GroupStateChanged("G", true);
        QVERIFY(!QFile::exists(groupsPath()));
    }

    void manyAssignmentsSaveOnce()
    {
        auto list = loadedList({"a", "b", "c"});
        list->setInstanceGroup("c", "Old");
        // The result counts the ids the list knows: a, b and c make 3, and "gone" is left out.
        // Moving c also empties "Old", which is why that group is missing below.
        const int known = list->setInstanceGroups({{"a", "Modded"}, {"gone", "Modded"}, {"b", "Vanilla"}, {"c", "Modded"}});
        QCOMPARE(known, 3);
        QCOMPARE(list->getInstanceGroup("a"), QStringLiteral("Modded"));
        QCOMPARE(list->getInstanceGroup("c"), QStringLiteral("Modded"));
        QCOMPARE(list->getGroups(), (QStringList{"Modded", "Vanilla"}));
        const QJsonObject groups = groupsDocument().value("groups").toObject();
        // a and c; the unknown id must not reach the file.
        QCOMPARE(groups.value("Modded").toObject().value("instances").toArray().size(), 2);
        QCOMPARE(groups.value("Vanilla").toObject().value("instances").toArray(), QJsonArray{"b"});

        // Nothing changed: nothing is written.
        QVERIFY(QFile::remove(groupsPath()));
        // Known and changed are different things: a is counted although it already is in "Modded",
        // and the unknown id does not create "X".
        QCOMPARE(list->setInstanceGroups({{"a", "Modded"}, {"gone", "X"}}), 1);
        QVERIFY(!QFile::exists(groupsPath()));
    }
};

QTEST_GUILESS_MAIN(InstanceGroupsTest)
#include "tst_InstanceGroups.moc"
