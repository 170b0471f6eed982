/*
 * Checks a model of game worlds against real folders on disk, from scanning and sizing to
 * installing, dragging, deleting and watching them. Each test builds its own temporary instance,
 * puts worlds into the saves folder, calls update() and then compares the model's rows with what
 * lies on disk. Sizes arrive later from the global thread pool, so tests that read them first
 * drain the pool and then process events. That pool and the Flatpak marker path outlive a single
 * test, which is why the marker is reset by a scoped object.
 */
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrl>

#include "FileSystem.h"
#include "LockedFile.h"
#include "ShownToolTip.h"
#include "TestArchive.h"
#include "TestInstanceKind.h"
#include "TestUtil.h"
#include "WorldList.h"

namespace {

// Parent folders are created first because QFile::open() does not make them. The result is false
// when the open fails or fewer bytes are taken than given; an existing file is truncated.
bool writeFile(const QString& path, const QByteArray& data)
{
    FS::ensureFilePathExists(path);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Gives an empty array when the data file cannot be opened, so a missing file shows up as an
// unreadable world in the tests that use it. The level it holds is named "Multi 5", which is why
// worlds in different folders share that display name.
QByteArray realLevelDat()
{
    QFile f(TestUtil::dataPath("nbt/level.dat"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Points the Flatpak check at a marker file for as long as the object lives. Declare it after the
// Fixture: locals are destroyed in reverse, so the marker path is reset before the temporary
// folder goes. The marker sits beside the instance, not in saves, and so stays out of the folder
// listings.
class SandboxedRun {
public:
    explicit SandboxedRun(const QString& folder) : m_marker(folder + "/flatpak-info")
    {
        writeFile(m_marker, "x");
        FS::setFlatpakMarkerForTesting(m_marker);
    }
    ~SandboxedRun() { FS::setFlatpakMarkerForTesting(QString()); }

private:
    QString m_marker;
};

// Member order matters here. The list holds a raw pointer to the instance, and both work inside
// tmp; reverse destruction takes the list down first, then the instance, and removes the folder
// last.
struct Fixture {
    QTemporaryDir tmp;
    std::shared_ptr<MemorySettingsObject> global = makeInstanceGlobalSettings();
    std::unique_ptr<TestGameInstance> instance;
    QString saves;
    std::unique_ptr<WorldList> list;

    // The list is not scanned here, so it has no rows until a test calls update() or
    // startWatching().
    Fixture()
    {
        instance = std::make_unique<TestGameInstance>(global, std::make_shared<MemorySettingsObject>(), tmp.filePath("inst"));
        saves = tmp.filePath("inst/minecraft/saves");
        list = std::make_unique<WorldList>(saves, instance.get());
    }

    // Writes to disk without telling the list. The folder name is free, while the displayed name
    // comes from level.dat; extra adds a region file, so the world's size becomes that of
    // level.dat plus extra.
    QString addWorld(const QString& folder, const QByteArray& extra = {})
    {
        const QString path = saves + "/" + folder;
        writeFile(path + "/level.dat", realLevelDat());
        if (!extra.isEmpty())
            writeFile(path + "/region/r.0.0.mca", extra);
        return path;
    }

    // Sorted by name so that results compare directly with a literal list. Files are included,
    // hidden entries are not.
    QStringList savesEntries() const { return QDir(saves).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name); }
};

// Waiting for the pool ends the jobs but does not deliver what they queued to this thread;
// processing events does. The second pass catches events posted during the first. Callers mostly
// still poll with QTRY_COMPARE for the final value.
void waitForSizes()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

}  // namespace

class WorldListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsOnlyWorldFolders()
    {
        Fixture f;
        QVERIFY(QFileInfo::exists(f.saves));
        QCOMPARE(f.list->rowCount(), 0);
        f.addWorld("World");
        // Neither a folder without level.dat nor a zip that holds a good one counts as a world, so
        // the scan below finds one row out of three entries.
        QVERIFY(QDir().mkpath(f.saves + "/NoLevelDat"));
        QVERIFY(TestArchive::write(f.saves + "/Zipped.zip", "zip", {TestArchive::file("level.dat", realLevelDat())}));
        QVERIFY(f.list->update());
        QCOMPARE(f.list->rowCount(), 1);
        QCOMPARE(f.list->columnCount(), 5);
        // A valid parent has no children: the model is a flat table, not a tree.
        QCOMPARE(f.list->rowCount(f.list->index(0)), 0);

        const QModelIndex name = f.list->index(0, WorldList::NameColumn);
        QCOMPARE(name.data().toString(), QStringLiteral("Multi 5"));
        QCOMPARE(f.list->index(0, WorldList::GameModeColumn).data().toString(), QStringLiteral("Survival"));
        // This seed is 2^32 - 1, too large for a signed 32-bit integer, so it shows that the value
        // is carried in 64 bits.
        QCOMPARE(name.data(WorldList::SeedRole).toLongLong(), 4294967295LL);
        QCOMPARE(name.data(WorldList::NameRole).toString(), QStringLiteral("Multi 5"));
        QCOMPARE(name.data(WorldList::FolderPathRole).toString(), QDir(f.saves).absoluteFilePath("World"));
        QCOMPARE(name.data(Qt::ToolTipRole).toString(), QStringLiteral("World"));
        QVERIFY(!name.data(261).isValid());
        // The variant yields null if the role holds no pointer, so the check has to come before
        // the first use of world.
        auto* world = static_cast<World*>(name.data(WorldList::WorldPointerRole).value<void*>());
        QVERIFY(world);
        QCOMPARE(world->folderName(), QStringLiteral("World"));
        QCOMPARE(f.list->headerData(WorldList::SizeColumn, Qt::Horizontal).toString(), QStringLiteral("Size"));
        QCOMPARE(f.list->headerData(WorldList::InfoColumn, Qt::Vertical, Qt::ToolTipRole).toString(),
                 QStringLiteral("Information and warnings about the world."));
        // Columns run from 0 to 4, which makes 5 the first one past the end.
        QVERIFY(!f.list->headerData(5, Qt::Horizontal).isValid());
    }

    // A world's folder name, which a pack or a world archive chooses, is its tool tip as written.
    void folderNamesShowInToolTipsAsWritten_data()
    {
        // The names include tags, a bare angle bracket and ready-made entities. The entity row
        // must show "&lt;b&gt;World" letter for letter, neither decoded to "<b>World" nor rendered
        // bold.
        QTest::addColumn<QString>("folder");
        QTest::newRow("bold") << "<b>World";
        QTest::newRow("image") << "<img src=\"level.png\">";
        QTest::newRow("plain") << "World <2>";
        QTest::newRow("entity") << "&lt;b&gt;World";
        QTest::newRow("ampersand") << "Fish &amp; Chips";
    }

    void folderNamesShowInToolTipsAsWritten()
    {
        QFETCH(QString, folder);
        Fixture f;
        f.addWorld(folder);
        QVERIFY(f.list->update());
        QCOMPARE(f.list->rowCount(), 1);
        QCOMPARE(shownToolTip(f.list->index(0, WorldList::NameColumn).data(Qt::ToolTipRole).toString()), folder);
    }

    // A world whose level.dat cannot be read stays in sight, marked, so it can be deleted.
    void unreadableWorldsAreListed()
    {
        Fixture f;
        SandboxedRun sandbox(f.tmp.path());
        f.addWorld("Good");
        QFile bomb(TestUtil::dataPath("nbt/tagbomb-level.dat"));
        QVERIFY(bomb.open(QIODevice::ReadOnly));
        QVERIFY(writeFile(f.saves + "/Bomb/level.dat", bomb.readAll()));
        // The first 50 bytes leave a file that exists but ends too early, a different failure from
        // the complete but unreadable one in Bomb.
        QVERIFY(writeFile(f.saves + "/Cut/level.dat", realLevelDat().left(50)));
        QVERIFY(QDir().mkpath(f.saves + "/NoLevelDat"));
        QVERIFY(f.list->update());
        QCOMPARE(f.list->rowCount(), 3);

        // Rows come out as Bomb, Cut, Good. With no level name to read, the first two show their
        // folder names, while Good shows "Multi 5".
        const QModelIndex bombName = f.list->index(0, WorldList::NameColumn);
        QCOMPARE(bombName.data().toString(), QStringLiteral("Bomb"));
        QCOMPARE(bombName.data(WorldList::NameRole).toString(), QStringLiteral("Bomb"));
        QVERIFY(!bombName.data(WorldList::ReadableRole).toBool());
        QCOMPARE(f.list->index(0, WorldList::InfoColumn).data().toString(),
                 QStringLiteral("Unreadable: the level.dat of this world could not be read."));
        QCOMPARE(f.list->index(1).data().toString(), QStringLiteral("Cut"));
        QVERIFY(!f.list->index(1).data(WorldList::ReadableRole).toBool());
        QCOMPARE(f.list->index(2).data().toString(), QStringLiteral("Multi 5"));
        QVERIFY(f.list->index(2).data(WorldList::ReadableRole).toBool());
        QCOMPARE(f.list->index(2, WorldList::InfoColumn).data().toString(), QString());

        // Those who pick a world to play are offered the readable ones only.
        QCOMPARE(f.list->allWorlds().size(), 1);
        QCOMPARE(f.list->allWorlds().first().folderName(), QStringLiteral("Good"));
        // Nor are unreadable worlds dragged out as worlds.
        std::unique_ptr<QMimeData> mime(f.list->mimeData({f.list->index(0), f.list->index(2)}));
        QCOMPARE(mime->urls(), QList<QUrl>{QUrl::fromLocalFile(QDir(f.saves).absoluteFilePath("Good"))});

        QVERIFY(f.list->deleteWorld(0));
        QCOMPARE(f.savesEntries(), (QStringList{"Cut", "Good", "NoLevelDat"}));
    }

    // What is not installed says why, for the page to tell.
    void refusedInstallsAreTold()
    {
        Fixture f;
        const QString escaping = f.tmp.filePath("escaping.zip");
        QVERIFY(TestArchive::write(escaping, "zip", {TestArchive::file("level.dat", realLevelDat()), TestArchive::file("../../x", "x")}));
        const QString bomb = f.tmp.filePath("bomb.zip");
        QFile bombLevel(TestUtil::dataPath("nbt/tagbomb-level.dat"));
        QVERIFY(bombLevel.open(QIODevice::ReadOnly));
        QVERIFY(TestArchive::write(bomb, "zip", {TestArchive::file("level.dat", bombLevel.readAll())}));
        QVERIFY(f.list->update());
        QSignalSpy failed(f.list.get(), &WorldList::installFailed);

        QVERIFY(!f.list->installWorld(QFileInfo(escaping)));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QFileInfo(escaping).absoluteFilePath());
        QVERIFY(failed.at(0).at(1).toString().contains("\"../../x\""));

        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(bomb)});
        // True means that the drop was accepted, not that a world was installed. The failure is
        // told through installFailed alone.
        QVERIFY(f.list->dropMimeData(&mime, Qt::CopyAction, -1, -1, QModelIndex()));
        QCOMPARE(failed.size(), 2);
        QCOMPARE(failed.at(1).at(1).toString(), QStringLiteral("Its level.dat could not be read."));
        // Hidden entries are listed too, which savesEntries() would skip, so a leftover with a dot
        // name would also fail the test.
        QCOMPARE(QDir(f.saves).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        // Taken from saves, "../../x" climbs to inst/minecraft and then inst, giving inst/x; taken
        // from inst/minecraft it would give x in the temporary root.
        QVERIFY(!QFileInfo::exists(f.tmp.filePath("x")));
        QVERIFY(!QFileInfo::exists(f.tmp.filePath("inst/x")));
    }

