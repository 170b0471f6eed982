/*
 * Builds small folder trees in temporary directories and checks how FS::create_link, FS::clone and
 * FS::cloneFile reproduce them on disk. The link cases configure a linker, run it, then compare
 * its counters and signals with what QFileInfo and FS::hardLinkCount find at the destination. For
 * cloning, the expected result depends on the volume that holds the temporary folder: a real copy
 * where the file system supports it, a refusal that leaves the destination untouched where it does
 * not. The test functions share no state, since each makes its own temporary folder.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include "FileSystem.h"
#include "FileSystemLinks.h"
#include "FilesystemInfo.h"
#include "TestUtil.h"

namespace {

using TestUtil::writeFile;

// The marker text equals none of the contents written by these tests, so a lookup that ends in the
// marker cannot be mistaken for a file with the expected data, or for an empty one.
QByteArray readFile(const QString& path)
{
    return TestUtil::readFile(path, "<missing>");
}

// Decides by the type that FS::statFS reports for the path, looked up in the same table that
// tst_FilesystemInfo.cpp pins down. Tests use it to choose which outcome to expect, or to skip.
bool cloneCapable(const QString& path)
{
    return FS::s_clone_filesystems.contains(FS::statFS(path).fsType);
}

}  // namespace

// Qt Test calls the private slots in the order they are declared and runs a slot once per row when
// a slot of the same name with the suffix _data exists. Helpers therefore stay outside the slots
// section, or they would be treated as tests.
class FileSystemLinksTest : public QObject {
    Q_OBJECT

private:
    // The counts of 5 in the tests below are the five files written here, so adding a file means
    // changing those numbers too. The tree includes a dot file and a file three folders down, to
    // catch a walk that skips hidden entries or stops early. The returned path is valid only while
    // tmp lives, as QTemporaryDir deletes its folder on destruction.
    QString makeInstance(const QTemporaryDir& tmp)
    {
        const QString root = tmp.filePath("instance");
        writeFile(root + "/instance.cfg", "cfg");
        writeFile(root + "/.hidden", "hidden");
        writeFile(root + "/minecraft/options.txt", "options");
        writeFile(root + "/minecraft/saves/world/level.dat", "level");
        writeFile(root + "/minecraft/mods/a.jar", "a");
        return root;
    }

private Q_SLOTS:
    void symbolicLinksPerFile()
    {
        QTemporaryDir tmp;
        const QString source = makeInstance(tmp);
        FS::create_link linker(source, tmp.filePath("copy"));
        QSignalSpy linked(&linker, &FS::create_link::fileLinked);

        // The two steps are called separately here so that the planned number of links can be
        // checked before anything is linked. Most other cases use the call operator, which does
        // the whole job.
        linker.make_link_list();
        QCOMPARE(linker.linkCount(), 5);
        QVERIFY(linker.make_links());
        QCOMPARE(linker.linkedCount(), 5);
        QCOMPARE(linked.count(), 5);

        const QFileInfo link(tmp.filePath("copy/minecraft/saves/world/level.dat"));
        QVERIFY(link.isSymLink());
        QCOMPARE(link.symLinkTarget(), source + "/minecraft/saves/world/level.dat");
        // With the default settings only files become links; the folders between them are real
        // folders created at the destination.
        QVERIFY(!QFileInfo(tmp.filePath("copy/minecraft")).isSymLink());
        QCOMPARE(readFile(tmp.filePath("copy/.hidden")), QByteArray("hidden"));
    }

    void hardLinksAlwaysWalkTheTree()
    {
        QTemporaryDir tmp;
        const QString source = makeInstance(tmp);
        FS::create_link linker(source, tmp.filePath("copy"));
        // A hard link cannot stand for a folder, so the linker has to go down to the single files
        // even though recursion is switched off on the next line. The result is the same five
        // links as in the recursive case.
        linker.setUseHardLinks(true);
        linker.setRecursive(false);
        QVERIFY(linker(false));
        QCOMPARE(linker.linkedCount(), 5);

        const QString copied = tmp.filePath("copy/minecraft/mods/a.jar");
        QVERIFY(!QFileInfo(copied).isSymLink());
        // Two names now lead to the same file data, the one in the source and the one in the copy.
        // A plain copy would leave both counts at 1.
        QCOMPARE(FS::hardLinkCount(copied), uint64_t(2));
        QCOMPARE(FS::hardLinkCount(source + "/minecraft/mods/a.jar"), uint64_t(2));
        QCOMPARE(FS::hardLinkCount(source + "/instance.cfg"), uint64_t(2));
    }

    void maxDepthLinksFoldersWhole_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<QStringList>("expected");

        // Depth counts the folders entered below the source. At 0 the linker stays at the top, so
        // minecraft becomes one link; at 1 it enters minecraft and links mods and saves whole,
        // next to the file options.txt.
        QTest::newRow("depth 0") << 0 << QStringList{".hidden", "instance.cfg", "minecraft"};
        QTest::newRow("depth 1") << 1
                                 << QStringList{".hidden", "instance.cfg", "minecraft/mods", "minecraft/options.txt", "minecraft/saves"};
    }

    void maxDepthLinksFoldersWhole()
    {
        QFETCH(int, depth);
        QFETCH(QStringList, expected);

        QTemporaryDir tmp;
        const QString source = makeInstance(tmp);
        // A second file in mods shows that a folder linked whole is reported once, not once per
        // file inside it.
        writeFile(source + "/minecraft/mods/b.jar", "b");
        FS::create_link linker(source, tmp.filePath("copy"));
        linker.setMaxDepth(depth);
        QSignalSpy linked(&linker, &FS::create_link::fileLinked);
        QVERIFY(linker());

        QStringList destinations;
        for (const QList<QVariant>& call : linked)
            destinations.append(QDir(tmp.filePath("copy")).relativeFilePath(call.at(1).toString()));
        // The order in which the folder walk reports entries is not fixed, so the list is sorted
        // before it is compared with the sorted expectation.
        destinations.sort();
        QCOMPARE(destinations, expected);
        const QString folderLink = depth == 0 ? "copy/minecraft" : "copy/minecraft/mods";
        QVERIFY(QFileInfo(tmp.filePath(folderLink)).isSymLink());
        // isSymLink looks at the link itself while isDir follows it, so the pair proves a link
        // that really leads to a folder.
        QVERIFY(QFileInfo(tmp.filePath(folderLink)).isDir());
        QCOMPARE(readFile(tmp.filePath("copy/minecraft/mods/b.jar")), QByteArray("b"));
    }

    void notRecursiveLinksTheFolder()
    {
        QTemporaryDir tmp;
        const QString source = makeInstance(tmp);
        FS::create_link linker(source, tmp.filePath("copy"));
        linker.setRecursive(false);
        QVERIFY(linker());
        // The source folder itself is the single entry: the destination path becomes one link and
        // no folder is created for it.
        QCOMPARE(linker.linkedCount(), 1);
        QVERIFY(QFileInfo(tmp.filePath("copy")).isSymLink());
        QCOMPARE(readFile(tmp.filePath("copy/minecraft/options.txt")), QByteArray("options"));
    }

    void filters_data()
    {
        QTest::addColumn<bool>("whitelist");
        QTest::addColumn<QStringList>("expected");

        // Both rows use the same matcher. As a black list it drops level.dat, and the folders
        // saves and world do not appear either, because folders are made only for files that get
        // linked. As a white list it keeps level.dat alone, along with its parent folders.
        QTest::newRow("black list") << false << QStringList{".hidden",        "instance.cfg",         "minecraft",
                                                            "minecraft/mods", "minecraft/mods/a.jar", "minecraft/options.txt"};
        QTest::newRow("white list") << true
                                    << QStringList{"minecraft", "minecraft/saves", "minecraft/saves/world",
                                                   "minecraft/saves/world/level.dat"};
    }

    void filters()
    {
        QFETCH(bool, whitelist);
        QFETCH(QStringList, expected);

        QTemporaryDir tmp;
        const QString source = makeInstance(tmp);
        FS::create_link linker(source, tmp.filePath("copy"));
        // The matcher sees paths relative to the source, without the temporary folder in front,
        // which is why this prefix can match.
        linker.setMatcher(Filters::startsWith("minecraft/saves/"));
        linker.setWhitelist(whitelist);
        QVERIFY(linker());
        QCOMPARE(TestUtil::entriesBelow(tmp.filePath("copy")), expected);
    }

    void dryRunOnlyLists()
    {
        QTemporaryDir tmp;
        const QString source = makeInstance(tmp);
        FS::create_link linker(source, tmp.filePath("copy"));
        // The argument true asks for a dry run: the list is filled but nothing is linked, so not
        // even the destination folder may appear.
        QVERIFY(linker(true));
        QCOMPARE(linker.linkCount(), 5);
        QCOMPARE(linker.linkedCount(), 0);
        QVERIFY(!QFileInfo::exists(tmp.filePath("copy")));
        // A second run starts from fresh lists.
        QVERIFY(linker(false));
        QCOMPARE(linker.linkCount(), 5);
        QCOMPARE(linker.linkedCount(), 5);
    }

    void existingDestinationStopsTheRun()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("src/1.txt"), "1");
        writeFile(tmp.filePath("src/2.txt"), "2");
        writeFile(tmp.filePath("src/3.txt"), "3");
        // Only one of the three targets is occupied, so the failure must come from this file while
        // the other two could be linked.
        writeFile(tmp.filePath("dst/2.txt"), "in the way");

        FS::create_link linker(tmp.filePath("src"), tmp.filePath("dst"));
        linker.make_link_list();
        QCOMPARE(linker.linkCount(), 3);
        QSignalSpy failed(&linker, &FS::create_link::linkFailed);
        QSignalSpy linked(&linker, &FS::create_link::fileLinked);
        // The expected message has to be registered before the run that prints it. The test also
        // fails if the message never comes.
        QTest::ignoreMessage(QtWarningMsg, "Failed to link files: \"File exists\"");
        QVERIFY(!linker.make_links());

        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(1).toString(), QDir(tmp.filePath("dst")).absoluteFilePath("2.txt"));
        QCOMPARE(failed.at(0).at(3).toInt(), EEXIST);
        QCOMPARE(linker.getOSError().value(), EEXIST);
        QCOMPARE(linked.count(), linker.linkedCount());
        // How many files were linked before the run stopped depends on the listing order, so
        // anything from 0 to 2 is accepted, as long as the signal count agrees with the counter.
        QVERIFY(linker.linkedCount() < 3);
        QCOMPARE(readFile(tmp.filePath("dst/2.txt")), QByteArray("in the way"));
    }

    void missingSource()
    {
        QTemporaryDir tmp;
        FS::create_link symbolic(tmp.filePath("missing"), tmp.filePath("sym"));
        // A symbolic link only stores a path, so making one to a missing source succeeds and
        // leaves a dangling link, which isSymLink still reports as a link. A hard link needs an
        // existing file and fails with ENOENT.
        QVERIFY(symbolic());
        QVERIFY(QFileInfo(tmp.filePath("sym")).isSymLink());

        FS::create_link hard(tmp.filePath("missing"), tmp.filePath("hard"));
        hard.setUseHardLinks(true);
        QTest::ignoreMessage(QtWarningMsg, "Failed to link files: \"No such file or directory\"");
        QVERIFY(!hard());
        QCOMPARE(hard.getOSError().value(), ENOENT);
    }

    void hardLinkCountOfAMissingFile()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("one"), "1");
        QCOMPARE(FS::hardLinkCount(tmp.filePath("one")), uint64_t(1));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Failed to count hard links for \".*/missing\" : \"No such file or directory\"$"));
        // Zero can only mean an error here, since an existing file has at least one name, as the
        // check with 1 above shows.
        QCOMPARE(FS::hardLinkCount(tmp.filePath("missing")), uint64_t(0));
    }

    void cloneTree()
    {
        QTemporaryDir tmp;
        const QString source = makeInstance(tmp);
        const QString destination = tmp.filePath("clone");
        FS::clone cloner(source, destination);
        QSignalSpy cloned(&cloner, &FS::clone::fileCloned);
        QSignalSpy failed(&cloner, &FS::clone::cloneFailed);

        if (!cloneCapable(tmp.path())) {
            // Refused before any file is touched, with one failure carrying the two roots.
            QTest::ignoreMessage(QtWarningMsg, "Can not clone: not same device or not clone/reflink filesystem");
            QVERIFY(!cloner(true));
            // Each registered message covers one occurrence, so the second run needs its own. The
            // two runs, one dry and one real, also account for the two failures counted below.
            QTest::ignoreMessage(QtWarningMsg, "Can not clone: not same device or not clone/reflink filesystem");
            QVERIFY(!cloner());
            QCOMPARE(failed.count(), 2);
            QCOMPARE(failed.at(0).at(0).toString(), source);
            QCOMPARE(failed.at(0).at(1).toString(), destination);
            QCOMPARE(cloned.count(), 0);
            QCOMPARE(cloner.clonedCount(), qint64(0));
            QVERIFY(!QFileInfo::exists(destination));
            return;
        }

        QVERIFY(cloner(true));
        QCOMPARE(cloner.clonedCount(), qint64(5));
        QVERIFY(!QFileInfo::exists(destination));
        // Resetting the spy makes the count of 5 below belong to the real run alone, whatever the
        // dry run emitted.
        cloned.clear();
        QVERIFY(cloner());
        QCOMPARE(cloned.count(), 5);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(readFile(destination + "/minecraft/saves/world/level.dat"), QByteArray("level"));
        // A count of 1 rules out that the file was hard linked instead of cloned.
        QCOMPARE(FS::hardLinkCount(destination + "/instance.cfg"), uint64_t(1));
        // A clone is a file of its own: changing it leaves the source alone.
        writeFile(destination + "/instance.cfg", "changed");
        QCOMPARE(readFile(source + "/instance.cfg"), QByteArray("cfg"));
    }

    void cloneOneFailingFileDoesNotStopTheRun()
    {
        QTemporaryDir tmp;
        if (!cloneCapable(tmp.path()))
            QSKIP("the temporary folder's file system cannot clone");
        const QString source = makeInstance(tmp);
        // A file where a folder is needed: everything below minecraft/mods fails.
        writeFile(tmp.filePath("clone/minecraft/mods"), "in the way");
        FS::clone cloner(source, tmp.filePath("clone"));
        QSignalSpy failed(&cloner, &FS::clone::cloneFailed);
        // Only a.jar lies below minecraft/mods, so of the five files one fails and four are still
        // cloned. This differs from create_link, which stops at its first failure.
        QVERIFY(!cloner());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(cloner.failedClones().size(), 1);
        QCOMPARE(cloner.clonedCount(), qint64(4));
    }

    void cloneFileLeavesTheTargetAloneOnFailure()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("source.txt"), "source");
        writeFile(tmp.filePath("target.txt"), "target");
        // The target exists beforehand on purpose: success must replace its content, and failure
        // must leave the old content in place.
        const std::error_code ec = FS::cloneFile(tmp.filePath("source.txt"), tmp.filePath("target.txt"));
        if (cloneCapable(tmp.path())) {
            QVERIFY(!ec);
            QCOMPARE(readFile(tmp.filePath("target.txt")), QByteArray("source"));
        } else {
            QVERIFY(ec);
            QCOMPARE(readFile(tmp.filePath("target.txt")), QByteArray("target"));
        }
        // No temporary file is left behind either way.
        QCOMPARE(TestUtil::entriesBelow(tmp.path()), QStringList({"source.txt", "target.txt"}));
    }

    void cloneFileOntoItselfKeepsTheData()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("file.txt"), "precious");
        // The returned error code is not checked, because only the content and the absence of
        // extra files matter here, on any file system.
        FS::cloneFile(tmp.filePath("file.txt"), tmp.filePath("file.txt"));
        QCOMPARE(readFile(tmp.filePath("file.txt")), QByteArray("precious"));
        QCOMPARE(TestUtil::entriesBelow(tmp.path()), QStringList({"file.txt"}));
    }

    void cloneFileAcrossVolumes()
    {
        QTemporaryDir local;
        QTemporaryDir other(QStringLiteral("/dev/shm/tst_FileSystemLinks-XXXXXX"));
        // The folder is invalid where /dev/shm cannot be written, and both folders may lie on the
        // same device where /tmp is also held there. In neither case would the call cross volumes.
        if (!other.isValid() || QStorageInfo(other.path()).device() == QStorageInfo(local.path()).device())
            QSKIP("no second file system");
        writeFile(local.filePath("a.txt"), "a");
        QTest::ignoreMessage(QtWarningMsg,
                             "reflink/clone must be to the same device and filesystem! src and dst root filesystems do not match.");
        const std::error_code ec = FS::cloneFile(local.filePath("a.txt"), other.filePath("a.txt"));
        QCOMPARE(ec.value(), 95);
        QVERIFY(!QFileInfo::exists(other.filePath("a.txt")));
    }
};

// The guiless variant starts a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(FileSystemLinksTest)
#include "tst_FileSystemLinks.moc"
