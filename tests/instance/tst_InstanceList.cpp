/*
 * Checks InstanceList against real folders: what becomes a row, how broken settings files are
 * treated, what a rescan keeps or drops, and what the model reports to views. Most tests follow
 * one path: write instance folders below a temporary directory, construct a list over them, call
 * loadList(), then compare ids, signals or files on disk. The constructor alone loads nothing, so
 * anything written before loadList() is seen by that first scan. Tests of the folder watcher and
 * of delayed deletion also have to let Qt deliver events, because neither happens inside
 * loadList() itself.
 */
#include <sys/stat.h>
#include <QDateTime>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "InstanceList.h"
#include "MessageCapture.h"
#include "NullInstance.h"
#include "TestInstanceKind.h"
#include "settings/Setting.h"

// Qt Test calls init() and cleanup() around each test function, and around each row of a
// data-driven one, so no folder or instance carries over from one row to the next.
class InstanceListTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Shared with the lists built in the tests; init() replaces it for the next test, so cleanup()
    // does not need to clear it.
    std::shared_ptr<MemorySettingsObject> global;
    // While this object exists, loadList() can build launchable game instances. Once it is reset,
    // the same folder loads as an instance that cannot launch, as withoutFactoryEverythingIsNull()
    // shows.
    std::unique_ptr<TestInstanceFactory> factory;

    QString instancesPath() const { return dir->filePath("instances"); }
    // The id is the folder's name below the instances folder. A deeper path works too, which
    // discovery() uses for ".tmp/abcdef/inner".
    QString instancePath(const QString& id) const { return dir->filePath("instances/" + id); }

    // Returns the ids in row order. That order is not fixed by the folder names, so tests either
    // sort the result or read the order first and work from it.
    QStringList ids(const InstanceList& list) const
    {
        QStringList result;
        for (int row = 0; row < list.count(); ++row)
            result.append(list.at(row)->id());
        return result;
    }

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        global = makeInstanceGlobalSettings();
        factory = std::make_unique<TestInstanceFactory>();
    }
    void cleanup()
    {
        factory.reset();
        dir.reset();
    }

    void constructorCreatesFolderAndLoadsNothing()
    {
        // The instance exists before the list does, so the zero rows below show that construction
        // does not scan, not that there was nothing to find.
        writeTestInstance(dir->filePath("deep/instances/a"));
        InstanceList list(global, dir->filePath("deep/instances"), nullptr);
        QCOMPARE(list.rowCount(), 0);
        // The list reports its folder in canonical form, with links resolved. Comparing with the
        // plain temporary path would fail where the temporary directory is itself reached through
        // a link.
        QCOMPARE(list.instanceDir(), QDir(dir->filePath("deep/instances")).canonicalPath());

        // Neither "new" nor "new/place" exists yet, so the constructor has to create the missing
        // parent as well.
        InstanceList fresh(global, dir->filePath("new/place"), nullptr);
        QVERIFY(QFileInfo(dir->filePath("new/place")).isDir());
    }

    void emptyFolderGivesNoRows()
    {
        InstanceList list(global, instancesPath(), nullptr);
        list.loadList();
        QCOMPARE(list.rowCount(), 0);
    }

    // Seven candidates lie in the instances folder or are linked into it, and three become rows. A
    // dot in front of the name does not exclude a folder, but ".tmp" is skipped with what it
    // holds, and so is a folder without a settings file. A link to an instance elsewhere counts,
    // while "alias" is dropped because its target is already present as "plain".
    void discovery()
    {
        QVERIFY(writeTestInstance(instancePath("plain")));
        QVERIFY(writeTestInstance(instancePath(".hidden")));
        QVERIFY(QDir().mkpath(instancePath(".tmp/abcdef")));
        QVERIFY(writeTestInstance(instancePath(".tmp/abcdef/inner")));
        QVERIFY(QDir().mkpath(instancePath("no-config")));
        QVERIFY(writeTestInstance(dir->filePath("elsewhere/outside")));
        QVERIFY(QFile::link(dir->filePath("elsewhere/outside"), instancePath("linked")));
        QVERIFY(QFile::link(instancePath("plain"), instancePath("alias")));

        InstanceList list(global, instancesPath(), nullptr);
        list.loadList();
        QStringList found = ids(list);
        found.sort();
        QCOMPARE(found, (QStringList{".hidden", "linked", "plain"}));
        // The root keeps the link's own path instead of the target's, so the id and the last part
        // of the root stay the same name.
        QCOMPARE(list.getInstanceById("linked")->instanceRoot(), QDir(instancesPath()).canonicalPath() + "/linked");
    }

    // The type is matched exactly, including case: "onesix" is as unknown as "Legacy". A missing
    // or blank type is taken as a game instance.
    void instanceKinds_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("game");
        QTest::newRow("OneSix") << QByteArray("InstanceType=OneSix\n") << true;
        QTest::newRow("empty") << QByteArray("InstanceType=\n") << true;
        QTest::newRow("missing") << QByteArray("name=x\n") << true;
        QTest::newRow("other case") << QByteArray("InstanceType=onesix\n") << false;
        QTest::newRow("unknown") << QByteArray("InstanceType=Legacy\n") << false;
    }

    void instanceKinds()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, game);
        QVERIFY(writeTestInstance(instancePath("one"), config));
        InstanceList list(global, instancesPath(), nullptr);
        list.loadList();
        QCOMPARE(list.count(), 1);
        // Both casts are checked so that a row must be exactly one of the two kinds; an instance
        // of some third class would fail one of the lines.
        QCOMPARE(dynamic_cast<TestGameInstance*>(list.at(0).get()) != nullptr, game);
        QCOMPARE(dynamic_cast<NullInstance*>(list.at(0).get()) != nullptr, !game);
    }

    void withoutFactoryEverythingIsNull()
    {
        // Reset before loadList(), since the factory matters at the moment the instances are
        // built.
        factory.reset();
        QVERIFY(writeTestInstance(instancePath("one")));
        InstanceList list(global, instancesPath(), nullptr);
        list.loadList();
        QCOMPARE(list.count(), 1);
        QVERIFY(!list.at(0)->canLaunch());
    }

    void brokenConfigDoesNotStopTheOthers()
    {
        QVERIFY(writeTestInstance(instancePath("good"), "InstanceType=OneSix\nname=Good\n"));
        // The length is given because the text holds a NUL, at which a plain C string would end:
        // 11 characters of "name=Broken", the line break and three control bytes make 15.
        const QByteArray binary("name=Broken\n\0\x01\x02", 15);
        QVERIFY(writeTestInstance(instancePath("binary"), binary));
        QVERIFY(writeTestInstance(instancePath("section"), "[General\nname=x\n"));
        // Here the settings file's name belongs to a folder, so the entry is found but cannot be
        // read as a file.
        QVERIFY(QDir().mkpath(instancePath("folder-cfg/instance.cfg")));

        InstanceList list(global, instancesPath(), nullptr);
        list.loadList();
        // Broken instances keep their rows, so the user still sees them; they are only marked and
        // barred from launching.
        QCOMPARE(list.count(), 4);
        QCOMPARE(list.getInstanceById("good")->name(), QStringLiteral("Good"));
        QVERIFY(list.getInstanceById("good")->canLaunch());
        for (const char* id : {"binary", "section", "folder-cfg"}) {
            QVERIFY2(list.getInstanceById(id)->hasVersionBroken(), id);
            QVERIFY(!list.getInstanceById(id)->canLaunch());
        }
    }

    // A section header left open on any line marks the file as not the program's own.
    void openSectionLines_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("broken");
        // A line is open when its first character after leading blanks is "[" and no "]" follows
        // on that line. So "[General ; ]" is closed and "name=[x" is not a header, while "\t
        // [Other" and an unfinished last line "[Tail" both mark the file as broken.
        QTest::newRow("closed") << QByteArray("[General]\nInstanceType=OneSix\n") << false;
        QTest::newRow("closed with spaces and CR") << QByteArray("  [General]  \r\nname=x\r\n") << false;
        QTest::newRow("bracket later on the line") << QByteArray("[General ; ]\nname=x\n") << false;
        QTest::newRow("value with a bracket") << QByteArray("name=[x\n") << false;
        QTest::newRow("open, indented") << QByteArray("name=x\n\t [Other\r\n") << true;
        QTest::newRow("open, last line without break") << QByteArray("name=x\n[Tail") << true;
        QTest::newRow("open after an empty line") << QByteArray("name=x\n\n[Mid\nname=y\n") << true;
    }

    void openSectionLines()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, broken);
        QVERIFY(writeTestInstance(instancePath("one"), config));
        InstanceList list(global, instancesPath(), nullptr);
        list.loadList();
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.at(0)->hasVersionBroken(), broken);
    }

    // The settings file may be a link to one elsewhere, and may be empty.
    void linkedAndEmptyConfigs()
    {
        QVERIFY(writeTestInstance(dir->filePath("elsewhere/real"), "InstanceType=OneSix\nname=Linked\n"));
        QVERIFY(QDir().mkpath(instancePath("linked")));
        QVERIFY(QFile::link(dir->filePath("elsewhere/real/instance.cfg"), instancePath("linked/instance.cfg")));
        QVERIFY(writeTestInstance(instancePath("empty"), QByteArray()));

        InstanceList list(global, instancesPath(), nullptr);
        list.loadList();
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.getInstanceById("linked")->name(), QStringLiteral("Linked"));
        QVERIFY(!list.getInstanceById("linked")->hasVersionBroken());
        QVERIFY(!list.getInstanceById("empty")->hasVersionBroken());
        QCOMPARE(list.getInstanceById("empty")->name(), QStringLiteral("Unnamed Instance"));
    }

    // The helper puts an instance.cfg into the folder it is given, so "locked/instance.cfg"
    // becomes a folder with a file of the same name inside. That inner file is what the last lines
    // read back to prove that the rename touched nothing.
    void unreadableConfigIsBrokenAndKept()
    {
        // A folder where the settings file is expected cannot be read by any user.
        QVERIFY(writeTestInstance(instancePath("locked/instance.cfg"), "InstanceType=OneSix\nname=Locked\n"));
        InstanceList list(global, instancesPath(), nullptr);
        list.loadList();
        const BaseInstance::Ptr locked = list.getInstanceById("locked");
        QVERIFY(locked);
        QVERIFY(locked->hasVersionBroken());
        // Changing it never writes over what could not be read.
        locked->setName("Renamed");
        QVERIFY(QFileInfo(instancePath("locked/instance.cfg")).isDir());
        QFile file(instancePath("locked/instance.cfg/instance.cfg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("InstanceType=OneSix\nname=Locked\n"));
    }

    // Works through one rescan by numbers. Rows 0 to 5 lose 2, 3 and 5, which is reported as two
    // runs from the bottom up: 5 to 5, then 2 to 3. Going upwards keeps the lower row numbers
    // valid while rows disappear. Three rows remain, so the two new folders arrive as one
    // insertion at rows 3 to 4.
    void rescanKeepsObjectsAndRemovesRuns()
    {
        for (const char* id : {"a", "b", "c", "d", "e", "f"})
            QVERIFY(writeTestInstance(instancePath(id)));
        InstanceList list(global, instancesPath(), nullptr);
        list.loadList();
        QCOMPARE(list.count(), 6);
        // Row order is read from the list because the scan may not return a to f alphabetically;
        // the folders to delete are chosen by row, not by letter.
        const QStringList before = ids(list);
        const BaseInstance::Ptr kept = list.at(0);

        // Rows 2, 3 and 5 vanish; two folders appear.
        const QString row2 = before.at(2), row3 = before.at(3), row5 = before.at(5);
        // This pointer keeps the instance alive after its row is gone, so its status and its
        // signal can still be examined.
        BaseInstance::Ptr gone = list.at(5);
        QSignalSpy statusSpy(gone.get(), &BaseInstance::statusChanged);
        for (const QString& id : {row2, row3, row5})
            QVERIFY(QDir(instancePath(id)).removeRecursively());
        QVERIFY(writeTestInstance(instancePath("new1")));
        QVERIFY(writeTestInstance(instancePath("new2")));

        // The spies start after the first load and before the second, so they count the rescan's
        // signals alone. No events are processed in between, so the watcher cannot rescan first.
        QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        list.loadList();
        QCOMPARE(removed.count(), 2);
        QCOMPARE(removed.at(0).at(1).toInt(), 5);
        QCOMPARE(removed.at(0).at(2).toInt(), 5);
        QCOMPARE(removed.at(1).at(1).toInt(), 2);
        QCOMPARE(removed.at(1).at(2).toInt(), 3);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 3);
        QCOMPARE(inserted.at(0).at(2).toInt(), 4);
        QCOMPARE(statusSpy.count(), 1);
        QCOMPARE(gone->status(), BaseInstance::Gone);
        // The surviving row holds the same object as before, not a new one read from the same
        // folder; pointers held elsewhere stay current.
        QCOMPARE(list.at(0), kept);
        // The survivors fill rows 0 to 2, so the new rows start at 3. They are sorted because
        // their order between themselves is not promised.
        QStringList newOnes = ids(list).mid(3);
        newOnes.sort();
        QCOMPARE(newOnes, (QStringList{"new1", "new2"}));
    }

    void runningInstanceOutlivesItsRow()
    {
        QVERIFY(writeTestInstance(instancePath("running")));
        InstanceList list(global, instancesPath(), nullptr);
        list.loadList();
        // A QPointer does not own the object and turns null when it is destroyed. A
        // BaseInstance::Ptr here would keep the instance alive and hide the deletion being tested.
        QPointer<BaseInstance> running = list.at(0).get();
        running->setRunning(true);
        QVERIFY(QDir(instancePath("running")).removeRecursively());
        list.loadList();
        QCOMPARE(list.count(), 0);
        // No event loop runs in this test, so pending deleteLater() calls are carried out by hand.
        // The first round must leave the running instance alone; the second, after it stops, must
        // destroy it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(running);
        running->setRunning(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!running);
    }

    // An instance whose folder went (deleted, moved to the trash) before the list noticed: what
    // it still writes goes nowhere, and its folder is not made again.
    void goneInstanceWritesNoFolder_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("a setting") << "setting";
        QTest::newRow("a rename") << "rename";
        QTest::newRow("play time at the game's exit") << "playtime";
        QTest::newRow("held settings resumed") << "resume";
    }
    void goneInstanceWritesNoFolder()
    {
        QFETCH(QString, road);
        QVERIFY(writeTestInstance(instancePath("a"), "InstanceType=OneSix\nname=Old\n"));
        InstanceList list(global, instancesPath(), nullptr);
        list.loadList();
        const BaseInstance::Ptr instance = list.at(0);
        QVERIFY(instance);
        // Play time has to be recorded for the "playtime" row to have anything to write when the
        // game ends.
        instance->settings()->set(QStringLiteral("RecordGameTime"), true);
        // The returned start time is handed back in the "playtime" row, which ends the session
        // after the folder is gone.
        const QDateTime started = instance->setMinecraftRunning(true, QDateTime());
        // Saving is suspended while the folder still exists. The later change is then held in
        // memory, and resumeSave() is the moment at which a write could recreate the folder.
        if (road == QLatin1String("resume"))
            instance->settings()->suspendSave();
        QVERIFY(QDir(instancePath("a")).removeRecursively());

        if (road == QLatin1String("setting")) {
            instance->settings()->set(QStringLiteral("iconKey"), QStringLiteral("written-after-the-delete"));
        } else if (road == QLatin1String("rename")) {
            // A rename is refused openly: setData() returns false and the name in memory stays
            // "Old", so the view does not show a name that was never stored.
            QVERIFY(!list.setData(list.index(0), QStringLiteral("New"), Qt::EditRole));
            QCOMPARE(instance->name(), QStringLiteral("Old"));
        } else if (road == QLatin1String("playtime")) {
            QVERIFY(started.isValid());
            instance->setMinecraftRunning(false, started);
        } else {
            instance->settings()->set(QStringLiteral("iconKey"), QStringLiteral("held"));
            instance->settings()->resumeSave();
        }
        QVERIFY(!QFileInfo::exists(instancePath("a")));
    }

    void watcherRescans()
    {
        InstanceList list(global, instancesPath(), nullptr);
        list.loadList();
        QVERIFY(writeTestInstance(instancePath("late")));
        // There is no second loadList() here. QTRY_COMPARE keeps processing events until the count
        // matches or its time runs out, which gives the watcher the chance to rescan.
        QTRY_COMPARE(list.count(), 1);
    }

    void folderChange()
    {
        QVERIFY(writeTestInstance(instancePath("old")));
        QVERIFY(writeTestInstance(dir->filePath("second/new")));
        InstanceList list(global, instancesPath(), nullptr);
        list.loadList();
        QCOMPARE(ids(list), QStringList{"old"});

        auto setting = global->getSetting("InstanceDir");
        QSignalSpy changed(&list, &InstanceList::instancesChanged);
        // The same folder with a trailing slash is not a change: paths are compared by the folder
        // they mean, so no signal is sent and the rows stay.
        list.on_InstFolderChanged(*setting, QString(instancesPath() + "/"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(ids(list), QStringList{"old"});

        // A real change loads the new folder within the call, so the ids can be compared at once
        // without waiting for events.
        list.on_InstFolderChanged(*setting, dir->filePath("second"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(ids(list), QStringList{"new"});

        // The watcher follows the new folder.
        QVERIFY(writeTestInstance(dir->filePath("second/later")));
        QTRY_COMPARE(list.count(), 2);
    }

    void lookups()
    {
        QVERIFY(writeTestInstance(instancePath("a"), "ManagedPackName=\n"));
        QVERIFY(writeTestInstance(instancePath("b"), "ManagedPackName=Pack\n"));
        InstanceList list(global, instancesPath(), nullptr);
        list.loadList();
        QVERIFY(!list.getInstanceById(""));
        QVERIFY(!list.getInstanceById("zzz"));
        QCOMPARE(list.getInstanceById("a")->id(), QStringLiteral("a"));
        QVERIFY(!list.getInstanceByManagedName(""));
        QCOMPARE(list.getInstanceByManagedName("Pack")->id(), QStringLiteral("b"));
        QVERIFY(!list.getInstanceIndexById("zzz").isValid());
        QCOMPARE(list.getInstanceIndexById("b").data(InstanceList::InstanceIdRole).toString(), QStringLiteral("b"));
        // Two rows exist, so 2 is the first row past the end. at() throws for it, while index()
        // answers with an invalid index, as views expect from a model.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.at(2));
        QVERIFY(!list.index(2).isValid());
    }

    void modelData()
    {
        QVERIFY(writeTestInstance(instancePath("a"), "name=Alpha\niconKey=flame\n"));
        InstanceList list(global, instancesPath(), nullptr);
        list.loadList();
        const QModelIndex index = list.index(0);
        QCOMPARE(index.data(Qt::DisplayRole).toString(), QStringLiteral("Alpha"));
        QCOMPARE(index.data(Qt::DecorationRole).toString(), QStringLiteral("flame"));
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), list.at(0)->instanceRoot());
        QCOMPARE(index.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Alpha Instance"));
        // The role carries the instance's address as a void pointer; it owns nothing, so it is
        // valid only as long as the list or another owner keeps the instance.
        QCOMPARE(index.data(InstanceList::InstanceObjectRole).value<void*>(), static_cast<void*>(list.at(0).get()));
        QCOMPARE(index.data(InstanceList::InstanceGroupRole).toString(), QString());
        QVERIFY(!index.data(Qt::UserRole + 5).isValid());
        QCOMPARE(list.flags(index), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        QCOMPARE(list.flags(QModelIndex()), Qt::NoItemFlags);

        QSignalSpy dataChanged(&list, &QAbstractItemModel::dataChanged);
        // Setting the name it already has counts as success but sends no dataChanged, so the one
        // signal counted at the end comes from "Beta" alone. An edit under any role but EditRole
        // is refused in between.
        QVERIFY(list.setData(index, "Alpha", Qt::EditRole));
        QCOMPARE(dataChanged.count(), 0);
        QVERIFY(!list.setData(index, "Beta", Qt::DisplayRole));
        QVERIFY(list.setData(index, "Beta", Qt::EditRole));
        QCOMPARE(list.at(0)->name(), QStringLiteral("Beta"));
        QCOMPARE(dataChanged.count(), 1);
    }

    void dragPayload()
    {
        QVERIFY(writeTestInstance(instancePath("a")));
        QVERIFY(writeTestInstance(instancePath("b")));
        InstanceList list(global, instancesPath(), nullptr);
        list.loadList();
        // With no indexes there is nothing to drag, and the result is null instead of an empty
        // payload.
        QVERIFY(!list.mimeData({}));
        // The caller owns the returned object, hence the unique_ptr. Row 0 is passed twice but its
        // id appears once: the payload is the two ids joined by a line break, with none at the
        // end.
        std::unique_ptr<QMimeData> mime(list.mimeData({list.index(0), list.index(0), list.index(1)}));
        QVERIFY(mime);
        QCOMPARE(mime->data("application/x-instanceid"), (list.at(0)->id() + "\n" + list.at(1)->id()).toUtf8());
        QVERIFY(list.canDropMimeData(mime.get(), Qt::MoveAction, 0, 0, {}));
        // A payload without the instance id format is turned down, even for the same action and
        // position.
        QMimeData other;
        QVERIFY(!list.canDropMimeData(&other, Qt::MoveAction, 0, 0, {}));
        QVERIFY(list.mimeTypes().contains("application/x-instanceid"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed, yet events still work for the
// watcher and the deferred deletions.
QTEST_GUILESS_MAIN(InstanceListTest)
#include "tst_InstanceList.moc"