    // A failed scan returns false and leaves the earlier rows in place instead of emptying the
    // list.
    void unreadableFolderKeepsRows()
    {
        Fixture f;
        f.addWorld("World");
        QVERIFY(f.list->update());
        QVERIFY(QDir(f.saves).removeRecursively());
        QVERIFY(!f.list->update());
        QCOMPARE(f.list->rowCount(), 1);
    }

    void sizesComeFromThePool()
    {
        Fixture f;
        f.addWorld("A", QByteArray(1000, 'x'));
        f.addWorld("B");
        QVERIFY(f.list->update());
        // No events have been processed since update(), so the size is still 0 and the spy created
        // next misses no result.
        QCOMPARE(f.list->index(0, WorldList::SizeColumn).data(WorldList::SizeRole).toLongLong(), 0);
        QSignalSpy changes(f.list.get(), &QAbstractItemModel::dataChanged);
        waitForSizes();
        // Two worlds give two signals, one per row, each limited to the size column and SizeRole
        // so that views need not refresh more.
        QTRY_COMPARE(changes.size(), 2);
        for (const auto& change : changes) {
            QCOMPARE(change.at(0).toModelIndex().column(), int(WorldList::SizeColumn));
            QCOMPARE(change.at(2).value<QList<int>>(), QList<int>{WorldList::SizeRole});
        }
        const qint64 levelSize = realLevelDat().size();
        // A's size is level.dat plus the 1000 bytes of its region file. SizeRole answers in the
        // name column as well; in the size column SortRole gives raw bytes, since the formatted
        // text would not sort by size.
        QCOMPARE(f.list->index(0).data(WorldList::SizeRole).toLongLong(), levelSize + 1000);
        QCOMPARE(f.list->index(1, WorldList::SizeColumn).data(WorldList::SortRole).toLongLong(), levelSize);
        QCOMPARE(f.list->index(1, WorldList::SizeColumn).data().toString(),
                 QLocale().formattedDataSize(levelSize, 2, QLocale::DataSizeIecFormat));

        // A world whose folder vanished before its job ran reports -1.
        QVERIFY(QDir(f.saves + "/A").removeRecursively());
        // Called by name, so renaming the method would break this at run time rather than at
        // compile time. There is no rescan, which is why row 0 still stands for the removed
        // folder.
        QMetaObject::invokeMethod(f.list.get(), "loadWorldsAsync");
        waitForSizes();
        QTRY_COMPARE(f.list->index(0).data(WorldList::SizeRole).toLongLong(), -1);
    }

