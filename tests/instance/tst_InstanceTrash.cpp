#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "DesktopEntry.h"
#include "FileSystem.h"
#include "InstanceList.h"
#include "ScopedEnvironmentVariable.h"
#include "TestInstanceKind.h"
#include "TestUtil.h"

// Trash, undo and deletion. The desktop trash lives in the test's own folder.
class InstanceTrashTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<MemorySettingsObject> global;
    std::unique_ptr<TestInstanceFactory> factory;
    std::optional<ScopedEnvironmentVariable> dataHome;

    QString instancesPath() const { return dir->filePath("instances"); }
    QString instancePath(const QString& id) const { return dir->filePath("instances/" + id); }

    static void writeFile(const QString& path, const QByteArray& data) { TestUtil::writeFile(path, data); }

    static QByteArray desktopEntry(const QString& id)
    {
        return "[Desktop Entry]\nType=Application\nExec=\"/usr/bin/tarvel\" '--launch' '" + id.toUtf8() + "'\nName=Play\n";
    }

    // An instance whose "shortcuts" setting lists the given files.
    void writeInstanceWithShortcuts(const QString& id, const QStringList& files)
    {
        QJsonArray array;
        for (const QString& file : files)
            array.append(QJsonObject{{"name", QFileInfo(file).baseName()}, {"filePath", file}, {"target", 2}});
        QByteArray shortcuts = QJsonDocument(array).toJson(QJsonDocument::Compact);
        QVERIFY(writeTestInstance(instancePath(id), "InstanceType=OneSix\nshortcuts=\"" + shortcuts.replace("\"", "\\\"") + "\"\n"));
    }

    std::unique_ptr<InstanceList> loadedList()
    {
        auto list = std::make_unique<InstanceList>(global, instancesPath(), nullptr);
        list->loadList();
        return list;
    }

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        global = makeInstanceGlobalSettings();
        factory = std::make_unique<TestInstanceFactory>();
        dataHome.emplace("XDG_DATA_HOME", dir->filePath("data"));
        FS::setFlatpakMarkerForTesting(dir->filePath("no-flatpak-info"));
    }

    void cleanup()
    {
        FS::setFlatpakMarkerForTesting(QString());
        dataHome.reset();
        factory.reset();
        dir.reset();
    }

    void shortcutsReadBack()
    {
        writeFile(dir->filePath("desk/a.desktop"), desktopEntry("a"));
        writeInstanceWithShortcuts("a", {dir->filePath("desk/a.desktop")});
        auto list = loadedList();
        QCOMPARE(list->getInstanceById("a")->shortcuts().size(), 1);
    }

    void trashAndUndo()
    {
        writeFile(dir->filePath("desk/a.desktop"), desktopEntry("a"));
        writeInstanceWithShortcuts("a", {dir->filePath("desk/a.desktop")});
        auto list = loadedList();
        list->setInstanceGroup("a", "G");
        list->on_GroupStateChanged("G", true);

        QVERIFY(list->trashInstance("a"));
        QVERIFY(!QFileInfo::exists(instancePath("a")));
        QVERIFY(!QFileInfo::exists(dir->filePath("desk/a.desktop")));
        QVERIFY(list->getGroups().isEmpty());
        QVERIFY(!list->isGroupHidden("G"));
        QVERIFY(list->canUndoTrash());
        QTRY_COMPARE(list->count(), 0);

        QVERIFY(list->undoTrashInstance());
        QVERIFY(QFileInfo::exists(instancePath("a/instance.cfg")));
        QVERIFY(QFileInfo::exists(dir->filePath("desk/a.desktop")));
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->getInstanceGroup("a"), QStringLiteral("G"));
        QVERIFY(!list->isGroupHidden("G"));
        QVERIFY(!list->canUndoTrash());
    }

    void undoInReverseOrderAndUnderANewName()
    {
        QVERIFY(writeTestInstance(instancePath("a")));
        QVERIFY(writeTestInstance(instancePath("b")));
        auto list = loadedList();
        list->setInstanceGroup("a", "G");
        QVERIFY(list->trashInstance("a"));
        QVERIFY(list->trashInstance("b"));
        QVERIFY(writeTestInstance(instancePath("a"), "name=new a\n"));

        QVERIFY(list->undoTrashInstance());
        QVERIFY(QFileInfo::exists(instancePath("b/instance.cfg")));
        QVERIFY(list->undoTrashInstance());
        QVERIFY(QFileInfo::exists(instancePath("a1/instance.cfg")));
        QCOMPARE(list->getInstanceGroup("a1"), QStringLiteral("G"));
        QCOMPARE(list->getInstanceGroup("a"), QString());
        QVERIFY(list->undoTrashInstance());  // empty history
    }

    void trashLeavesForeignFilesAlone()
    {
        // A copied or imported "instance.cfg" may list files that are not this instance's shortcuts.
        writeFile(dir->filePath("desk/other.desktop"), desktopEntry("original"));
        writeFile(dir->filePath("home/notes.txt"), "[Desktop Entry]\nmy notes '--launch' 'a'\n");
        writeFile(dir->filePath("home/report.desktop"), "not a desktop entry\n");
        writeFile(dir->filePath("desk/a.desktop"), desktopEntry("a"));
        QVERIFY(QFile::link(dir->filePath("desk/a.desktop"), dir->filePath("desk/link.desktop")));
        QDir().mkpath(dir->filePath("home/folder"));
        writeInstanceWithShortcuts(
            "a", {dir->filePath("desk/other.desktop"), dir->filePath("home/notes.txt"), dir->filePath("home/report.desktop"),
                  dir->filePath("home/folder"), dir->filePath("desk/link.desktop"), dir->filePath("desk/a.desktop")});
        auto list = loadedList();
        QVERIFY(list->trashInstance("a"));
        QVERIFY(QFileInfo::exists(dir->filePath("desk/other.desktop")));
        QVERIFY(QFileInfo::exists(dir->filePath("home/notes.txt")));
        QVERIFY(QFileInfo::exists(dir->filePath("home/report.desktop")));
        QVERIFY(QFileInfo(dir->filePath("home/folder")).isDir());
        QVERIFY(QFileInfo(dir->filePath("desk/link.desktop")).isSymLink());
        QVERIFY(!QFileInfo::exists(dir->filePath("desk/a.desktop")));
    }

    // Entries of the current form quote every argument in double quotes; those of older
    // versions use single quotes. Both are the instance's; an entry of another instance whose id
    // only begins like this one's is not.
    void trashTakesEntriesOfBothForms()
    {
        const QByteArray current = "[Desktop Entry]\nType=Application\nExec=" +
                                   DesktopEntry::execValue("/usr/bin/tarvel", {"--launch", "a", "--world", "W"}).toUtf8() + "\nName=Play\n";
        const QByteArray longer =
            "[Desktop Entry]\nType=Application\nExec=" + DesktopEntry::execValue("/usr/bin/tarvel", {"--launch", "ab"}).toUtf8() + "\n";
        writeFile(dir->filePath("desk/current.desktop"), current);
        writeFile(dir->filePath("desk/old.desktop"), desktopEntry("a"));
        writeFile(dir->filePath("desk/longer.desktop"), longer);
        writeInstanceWithShortcuts(
            "a", {dir->filePath("desk/current.desktop"), dir->filePath("desk/old.desktop"), dir->filePath("desk/longer.desktop")});
        auto list = loadedList();
        QVERIFY(list->trashInstance("a"));
        QVERIFY(!QFileInfo::exists(dir->filePath("desk/current.desktop")));
        QVERIFY(!QFileInfo::exists(dir->filePath("desk/old.desktop")));
        QVERIFY(QFileInfo::exists(dir->filePath("desk/longer.desktop")));
    }

    void deleteLeavesForeignFilesAlone()
    {
        writeFile(dir->filePath("desk/other.desktop"), desktopEntry("original"));
        writeFile(dir->filePath("desk/a.desktop"), desktopEntry("a"));
        writeInstanceWithShortcuts("a", {dir->filePath("desk/other.desktop"), dir->filePath("desk/a.desktop")});
        auto list = loadedList();
        list->setInstanceGroup("a", "G");
        list->deleteInstance("a");
        QVERIFY(!QFileInfo::exists(instancePath("a")));
        QVERIFY(QFileInfo::exists(dir->filePath("desk/other.desktop")));
        QVERIFY(!QFileInfo::exists(dir->filePath("desk/a.desktop")));
        QVERIFY(list->getGroups().isEmpty());
        QVERIFY(!list->canUndoTrash());
    }

    void failedTrashKeepsTheGroup()
    {
        writeFile(dir->filePath("flatpak-info"), "");
        FS::setFlatpakMarkerForTesting(dir->filePath("flatpak-info"));
        writeFile(dir->filePath("desk/a.desktop"), desktopEntry("a"));
        writeInstanceWithShortcuts("a", {dir->filePath("desk/a.desktop")});
        auto list = loadedList();
        list->setInstanceGroup("a", "G");
        QVERIFY(!list->trashInstance("a"));
        QVERIFY(QFileInfo::exists(instancePath("a/instance.cfg")));
        QVERIFY(QFileInfo::exists(dir->filePath("desk/a.desktop")));
        QCOMPARE(list->getInstanceGroup("a"), QStringLiteral("G"));
        QVERIFY(!list->canUndoTrash());
    }

    // Whoever asks, the folder of a running game, or of an instance whose update moves its files,
    // is neither trashed nor deleted.
    void runningInstanceIsKept_data()
    {
        QTest::addColumn<bool>("trash");
        QTest::addColumn<bool>("updating");
        QTest::newRow("trash") << true << false;
        QTest::newRow("delete") << false << false;
        QTest::newRow("trash while updated") << true << true;
        QTest::newRow("delete while updated") << false << true;
    }
    void runningInstanceIsKept()
    {
        QFETCH(bool, trash);
        QFETCH(bool, updating);
        writeFile(dir->filePath("desk/a.desktop"), desktopEntry("a"));
        writeInstanceWithShortcuts("a", {dir->filePath("desk/a.desktop")});
        auto list = loadedList();
        list->setInstanceGroup("a", "G");
        if (updating)
            list->getInstanceById("a")->setUpdating(true);
        else
            list->getInstanceById("a")->setRunning(true);
        QVERIFY(!(trash ? list->trashInstance("a") : list->deleteInstance("a")));
        QVERIFY(QFileInfo::exists(instancePath("a/instance.cfg")));
        QVERIFY(QFileInfo::exists(dir->filePath("desk/a.desktop")));
        QCOMPARE(list->getInstanceGroup("a"), QStringLiteral("G"));
        QVERIFY(!list->canUndoTrash());
        if (updating)
            list->getInstanceById("a")->setUpdating(false);
        else
            list->getInstanceById("a")->setRunning(false);
        QVERIFY(list->deleteInstance("a"));
        QVERIFY(!QFileInfo::exists(instancePath("a")));
    }

    void unknownIds()
    {
        auto list = loadedList();
        QVERIFY(!list->trashInstance("nope"));
        list->deleteInstance("nope");
    }

    void ungroupedTrashStillSavesGroups()
    {
        QVERIFY(writeTestInstance(instancePath("a")));
        auto list = loadedList();
        QVERIFY(list->trashInstance("a"));
        QVERIFY(QFileInfo::exists(instancesPath() + "/instgroups.json"));
    }

    void shortcutWhosePlaceIsNowAFolder()
    {
        writeFile(dir->filePath("desk/a.desktop"), desktopEntry("a"));
        writeInstanceWithShortcuts("a", {dir->filePath("desk/a.desktop")});
        auto list = loadedList();
        QVERIFY(list->trashInstance("a"));
        QVERIFY(QDir().mkpath(dir->filePath("desk/a.desktop")));
        QVERIFY(!list->undoTrashInstance());
        QVERIFY(QFileInfo::exists(instancePath("a/instance.cfg")));
    }
};

QTEST_GUILESS_MAIN(InstanceTrashTest)
#include "tst_InstanceTrash.moc"
