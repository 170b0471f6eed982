/*
 * Qt Test cases for FS::copy and FS::move, run against real files in temporary directories that
 * are removed when the test slot ends. A test lays out a source, sets the copier's options, calls
 * the copier like a function, then checks the return value, the files on disk and, in many cases,
 * the counters and signals. The helpers sort what they collect, so results can be compared with
 * fixed lists whatever order the folder walk takes. Copy drops empty folders, broken links and
 * special files, while move has to keep folders and links even when it crosses file systems.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "TestUtil.h"

namespace {

using TestUtil::writeFile;

QByteArray readFile(const QString& path)
{
    return TestUtil::readFile(path, "<missing>");
}

// Every file and link below root, relative, sorted.
QStringList listTree(const QString& root)
{
    QStringList entries;
    // Hidden is needed to see .hidden. System makes the iterator report broken links and fifos, so
    // one that was copied by mistake would show up as an extra entry. Without FollowSymlinks the
    // iterator does not descend into linked folders.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // isDir() looks through a link, so a link to a folder counts as a folder here. The
        // isSymLink() test keeps such a link in the list instead of silently dropping it.
        if (!it.fileInfo().isDir() || it.fileInfo().isSymLink())
            entries.append(QDir(root).relativeFilePath(it.filePath()));
    }
    entries.sort();
    return entries;
}

// Collects the first argument of every recorded signal, which for fileCopied and copyFailed is the
// path relative to the folder being walked. Sorting removes the dependence on emission order.
QStringList spyNames(const QSignalSpy& spy)
{
    QStringList names;
    for (const QList<QVariant>& call : spy)
        names.append(call.at(0).toString());
    names.sort();
    return names;
}

}  // namespace

// Qt Test calls the private slots as tests, so makeTree and the expected list stay outside that
// section. The slots share no files: whatever a slot writes lives in its own QTemporaryDir.
class FileSystemCopyTest : public QObject {
    Q_OBJECT

private:
    // A tree with the entries a walk must list and those it must not.
    void makeTree(const QString& root)
    {
        writeFile(root + "/a.txt", "a");
        writeFile(root + "/.hidden", "hidden");
        writeFile(root + "/sub/b.txt", "b");
        writeFile(root + "/sub/deep/c.txt", "c");
        writeFile(root + "/saves/world/level.dat", "level");
        // Shares the prefix "saves" but not "saves/", so a filter that ignored the slash would
        // wrongly catch it.
        writeFile(root + "/savesX/other.txt", "other");
        QDir().mkpath(root + "/empty/nested");
        QVERIFY(QFile::link(root + "/a.txt", root + "/link-to-file"));
        QVERIFY(QFile::link(root + "/sub", root + "/link-to-folder"));
        // The link target is never created. QFile::link does not need it to exist, which gives the
        // walk an entry that cannot be followed to a file.
        QVERIFY(QFile::link(root + "/missing", root + "/broken-link"));
        // Opening a fifo for reading normally blocks until a writer appears, so a copier that
        // tried to read this entry could hang instead of failing.
        QCOMPARE(::mkfifo(QFile::encodeName(root + "/fifo").constData(), 0644), 0);
    }

    // What a default copy of makeTree yields: 7 entries, without the folder link, the broken link,
    // the fifo and the empty folders. Keep it in sorted order, because it is compared directly
    // with sorted lists; "saves/" comes before "savesX" since '/' sorts below 'X'. The dry run
    // test also derives its count from it.
    const QStringList m_treeFiles = {".hidden",          "a.txt",     "link-to-file",  "saves/world/level.dat",
                                     "savesX/other.txt", "sub/b.txt", "sub/deep/c.txt"};

private Q_SLOTS:
    void copiesFilesNotFoldersLinksOrSpecials()
    {
        QTemporaryDir tmp;
        makeTree(tmp.filePath("src"));
        FS::copy copier(tmp.filePath("src"), tmp.filePath("dst"));
        // A spy records signals from its construction on, so it has to exist before the copier
        // runs.
        QSignalSpy copied(&copier, &FS::copy::fileCopied);
        QSignalSpy failed(&copier, &FS::copy::copyFailed);

        QVERIFY(copier());
        QCOMPARE(listTree(tmp.filePath("dst")), m_treeFiles);
        QCOMPARE(spyNames(copied), m_treeFiles);
        QCOMPARE(failed.count(), 0);
        // QCOMPARE wants both sides to have the same type, hence the conversion of the list size
        // to qint64.
        QCOMPARE(copier.copiedCount(), qint64(m_treeFiles.size()));
        QVERIFY(copier.failedPaths().isEmpty());
        QCOMPARE(readFile(tmp.filePath("dst/sub/deep/c.txt")), QByteArray("c"));
        // Links to files are followed by default.
        QVERIFY(!QFileInfo(tmp.filePath("dst/link-to-file")).isSymLink());
        QCOMPARE(readFile(tmp.filePath("dst/link-to-file")), QByteArray("a"));
        QVERIFY(!QFileInfo::exists(tmp.filePath("dst/empty")));
    }

    void dryRunCountsWithoutTouchingDisk()
    {
        QTemporaryDir tmp;
        makeTree(tmp.filePath("src"));
        FS::copy copier(tmp.filePath("src"), tmp.filePath("dst"));
        // With the default black list mode a matching path is left out. This drops sub/b.txt and
        // sub/deep/c.txt, so 7 - 2 = 5 files are counted.
        copier.setMatcher([](const QString& path) { return path.startsWith("sub/"); });
        QSignalSpy copied(&copier, &FS::copy::fileCopied);

        QVERIFY(copier(true));
        QVERIFY(!QFileInfo::exists(tmp.filePath("dst")));
        const qint64 counted = copier.copiedCount();
        QCOMPARE(counted, qint64(m_treeFiles.size() - 2));
        QCOMPARE(copied.count(), counted);

        // The spy accumulates over runs, so it is emptied before the real copy. The copier's own
        // count restarts with each call: it must be 5 again below, not 10.
        copied.clear();
        QVERIFY(copier(false));
        QCOMPARE(copied.count(), counted);
        QCOMPARE(copier.copiedCount(), counted);
    }

    // Supplies the rows for filters(), which Qt Test runs once per row. The same matcher serves
    // both rows; the whitelist flag turns its meaning from "skip these" into "copy just these".
    void filters_data()
    {
        QTest::addColumn<bool>("whitelist");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("black list") << false
                                    << QStringList{".hidden", "a.txt", "link-to-file", "savesX/other.txt", "sub/b.txt", "sub/deep/c.txt"};
        QTest::newRow("white list") << true << QStringList{"saves/world/level.dat"};
    }

    void filters()
    {
        QFETCH(bool, whitelist);
        QFETCH(QStringList, expected);

        QTemporaryDir tmp;
        makeTree(tmp.filePath("src"));
        FS::copy copier(tmp.filePath("src"), tmp.filePath("dst"));
        copier.setMatcher(Filters::startsWith("saves/"));
        copier.setWhitelist(whitelist);
        QVERIFY(copier());
        QCOMPARE(listTree(tmp.filePath("dst")), expected);
        QCOMPARE(copier.copiedCount(), qint64(expected.size()));
    }

    void offsetCopiesASubFolder()
    {
        QTemporaryDir tmp;
        makeTree(tmp.filePath("src"));
        FS::copy copier(tmp.filePath("src"), tmp.filePath("dst"));
        QSignalSpy copied(&copier, &FS::copy::fileCopied);
        // The offset selects a folder below the source and is kept in the destination, so files
        // land in dst/sub. The names in the signals are relative to the offset folder instead:
        // sub/b.txt is reported as b.txt.
        QVERIFY(copier(QStringLiteral("sub"), false));
        QCOMPARE(listTree(tmp.filePath("dst")), QStringList({"sub/b.txt", "sub/deep/c.txt"}));
        QCOMPARE(spyNames(copied), QStringList({"b.txt", "deep/c.txt"}));
    }

    void existingFilesWithoutOverwrite()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("src/one.txt"), "new one");
        writeFile(tmp.filePath("src/two/two.txt"), "new two");
        writeFile(tmp.filePath("src/three.txt"), "new three");
        writeFile(tmp.filePath("dst/one.txt"), "old one");
        writeFile(tmp.filePath("dst/two/two.txt"), "old two");

        FS::copy copier(tmp.filePath("src"), tmp.filePath("dst"));
        QSignalSpy copied(&copier, &FS::copy::fileCopied);
        QSignalSpy failed(&copier, &FS::copy::copyFailed);
        // A file that already exists makes the whole call return false but does not end the walk:
        // both conflicts are reported and three.txt still arrives.
        QVERIFY(!copier());

        QStringList failedPaths = copier.failedPaths();
        failedPaths.sort();
        // failedPaths() holds absolute destination paths, whereas copyFailed carries the relative
        // name, so the two need different expectations.
        QCOMPARE(failedPaths, QStringList({QDir(tmp.filePath("dst")).absoluteFilePath("one.txt"),
                                           QDir(tmp.filePath("dst")).absoluteFilePath("two/two.txt")}));
        QCOMPARE(spyNames(failed), QStringList({"one.txt", "two/two.txt"}));
        QCOMPARE(spyNames(copied), QStringList({"three.txt"}));
        QCOMPARE(readFile(tmp.filePath("dst/one.txt")), QByteArray("old one"));
        QCOMPARE(readFile(tmp.filePath("dst/three.txt")), QByteArray("new three"));
    }

    void overwriteReplacesFiles()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("src/one.txt"), "new");
        // Longer than the new content on purpose: writing 3 bytes over these 25 without truncating
        // would leave a tail behind.
        writeFile(tmp.filePath("dst/one.txt"), "a much longer old content");
        // Has no counterpart in the source. Overwriting replaces matching files and does not
        // mirror the source by deleting others.
        writeFile(tmp.filePath("dst/keep.txt"), "keep");

        FS::copy copier(tmp.filePath("src"), tmp.filePath("dst"));
        copier.setOverwrite(true);
        QVERIFY(copier());
        QCOMPARE(readFile(tmp.filePath("dst/one.txt")), QByteArray("new"));
        QCOMPARE(readFile(tmp.filePath("dst/keep.txt")), QByteArray("keep"));
    }

    void overwriteOntoItselfKeepsTheData()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("tree/file.txt"), "precious");
        FS::copy copier(tmp.filePath("tree"), tmp.filePath("tree"));
        copier.setOverwrite(true);
        // Source and destination are the same file, so removing or truncating the destination
        // first would destroy the only copy. The call must report failure and leave the content
        // alone.
        QVERIFY(!copier());
        QCOMPARE(readFile(tmp.filePath("tree/file.txt")), QByteArray("precious"));
    }

    void overwriteDoesNotWriteThroughALink()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("src/config.txt"), "new");
        writeFile(tmp.filePath("outside.txt"), "outside");
        QDir().mkpath(tmp.filePath("dst"));
        // The destination name is a link to a file outside the tree. Overwriting must replace the
        // link itself; opening it for writing would change outside.txt instead.
        QVERIFY(QFile::link(tmp.filePath("outside.txt"), tmp.filePath("dst/config.txt")));

        FS::copy copier(tmp.filePath("src"), tmp.filePath("dst"));
        copier.setOverwrite(true);
        QVERIFY(copier());
        QCOMPARE(readFile(tmp.filePath("outside.txt")), QByteArray("outside"));
        QVERIFY(!QFileInfo(tmp.filePath("dst/config.txt")).isSymLink());
        QCOMPARE(readFile(tmp.filePath("dst/config.txt")), QByteArray("new"));
    }

    void onlyEmptyFolders()
    {
        QTemporaryDir tmp;
        QDir().mkpath(tmp.filePath("src/a/b"));
        QDir().mkpath(tmp.filePath("src/c"));
        FS::copy copier(tmp.filePath("src"), tmp.filePath("dst"));
        // Having nothing to copy counts as success, and the destination folder is not created for
        // it.
        QVERIFY(copier());
        QCOMPARE(copier.copiedCount(), qint64(0));
        QVERIFY(!QFileInfo::exists(tmp.filePath("dst")));
    }

    void singleFile()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("icon.png"), "png");
        FS::copy copier(tmp.filePath("icon.png"), tmp.filePath("deep/er/copy.png"));
        QSignalSpy copied(&copier, &FS::copy::fileCopied);
        QVERIFY(copier());
        QCOMPARE(readFile(tmp.filePath("deep/er/copy.png")), QByteArray("png"));
        QCOMPARE(copied.count(), 1);
        // When the source is itself the file, there is no path relative to it, so the signal
        // carries an empty name. The missing parent folders deep/er are created on the way.
        QCOMPARE(copied.at(0).at(0).toString(), QString());
    }

    void singleFileIntoAnExistingFolder()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("icon.png"), "png");
        QDir().mkpath(tmp.filePath("instance"));
        // A destination that is an existing folder receives the file under its own name, unlike in
        // singleFile, where the destination names the new file.
        FS::copy copier(tmp.filePath("icon.png"), tmp.filePath("instance"));
        QVERIFY(copier());
        QCOMPARE(readFile(tmp.filePath("instance/icon.png")), QByteArray("png"));
    }

    void missingSource()
    {
        QTemporaryDir tmp;
        FS::copy copier(tmp.filePath("nothing"), tmp.filePath("dst"));
        QSignalSpy failed(&copier, &FS::copy::copyFailed);

        // A dry run does not notice that the source is missing: it treats it as a single file,
        // counts 1 and succeeds. The real run below fails and counts 0.
        QVERIFY(copier(true));
        QCOMPARE(copier.copiedCount(), qint64(1));

        // Must be registered before the call that logs it. It also acts as a check, since Qt Test
        // fails the test if the message never appears.
        QTest::ignoreMessage(QtWarningMsg, "Failed to copy files: \"No such file or directory\"");
        QVERIFY(!copier());
        QCOMPARE(copier.copiedCount(), qint64(0));
        QCOMPARE(copier.failedPaths(), QStringList({QDir(tmp.filePath("dst")).absolutePath()}));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QString());
    }

    void symlinksKeptWhenNotFollowed()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("src/target.txt"), "target");
        QVERIFY(QFile::link("target.txt", tmp.filePath("src/relative-link")));

        FS::copy copier(tmp.filePath("src"), tmp.filePath("dst"));
        copier.setFollowSymlinks(false);
        QVERIFY(copier());
        const QFileInfo link(tmp.filePath("dst/relative-link"));
        QVERIFY(link.isSymLink());
        // symLinkTarget() returns an absolute path, resolving a relative link against its own
        // folder. Getting dst/target.txt shows that the link text stayed relative; a link
        // rewritten to an absolute path would point back into src.
        QCOMPARE(QFile::symLinkTarget(link.filePath()), QDir(tmp.filePath("dst")).absoluteFilePath("target.txt"));

        // An existing link is an existing file: replaced only with overwrite.
        FS::copy again(tmp.filePath("src"), tmp.filePath("dst"));
        again.setFollowSymlinks(false);
        again.setOverwrite(true);
        QVERIFY(again());
        QVERIFY(QFileInfo(tmp.filePath("dst/relative-link")).isSymLink());
    }

    void contentAndPermissions()
    {
        QTemporaryDir tmp;
        // 3145745 bytes: large enough to need several rounds with a usual buffer, with 17 odd
        // bytes so that the last round is partial. Random content exposes blocks that are lost or
        // swapped.
        QByteArray big(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        for (char& c : big)
            c = char(QRandomGenerator::global()->bounded(256));
        writeFile(tmp.filePath("src/big.bin"), big);
        writeFile(tmp.filePath("src/empty"), QByteArray());
        writeFile(tmp.filePath("src/run.sh"), "#!/bin/sh\n");
        QVERIFY(QFile::setPermissions(tmp.filePath("src/run.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        FS::copy copier(tmp.filePath("src"), tmp.filePath("dst"));
        QVERIFY(copier());
        QCOMPARE(readFile(tmp.filePath("dst/big.bin")), big);
        QCOMPARE(QFileInfo(tmp.filePath("dst/empty")).size(), qint64(0));
        // The mask drops the owner bits, which Qt keeps at 0x1000 and above, and compares those
        // for the current user, group and others.
        QCOMPARE(QFile::permissions(tmp.filePath("dst/run.sh")) & 0x0fff, QFile::permissions(tmp.filePath("src/run.sh")) & 0x0fff);
    }

    void kernelFilesWithoutSize()
    {
        // /proc files report size 0 but have content.
        QTemporaryDir tmp;
        FS::copy copier(QStringLiteral("/proc/self/status"), tmp.filePath("status"));
        QVERIFY(copier());
        // Looks for one field instead of comparing the whole text, because the kernel generates
        // the content anew on each read.
        QVERIFY(readFile(tmp.filePath("status")).contains("Name:"));
    }

    void moveRenamesAndReplaces()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("old.log"), "new content");
        writeFile(tmp.filePath("logs/old.log"), "old content");
        // Within one file system an existing destination file is replaced without any overwrite
        // option.
        QVERIFY(FS::move(tmp.filePath("old.log"), tmp.filePath("logs/old.log")));
        QVERIFY(!QFileInfo::exists(tmp.filePath("old.log")));
        QCOMPARE(readFile(tmp.filePath("logs/old.log")), QByteArray("new content"));

        makeTree(tmp.filePath("tree"));
        // The parents a/b do not exist yet, so move has to create them before it can rename.
        QVERIFY(FS::move(tmp.filePath("tree"), tmp.filePath("a/b/moved")));
        QVERIFY(!QFileInfo::exists(tmp.filePath("tree")));
        QCOMPARE(readFile(tmp.filePath("a/b/moved/sub/deep/c.txt")), QByteArray("c"));
        // A rename keeps everything as it was, links and special files included.
        QVERIFY(QFileInfo(tmp.filePath("a/b/moved/broken-link")).isSymLink());
    }

    void moveAcrossFileSystems()
    {
        QTemporaryDir local;
        QTemporaryDir other(QStringLiteral("/dev/shm/tst_FileSystemCopy-XXXXXX"));
        // The fallback path is exercised only if the two directories are on different devices.
        // Where /dev/shm is unusable or on the same device, the test is skipped instead of
        // repeating the plain rename case.
        if (!other.isValid() || QStorageInfo(other.path()).device() == QStorageInfo(local.path()).device())
            QSKIP("no second file system to move to");

        writeFile(local.filePath("tree/a.txt"), "a");
        writeFile(local.filePath("tree/sub/b.txt"), "b");
        QVERIFY(QDir().mkpath(local.filePath("tree/empty")));
        QVERIFY(QFile::link(QStringLiteral("sub/b.txt"), local.filePath("tree/link")));
        QVERIFY(FS::move(local.filePath("tree"), other.filePath("moved")));
        QVERIFY(!QFileInfo::exists(local.filePath("tree")));
        QCOMPARE(readFile(other.filePath("moved/sub/b.txt")), QByteArray("b"));
        // Nothing the rename would have kept is lost on the way: empty folders and links arrive too.
        QVERIFY(QFileInfo(other.filePath("moved/empty")).isDir());
        // The link was made with the relative text sub/b.txt, so it must now resolve inside the
        // moved tree and not to the old location.
        QCOMPARE(QFileInfo(other.filePath("moved/link")).symLinkTarget(), other.filePath("moved/sub/b.txt"));

        // Across file systems an existing destination file makes the copy, and so the move, fail.
        writeFile(local.filePath("file.txt"), "source");
        writeFile(other.filePath("file.txt"), "existing");
        // The pattern expects the Linux text and number of EXDEV, the error rename() gives when
        // source and destination are on different file systems.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to move file: \"Invalid cross-device link\" 18$"));
        QVERIFY(!FS::move(local.filePath("file.txt"), other.filePath("file.txt")));
        // The source may be removed only after a complete copy, so a failed move leaves both files
        // as they were.
        QCOMPARE(readFile(local.filePath("file.txt")), QByteArray("source"));
        QCOMPARE(readFile(other.filePath("file.txt")), QByteArray("existing"));
    }
};

// Creates a main() with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(FileSystemCopyTest)
#include "tst_FileSystemCopy.moc"