    // At first A is row 0; after the rescan "0first" is row 0 and A is row 1. A late result
    // applied by its old row number would give "0first" the extra 5000 bytes that belong to A.
    void resultsForAReplacedRowAreDropped()
    {
        Fixture f;
        f.addWorld("A", QByteArray(5000, 'x'));
        QVERIFY(f.list->update());
        // The rescan replaces the rows before the first jobs report; every row ends with its own size.
        f.addWorld("0first");
        QVERIFY(f.list->update());
        waitForSizes();
        const qint64 levelSize = realLevelDat().size();
        QTRY_COMPARE(f.list->index(0).data(WorldList::SizeRole).toLongLong(), levelSize);
        QCOMPARE(f.list->index(1).data(WorldList::SizeRole).toLongLong(), levelSize + 5000);
    }

    // Passing means getting to the end without a crash. The list goes while jobs may still be
    // running; the pool is then drained and events are processed, so that late results have their
    // chance to arrive.
    void destroyedListGetsNoResults()
    {
        Fixture f;
        for (int i = 0; i < 5; ++i)
            f.addWorld(QString("W%1").arg(i), QByteArray(100, 'x'));
        QVERIFY(f.list->update());
        f.list.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    void dropping()
    {
        Fixture f;
        const QString inSaves = f.addWorld("Here");
        const QString elsewhere = f.tmp.filePath("elsewhere/Other");
        writeFile(elsewhere + "/level.dat", realLevelDat());
        const QString zipped = f.tmp.filePath("download.zip");
        QVERIFY(TestArchive::write(zipped, "zip", {TestArchive::file("Pack/Inner/level.dat", realLevelDat())}));
        QVERIFY(f.list->update());

        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(inSaves)});
        // A world already in this saves folder is accepted as a drop but not copied, so no second
        // entry appears.
        QVERIFY(f.list->dropMimeData(&mime, Qt::CopyAction, -1, -1, QModelIndex()));
        QCOMPARE(f.savesEntries(), QStringList{"Here"});

        mime.setUrls({QUrl::fromLocalFile(elsewhere), QUrl("https://example.com/world.zip"), QUrl::fromLocalFile(zipped)});
        QVERIFY(f.list->dropMimeData(&mime, Qt::MoveAction, 0, 0, QModelIndex()));
        // Three URLs give two new worlds, as the web address is skipped. Folders are named after
        // the level, not after "Other" or "Inner", and the second takes "(1)" because the name is
        // in use.
        QCOMPARE(f.savesEntries(), (QStringList{"Here", "Multi 5", "Multi 5(1)"}));
        QVERIFY(QFileInfo::exists(f.saves + "/Multi 5/level.dat"));
        QVERIFY(QFileInfo::exists(f.saves + "/Multi 5(1)/level.dat"));
        // Even with MoveAction the source stays: the drop copies.
        QVERIFY(QFileInfo::exists(elsewhere + "/level.dat"));

        // The same URLs are still set, so the action alone decides: linking is refused, while
        // ignoring reports success and installs nothing. The count of 3 below confirms that.
        QVERIFY(!f.list->dropMimeData(&mime, Qt::LinkAction, -1, -1, QModelIndex()));
        QVERIFY(f.list->dropMimeData(&mime, Qt::IgnoreAction, -1, -1, QModelIndex()));
        QVERIFY(!f.list->dropMimeData(nullptr, Qt::CopyAction, -1, -1, QModelIndex()));
        QMimeData text;
        text.setText("x");
        QVERIFY(!f.list->dropMimeData(&text, Qt::CopyAction, -1, -1, QModelIndex()));
        QCOMPARE(f.savesEntries().size(), 3);
        QCOMPARE(f.list->mimeTypes(), QStringList{"text/uri-list"});
        QCOMPARE(f.list->supportedDragActions(), Qt::MoveAction);
        // The invalid index stands for the empty area of a view, where a drop must be possible.
        QVERIFY(f.list->flags(QModelIndex()) & Qt::ItemIsDropEnabled);
        QVERIFY(f.list->flags(f.list->index(0)) & Qt::ItemIsDragEnabled);
    }

    void draggingFullRows()
    {
        Fixture f;
        f.addWorld("A");
        f.addWorld("B");
        QVERIFY(f.list->update());
        QModelIndexList indexes;
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 5; ++column)
                indexes.append(f.list->index(row, column));
        // Ten indexes, five per row, must shrink to one URL per world. The caller owns the
        // returned object, hence the unique_ptr.
        std::unique_ptr<QMimeData> mime(f.list->mimeData(indexes));
        QCOMPARE(mime->urls(), (QList<QUrl>{QUrl::fromLocalFile(QDir(f.saves).absoluteFilePath("A")),
                                            QUrl::fromLocalFile(QDir(f.saves).absoluteFilePath("B"))}));
    }

    void linkWarnings()
    {
        Fixture f;
        const QString outside = f.tmp.filePath("outside/Linked");
        writeFile(outside + "/level.dat", realLevelDat());
        // QFile::link() creates no folders, so this relies on saves existing once the Fixture is
        // built.
        QVERIFY(QFile::link(outside, f.saves + "/Linked"));
        const QString own = f.addWorld("Own");
        // Hard links need one file system, so both names lie in the temporary folder. This second
        // name gives the linked world both conditions at once.
        QCOMPARE(::link(QFile::encodeName(outside + "/level.dat").constData(), QFile::encodeName(f.tmp.filePath("hard")).constData()), 0);
        QCOMPARE(::link(QFile::encodeName(own + "/level.dat").constData(), QFile::encodeName(f.tmp.filePath("hard2")).constData()), 0);
        QVERIFY(f.list->update());
        QCOMPARE(f.list->rowCount(), 2);

        // Linked symbolically and hard linked: only the symbolic-link text.
        const QModelIndex linked = f.list->index(0, WorldList::InfoColumn);
        QCOMPARE(linked.data().toString(), QStringLiteral("This world is symbolically linked from elsewhere."));
        // The canonical path is compared because the temporary folder may itself be reached
        // through a link.
        QVERIFY(linked.data(Qt::ToolTipRole).toString().endsWith("Canonical Path: " + QFileInfo(outside).canonicalFilePath()));
        const QModelIndex hard = f.list->index(1, WorldList::InfoColumn);
        QCOMPARE(hard.data().toString(), QStringLiteral("\nThis world is hard linked elsewhere."));
        QCOMPARE(hard.data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Warning: This world is hard linked elsewhere. Editing it will also change the original."));
    }

    void icons()
    {
        Fixture f;
        f.addWorld("A");
        const QString withIcon = f.addWorld("B");
        // The bytes are no real image; a file of this name is enough for the world to have an
        // icon.
        writeFile(withIcon + "/icon.png", "png");
        QVERIFY(f.list->update());
        QSignalSpy changes(f.list.get(), &QAbstractItemModel::dataChanged);
        // Row 0 has no icon and row 5 does not exist; both calls return false and emit nothing.
        QVERIFY(!f.list->resetIcon(0));
        QVERIFY(!f.list->resetIcon(5));
        QCOMPARE(changes.size(), 0);
        QVERIFY(f.list->resetIcon(1));
        QVERIFY(!QFileInfo::exists(withIcon + "/icon.png"));
        QVERIFY(f.list->index(1).data(WorldList::IconFileRole).toString().isNull());
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(2).value<QList<int>>(), QList<int>{WorldList::IconFileRole});
    }

    void deleting()
    {
        Fixture f;
        SandboxedRun sandbox(f.tmp.path());
        for (const char* name : {"A", "B", "C", "D"})
            f.addWorld(name);
        QVERIFY(f.list->update());
        QSignalSpy changed(f.list.get(), &WorldList::changed);
        QVERIFY(!f.list->deleteWorld(9));
        QVERIFY(f.list->deleteWorld(0));
        QCOMPARE(f.savesEntries(), (QStringList{"B", "C", "D"}));
        QCOMPARE(f.list->rowCount(), 3);
        // The last row is included: with B, C and D left, 0 to 1 removes B and C.
        QVERIFY(f.list->deleteWorlds(0, 1));
        QCOMPARE(f.savesEntries(), QStringList{"D"});
        QCOMPARE(f.list->rowCount(), 1);
        // One signal per successful call, not per world: the refused row 9 adds none, and the pair
        // counts once.
        QCOMPARE(changed.size(), 2);
        QVERIFY(!f.list->deleteWorlds(0, 3));
    }

    void failedDeletionsAreReported()
    {
        Fixture f;
        SandboxedRun sandbox(f.tmp.path());
        f.addWorld("A");
        const QString stuck = f.addWorld("B", "region");
        f.addWorld("C");
        QVERIFY(f.list->update());
        LockedFile lock(stuck + "/region/r.0.0.mca");
        // Without a working lock the deletions would succeed and the checks below would mislead,
        // so the test stops here.
        QVERIFY2(lock.active(), "the file could not be locked");

        QVERIFY(!f.list->deleteWorld(1));
        QCOMPARE(f.list->rowCount(), 3);
        // A failure does not end the batch: A and C are deleted, B stays, and the result is false.
        // All three display "Multi 5", so the folder listing is what proves which one is left.
        QVERIFY(!f.list->deleteWorlds(0, 2));
        QCOMPARE(f.list->rowCount(), 1);
        QCOMPARE(f.list->index(0).data(WorldList::NameRole).toString(), QStringLiteral("Multi 5"));
        QCOMPARE(f.savesEntries(), QStringList{"B"});
    }

    void watching()
    {
        Fixture f;
        f.addWorld("A");
        f.list->startWatching();
        // startWatching() scans at once, with no update() call before it.
        QCOMPARE(f.list->rowCount(), 1);
        f.addWorld("B");
        QTRY_COMPARE(f.list->rowCount(), 2);
        f.list->stopWatching();
        f.addWorld("C");
        // That nothing happens cannot be polled for, so the event loop runs for a fixed 200 ms in
        // which a late notification could still add a third row.
        QTest::qWait(200);
        QCOMPARE(f.list->rowCount(), 2);
        QCOMPARE(f.list->instDirPath(), QFileInfo(f.tmp.filePath("inst")).absoluteFilePath());
    }
};

// Starts a QCoreApplication, which supplies the event handling used above without needing a
// display.
QTEST_GUILESS_MAIN(WorldListTest)
#include "tst_WorldList.moc"
