/*
 * Packs small archives into a temporary folder, unpacks them with ZVTZip and checks what is on
 * disk afterwards. extractDir takes a path, while extractSubDir works on an open reader and cuts a
 * folder prefix; both signal failure by an empty optional-like result. extractEntries returns a
 * report instead, with the kind of failure and the entry's name. The refusal tests also look for
 * leftovers, since a failed extraction has to take back what it wrote. The last tests check the
 * path calculation and the file count of a zip by themselves. Limits, signal handlers and the
 * umask belong to the whole process, so tests that change them restore them right after the
 * extraction.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>

#include <archive_entry.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "TestArchive.h"
#include "TestUtil.h"
#include "archive/ZVTZip.h"

using namespace TestArchive;

// Lets a list of entries be a test data column. The macro has to stand outside any class or
// namespace.
Q_DECLARE_METATYPE(QList<TestArchive::Entry>)

class ArchiveExtractTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The prefix "a/" is cut from each name, so a/b/c.txt lands at b/c.txt below the target, and
    // other/x.txt is not unpacked at all.
    void extractsASubFolder()
    {
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("a.zip"), "zip",
                      {folder("a/"), file("a/b/c.txt", "see"), file("a/top.txt", "top"), file("other/x.txt", "x")}));
        const QString target = dir.filePath("t");
        ZVTZip::ArchiveReader reader(dir.filePath("a.zip"));
        const auto result = ZVTZip::extractSubDir(reader, "a/", target);
        QVERIFY(result);
        // The result follows the order of the archive. The entry "a/" appears as the target
        // itself, while folder b is missing from the list: it was made on the way but has no entry
        // of its own.
        QCOMPARE(*result, QStringList({target + "/", target + "/b/c.txt", target + "/top.txt"}));
        QCOMPARE(TestUtil::readFile(target + "/b/c.txt"), QByteArray("see"));
        QCOMPARE(TestUtil::entriesBelow(target), QStringList({"b", "b/c.txt", "top.txt"}));
    }

    void extractsAWholeArchive_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("zip") << "zip";
        QTest::newRow("tar.gz") << "tar.gz";
        QTest::newRow("tar.xz") << "tar.xz";
    }

    void extractsAWholeArchive()
    {
        QFETCH(QString, format);
        QTemporaryDir dir;
        const QString archive = dir.filePath("whole." + format);
        QVERIFY(write(archive, format,
                      {file("a.txt", "a"), folder("f/"), file("f/g/h.txt", "h"), symbolicLink("f/l", "../a.txt"),
                       file(QString::fromUtf8("f/\xc3\xa9t\xc3\xa9.txt"), "summer")}));
        const QString target = dir.filePath("out");
        const auto result = ZVTZip::extractDir(archive, target);
        QVERIFY(result);
        // Five entries, counting the folder and the link. The folder f/g has no entry and is not
        // counted.
        QCOMPARE(result->size(), 5);
        QCOMPARE(TestUtil::readFile(target + "/f/g/h.txt"), QByteArray("h"));
        // Reading through the link gives the content of a.txt, because "../a.txt" counts from f/.
        // The next check makes sure that it is a link and not a copy.
        QCOMPARE(TestUtil::readFile(target + "/f/l"), QByteArray("a"));
        QVERIFY(QFileInfo(target + "/f/l").isSymLink());
        QCOMPARE(TestUtil::readFile(target + QString::fromUtf8("/f/\xc3\xa9t\xc3\xa9.txt")), QByteArray("summer"));
    }

    // An archive without entries succeeds with an empty list, while a missing file gives no list
    // at all. Callers can tell the two apart.
    void emptyAndMissingArchives()
    {
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("empty.zip"), "zip", {}));
        const auto empty = ZVTZip::extractDir(dir.filePath("empty.zip"), dir.filePath("t"));
        QVERIFY(empty);
        QVERIFY(empty->isEmpty());
        QVERIFY(!ZVTZip::extractDir(dir.filePath("missing.zip"), dir.filePath("t")));

        // Only folders: nothing to extract, and that is no failure.
        QVERIFY(write(dir.filePath("folders.tar.gz"), "tar.gz", {folder("x/"), folder("x/y/")}));
        const auto folders = ZVTZip::extractDir(dir.filePath("folders.tar.gz"), dir.filePath("t"));
        QVERIFY(folders);
        QVERIFY(folders->isEmpty());
    }

    // Whatever an archive holds, nothing lands outside the target folder, the extraction fails
    // and what it wrote before is gone again.
    void maliciousArchivesAreRefused_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("subFolder");
        // Comes ahead of the bad entry in most rows, so that there is already a file on disk which
        // the failure has to remove.
        const Entry before = file("before.txt", "first");
        QTest::newRow("climbs out") << QList<Entry>{before, file("../../x.txt", "evil")} << "";
        QTest::newRow("climbs out from the middle") << QList<Entry>{before, file("a/../../x.txt", "evil")} << "";
        // This would resolve to x.txt inside the target and is refused all the same: a ".." part
        // is enough, wherever the path ends up.
        QTest::newRow("dot dot that stays inside") << QList<Entry>{before, file("a/../x.txt", "evil")} << "";
        // Within the whole archive this name stays inside, but once "s/" is cut, "../x.txt" is
        // left and leads out of the target.
        QTest::newRow("climbs out of the sub-folder") << QList<Entry>{file("s/ok.txt", "ok"), file("s/../x.txt", "evil")} << "s/";
        QTest::newRow("absolute") << QList<Entry>{before, file("/tmp/tarvel-absolute-test.txt", "evil")} << "";
        QTest::newRow("link out") << QList<Entry>{before, symbolicLink("l", "../outside")} << "";
        QTest::newRow("absolute link") << QList<Entry>{before, symbolicLink("l", "/etc")} << "";
        // The file would land in d/, still inside the target. It is refused because the way there
        // goes through a link.
        QTest::newRow("file through a link inside")
            << QList<Entry>{before, folder("d/"), symbolicLink("l", "d"), file("l/x.txt", "evil")} << "";
        QTest::newRow("hard link out") << QList<Entry>{before, hardLink("h", "../outside.txt")} << "";
        QTest::newRow("absolute hard link") << QList<Entry>{before, hardLink("h", "/etc/passwd")} << "";
        // As text these stay inside, at m/x; on disk x is m itself and the climb leaves the target.
        QTest::newRow("link climbing through a link to its folder")
            << QList<Entry>{before, folder("m/"), symbolicLink("m/x", "."), symbolicLink("m/y", "x/x/x/x/x/../../../..")} << "";
        // The same two links in reverse order. When m/y is made, m/x does not exist yet, so
        // looking at the disk at that moment would show nothing wrong. Read as text, five steps
        // down and four up leave m/x.
        QTest::newRow("link climbing through a link written after it")
            << QList<Entry>{before, folder("m/"), symbolicLink("m/y", "x/x/x/x/x/../../../.."), symbolicLink("m/x", ".")} << "";
        // A hard link to a link is that link again, read from the hard link's own folder.
        QTest::newRow("hard link to a link, higher up")
            << QList<Entry>{before, folder("m/"), folder("m/n/"), symbolicLink("m/n/x", "../../before.txt"), hardLink("h", "m/n/x")} << "";
        // The link's source lies outside "s/", so it is not part of what is being unpacked.
        QTest::newRow("hard link outside the sub-folder") << QList<Entry>{file("s/ok.txt", "ok"), hardLink("s/h", "other.txt")} << "s/";
    }

    void maliciousArchivesAreRefused()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, subFolder);
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("evil.tar"), "tar", entries));
        // The target sits two levels down, so that names climbing one or two levels still end up
        // inside the temporary folder, where the checks below can find them.
        const QString target = dir.filePath("deep/target");
        QVERIFY(QDir().mkpath(target));
        // Lies exactly where the "../outside.txt" row points, and its content shows whether
        // anything was written through that link.
        QFile outside(dir.filePath("deep/outside.txt"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write("untouched");
        outside.close();

        ZVTZip::ArchiveReader reader(dir.filePath("evil.tar"));
        QVERIFY(!ZVTZip::extractSubDir(reader, subFolder, target));

        // The pattern keeps only the direct children of "deep", so a stray file or folder next to
        // the target breaks the comparison.
        QCOMPARE(TestUtil::entriesBelow(dir.path()).filter(QRegularExpression("^deep/[^/]+$")),
                 QStringList({"deep/outside.txt", "deep/target"}));
        QCOMPARE(TestUtil::readFile(dir.filePath("deep/outside.txt")), QByteArray("untouched"));
        // "../../x.txt" would arrive here, and "a/../../x.txt" one level lower, in "deep".
        QVERIFY(!QFileInfo::exists(dir.filePath("x.txt")));
        QVERIFY(!QFileInfo::exists(dir.filePath("deep/x.txt")));
        QVERIFY(!QFileInfo::exists("/tmp/tarvel-absolute-test.txt"));
        QVERIFY(!QFileInfo::exists(target + "/before.txt"));
        QVERIFY(!QFileInfo::exists(target + "/ok.txt"));
        QVERIFY(!QFileInfo::exists(target + "/d/x.txt"));
        // Nothing the extraction wrote stays, folders and links included.
        QCOMPARE(TestUtil::entriesBelow(target), QStringList());
    }

    // Links the target already holds (a linked folder of an instance, say) are never written
    // through, however deep below them the entry lies and whatever folders the extraction makes on
    // the way; the files the extraction writes in folders of its own are not slowed by that check.
    void filesNeverGoThroughALinkAlreadyThere_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("entry");
        QTest::newRow("in the target") << "mods" << "mods/a.jar";
        QTest::newRow("new folders below it") << "mods" << "mods/new/deeper/a.jar";
        QTest::newRow("below a folder that was there") << "config/linked" << "config/linked/a.cfg";
    }

    void filesNeverGoThroughALinkAlreadyThere()
    {
        QFETCH(QString, link);
        QFETCH(QString, entry);
        QTemporaryDir dir;
        const QString target = dir.filePath("target");
        const QString elsewhere = dir.filePath("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        // Makes the folder that will hold the link: the target itself for "mods", and "config" for
        // "config/linked".
        QVERIFY(QDir().mkpath(QFileInfo(target + "/" + link).path()));
        QVERIFY(QFile::link(elsewhere, target + "/" + link));
        // The first two files come before the bad entry, one of them in a folder the extraction
        // makes itself, so there is something to take back.
        QVERIFY(write(dir.filePath("a.zip"), "zip", {file("own/first.txt", "first"), file("top.txt", "top"), file(entry, "evil")}));

        QVERIFY(!ZVTZip::extractDir(dir.filePath("a.zip"), target));
        // Not even the folders "new/deeper" may appear behind the link.
        QCOMPARE(TestUtil::entriesBelow(elsewhere), QStringList());
        // Taking back covers only what the extraction made; the link was there before and stays.
        QVERIFY(QFileInfo(target + "/" + link).isSymLink());
        QVERIFY(!QFileInfo::exists(target + "/own/first.txt"));
    }

    // A file whose own name is a link already there replaces the link, and what it led to stays.
    void aFileReplacesALinkOfItsName()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("target");
        QVERIFY(QDir().mkpath(target + "/sub"));
        TestUtil::writeFile(dir.filePath("kept.txt"), "kept");
        // One link lies directly in the target and one in a folder that already exists, since the
        // two reach the file by different paths.
        QVERIFY(QFile::link(dir.filePath("kept.txt"), target + "/top.txt"));
        QVERIFY(QFile::link(dir.filePath("kept.txt"), target + "/sub/x.txt"));
        QVERIFY(write(dir.filePath("a.zip"), "zip", {file("top.txt", "new top"), file("sub/x.txt", "new x")}));

        QVERIFY(ZVTZip::extractDir(dir.filePath("a.zip"), target));
        // Opening the existing name for writing would follow the link and overwrite this file.
        QCOMPARE(TestUtil::readFile(dir.filePath("kept.txt")), QByteArray("kept"));
        for (const QString& name : {QStringLiteral("top.txt"), QStringLiteral("sub/x.txt")})
            QVERIFY2(!QFileInfo(target + "/" + name).isSymLink(), qPrintable(name));
        QCOMPARE(TestUtil::readFile(target + "/top.txt"), QByteArray("new top"));
        QCOMPARE(TestUtil::readFile(target + "/sub/x.txt"), QByteArray("new x"));
    }

    // A data write that fails (a full disk) fails the extraction: the cut-off file and everything
    // written before it go, and the target folder it made too.
    void failedDiskWriteFailsAndLeavesNothing()
    {
        QTemporaryDir dir;
        QByteArray noise(3 * 1024 * 1024, Qt::Uninitialized);
        // A fixed seed gives the same bytes in each run. The top byte is taken because the low
        // bits of such a generator repeat after short periods.
        quint32 state = 11;
        for (char& c : noise) {
            state = state * 1103515245u + 12345u;
            c = char(state >> 24);
        }
        // Written before the limit is set, because the archive itself is larger than 1 MiB.
        QVERIFY(write(dir.filePath("big.tar"), "tar", {file("before.txt", "first"), folder("sub/"), file("sub/big.bin", noise)}));
        const QString target = dir.filePath("t");

        rlimit previous{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &previous) == 0);
        // Going over the size limit raises SIGXFSZ, which by default ends the process. When it is
        // ignored, the write call returns an error instead, much as on a full disk.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        // Only the soft limit is lowered, so it can be raised again without privileges. At 1 MiB,
        // before.txt fits and the 3 MiB of big.bin do not.
        limited.rlim_cur = 1024 * 1024;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
        ZVTZip::ArchiveReader reader(dir.filePath("big.tar"));
        ZVTZip::ExtractHooks hooks;
        const ZVTZip::ExtractReport report = ZVTZip::extractEntries(reader, {}, target, hooks);
        // Restored before the checks, because a failing check leaves the function at once and the
        // limit would stay for the tests that follow.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(report.failure, ZVTZip::ExtractReport::Failure::Write);
        QCOMPARE(report.entryName, QStringLiteral("sub/big.bin"));
        // before.txt had been written, but the report must not list files that are gone again.
        QVERIFY(report.files.isEmpty());
        QVERIFY(!QFileInfo::exists(target));
    }

    // Data that does not match the entry's declared size is a damaged entry: the disk writer
    // would cut it to that size without a word, or leave it short.
    void dataNotMatchingItsDeclaredSizeFails_data()
    {
        QTest::addColumn<quint32>("declared");
        QTest::addColumn<bool>("deflated");
        QTest::newRow("stored, more than declared") << 4u << false;
        QTest::newRow("deflated, more than declared") << 4u << true;
        QTest::newRow("deflated, less than declared") << 40u << true;
    }

    void dataNotMatchingItsDeclaredSizeFails()
    {
        QFETCH(quint32, declared);
        QFETCH(bool, deflated);
        QTemporaryDir dir;
        // The content is ten bytes long, so a declared size of 4 is too small and one of 40 too
        // large.
        TestUtil::writeFile(dir.filePath("sized.zip"), rawZip("a.txt", "0123456789", false, declared, deflated));
        ZVTZip::ArchiveReader reader(dir.filePath("sized.zip"));
        const ZVTZip::ExtractReport report = ZVTZip::extractEntries(reader, {}, dir.filePath("t"), {});
        QCOMPARE(report.failure, ZVTZip::ExtractReport::Failure::Damaged);
        QCOMPARE(report.entryName, QStringLiteral("a.txt"));
        // Part of the data may have been written before the mismatch shows, and that part must not
        // stay behind.
        QVERIFY(!QFileInfo::exists(dir.filePath("t/a.txt")));
    }

    void namesWithoutTheUtf8FlagAreCodePage437()
    {
        QTemporaryDir dir;
        // 0x81 is "ü" in the zip format's own code page.
        TestUtil::writeFile(dir.filePath("old.zip"), rawZip("\x81"
                                                            "ber.txt",
                                                            "x", false, 1));
        const auto result = ZVTZip::extractDir(dir.filePath("old.zip"), dir.filePath("t"));
        QVERIFY(result);
        // The literal is split after the escape because "b" and "e" are hex digits and would be
        // read as part of it.
        QCOMPARE(TestUtil::entriesBelow(dir.filePath("t")), QStringList({QString::fromUtf8("\xc3\xbc"
                                                                                           "ber.txt")}));
    }

    // The entry claims UTF-8, but the bytes ff and fe never occur in valid UTF-8. The name is
    // reported as bad, and no replacement characters are put in its place.
    void namesThatAreNoTextAreRefused()
    {
        QTemporaryDir dir;
        TestUtil::writeFile(dir.filePath("bad.zip"), rawZip("\xff\xfe.txt", "x", true, 1));
        ZVTZip::ArchiveReader reader(dir.filePath("bad.zip"));
        const ZVTZip::ExtractReport report = ZVTZip::extractEntries(reader, {}, dir.filePath("t"), {});
        QCOMPARE(report.failure, ZVTZip::ExtractReport::Failure::BadName);
        QVERIFY(!QFileInfo::exists(dir.filePath("t")));
    }

    // tar names a hard link's target by its whole path in the archive, top folder and all.
    void hardLinkTargetsLoseTheSubFolderToo()
    {
        QTemporaryDir dir;
        QVERIFY(
            write(dir.filePath("rt.tar"), "tar", {folder("jre/"), file("jre/release", "21"), hardLink("jre/bin/release", "jre/release")}));
        // With "jre/" cut from both sides, bin/release has to link to release in the target. If
        // the link's source kept its prefix, it would point to a jre/ folder that does not exist
        // there.
        ZVTZip::ArchiveReader reader(dir.filePath("rt.tar"));
        const auto result = ZVTZip::extractSubDir(reader, "jre/", dir.filePath("t"));
        QVERIFY(result);
        QCOMPARE(TestUtil::readFile(dir.filePath("t/bin/release")), QByteArray("21"));
    }

    void truncatedArchiveFailsAndLeavesNoFiles()
    {
        QTemporaryDir dir;
        // Noise hardly compresses, so the compressed size stays close to the 1,200,000 bytes of
        // content and the position of the cut can be foreseen.
        QByteArray noise(400000, Qt::Uninitialized);
        quint32 state = 7;
        for (char& c : noise) {
            state = state * 1103515245u + 12345u;
            c = char(state >> 24);
        }
        QByteArray data = bytes("tar.gz", {file("one.bin", noise), file("two.bin", noise), file("three.bin", noise)});
        // Six tenths are about 720,000 bytes: one.bin is complete and the cut falls into two.bin.
        data.truncate(data.size() * 6 / 10);
        QFile out(dir.filePath("cut.tar.gz"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(data);
        out.close();

        QVERIFY(!ZVTZip::extractDir(dir.filePath("cut.tar.gz"), dir.filePath("t")));
        // This file had been unpacked in full before the damage was reached, and goes all the
        // same.
        QVERIFY(!QFileInfo::exists(dir.filePath("t/one.bin")));
    }

    // The colon and the question mark each become one dash, so "a:b?.txt" turns into "a-b-.txt".
    void invalidCharactersAreReplaced()
    {
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("chars.zip"), "zip", {file("a:b?.txt", "x")}));
        const auto result = ZVTZip::extractDir(dir.filePath("chars.zip"), dir.filePath("t"));
        QVERIFY(result);
        QCOMPARE(TestUtil::readFile(dir.filePath("t/a-b-.txt")), QByteArray("x"));
    }

    // Whatever the archive's modes and the umask, nobody but the owner may write what it unpacks and
    // no set-id bit stays; the owner may write it and enter its folders, and what may run still may.
    void unpackedModesLetNobodyElseWrite_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("zip") << "zip";
        QTest::newRow("tar") << "tar";
    }

    void unpackedModesLetNobodyElseWrite()
    {
        QFETCH(QString, format);
        QTemporaryDir dir;
        // The folder with mode 0555 comes before the file inside it, so taking over its mode too
        // early would block an ordinary user from writing that file.
        QVERIFY(
            write(dir.filePath("modes." + format), format,
                  {withMode(folder("open/"), 0777), withMode(file("open/shared.jar", "s"), 0666), withMode(file("open/setid", "x"), 06755),
                   withMode(folder("locked/"), 0555), withMode(file("locked/read-only.txt", "r"), 0444)}));
        // No umask to lean on: the modes must come out right by themselves.
        const mode_t umaskBefore = ::umask(0);
        const auto result = ZVTZip::extractDir(dir.filePath("modes." + format), dir.filePath("t"));
        ::umask(umaskBefore);
        // The umask is already back at this point, since a failing check returns at once.
        QVERIFY(result);
        // Uses lstat, so a link would show its own mode. The mask keeps the set-id and sticky bits
        // visible, and a missing path gives -1, which matches none of the expected modes.
        const auto modeOf = [&dir](const QString& path) {
            struct stat info {};
            return ::lstat(QFile::encodeName(dir.filePath("t/" + path)).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
        };
        // Write permission for group and others goes and the owner's is added: 0777 becomes 0755,
        // 0666 becomes 0644, and 0444 gains the owner's bit to become 0644. 06755 loses only its
        // set-id bits.
        QCOMPARE(modeOf("open"), 0755);
        QCOMPARE(modeOf("open/shared.jar"), 0644);
        QCOMPARE(modeOf("open/setid"), 0755);
        QCOMPARE(modeOf("locked"), 0755);
        QCOMPARE(modeOf("locked/read-only.txt"), 0644);
    }

    void hardLinkInsideTheTarget()
    {
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("h.tar"), "tar", {file("a/f.txt", "shared"), hardLink("a/g.txt", "a/f.txt")}));
        const auto result = ZVTZip::extractDir(dir.filePath("h.tar"), dir.filePath("t"));
        QVERIFY(result);
        QCOMPARE(TestUtil::readFile(dir.filePath("t/a/g.txt")), QByteArray("shared"));
    }

    // An empty path means that the name is refused. "remaining" is the last part of the name, and
    // "folder" is the parent of a nested entry, left empty when the entry sits directly in the
    // target.
    void targetPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("subFolder");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<QString>("folder");
        QTest::newRow("nested") << "a/b/c.txt"
                                << "a/"
                                << "/t/b/c.txt"
                                << "c.txt"
                                << "/t/b";
        QTest::newRow("top") << "c.txt"
                             << ""
                             << "/t/c.txt"
                             << "c.txt"
                             << "";
        // A folder keeps its trailing slash, both in the path and in the last part.
        QTest::newRow("folder") << "a/b/"
                                << "a/"
                                << "/t/b/"
                                << "b/"
                                << "";
        QTest::newRow("sub-folder itself") << "a/"
                                           << "a/"
                                           << "/t/"
                                           << ""
                                           << "";
        // The sub-folder may be given without its slash: "a" cuts "a/x" to "x", not to "/x".
        QTest::newRow("sub-folder without slash") << "a/x"
                                                  << "a"
                                                  << "/t/x"
                                                  << "x"
                                                  << "";
        // A single dot stands for the target itself and is no climb.
        QTest::newRow("dot folder") << "./"
                                    << ""
                                    << "/t/"
                                    << "./"
                                    << "";
        QTest::newRow("climbing") << "../x"
                                  << ""
                                  << ""
                                  << "x"
                                  << "";
        QTest::newRow("climbing in the middle") << "a/../x"
                                                << ""
                                                << ""
                                                << "x"
                                                << "";
        // Only a part that is exactly ".." counts as climbing; names that merely begin or end with
        // two dots are ordinary.
        QTest::newRow("dots in a name") << "a/..x/y.."
                                        << ""
                                        << "/t/a/..x/y.."
                                        << "y.."
                                        << "/t/a/..x";
        QTest::newRow("absolute") << "/etc/x"
                                  << ""
                                  << ""
                                  << "x"
                                  << "";
    }

    void targetPath()
    {
        QFETCH(QString, name);
        QFETCH(QString, subFolder);
        QFETCH(QString, path);
        QFETCH(QString, remaining);
        QFETCH(QString, folder);
        const ZVTZip::EntryTarget target = ZVTZip::entryTarget(name, subFolder, "/t");
        QCOMPARE(target.path, path);
        // For refused names only the empty path matters, so the other two columns of those rows
        // are not compared.
        if (!path.isEmpty()) {
            QCOMPARE(target.remaining, remaining);
            QCOMPARE(target.folder, folder);
        }
    }

    // The count read from a zip's end is the count a walk makes, or none when the file is not a
    // zip that can be read so; -1 stands for none.
    void filesCountedFromTheCentralDirectory_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<int>("count");
        // Five entries, of which b.txt, run.sh and c.txt count as files; the folder and the link
        // do not.
        const QByteArray zip =
            bytes("zip", {folder("a/"), file("a/b.txt", "b"), symbolicLink("a/l", "b.txt"), executable("run.sh", "x"), file("c.txt", "c")});
        // Start of the zip's end record. The rows below patch its fields by their distance from
        // here: 8 for the two entry counts, 12 for the size of the directory and 20 for the length
        // of the comment.
        const qsizetype end = zip.lastIndexOf("PK\x05\x06");
        // Takes the data by value, so the archive shared by the rows stays unchanged.
        const auto patched = [](QByteArray data, qsizetype at, QByteArrayView with) {
            return data.replace(at, with.size(), with.toByteArray());
        };

        QTest::newRow("files, a folder and a link") << zip << 3;
        QTest::newRow("no entry") << bytes("zip", {}) << 0;
        // The length 5, low byte first, matches the five letters of "hello", so the end record
        // still accounts for every byte up to the end of the file.
        QTest::newRow("comment at the end") << patched(zip, end + 20, QByteArrayView("\x05\x00", 2)) + "hello" << 3;
        // The bytes in front shift everything, so the offsets stored in the zip no longer match
        // positions in the file.
        QTest::newRow("stub in front") << QByteArray(5000, 'x') + zip << 3;
        // The name has no trailing slash, so only the attribute set in the next line marks this
        // entry as a folder.
        QByteArray dosFolder = rawZip("made-on-dos", {}, false, 0);
        dosFolder[dosFolder.indexOf("PK\x01\x02") + 38] = 0x10;
        QTest::newRow("folder by its DOS attribute") << dosFolder << 0;
        QTest::newRow("file made on DOS") << rawZip("made-on-dos", "x", false, 1) << 1;
        // Unlike the comment above, these four bytes are not announced by a length.
        QTest::newRow("bytes after the end record") << zip + "junk" << -1;
        // Both count fields say 6 while the directory holds 5 records; the next row says 4. Either
        // mismatch gives no count.
        QTest::newRow("more entries than records") << patched(zip, end + 8, QByteArrayView("\x06\x00\x06\x00", 4)) << -1;
        QTest::newRow("fewer entries than records") << patched(zip, end + 8, QByteArrayView("\x04\x00\x04\x00", 4)) << -1;
        // A count of ffff in a plain end record means that the real number is in a zip64 record.
        QTest::newRow("zip64 marker") << patched(zip, end + 8, QByteArrayView("\xff\xff\xff\xff", 4)) << -1;
        // Low byte first, this is a size of 16,777,215 bytes, far more than the whole archive.
        QTest::newRow("directory larger than the file") << patched(zip, end + 12, QByteArrayView("\xff\xff\xff\x00", 4)) << -1;
        // The end record is 22 bytes long without a comment, so ten bytes less leave it
        // incomplete.
        QTest::newRow("cut short") << zip.left(zip.size() - 10) << -1;
        QTest::newRow("tar") << bytes("tar", {file("a.txt", "a")}) << -1;
        QTest::newRow("nothing") << QByteArray() << -1;
    }

    void filesCountedFromTheCentralDirectory()
    {
        QFETCH(QByteArray, archive);
        QFETCH(int, count);
        QTemporaryDir dir;
        // Each row uses the same name, the tar included, so the answer has to come from the
        // content and not from the suffix.
        const QString path = dir.filePath("a.zip");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(archive);
        out.close();

        const std::optional<qsizetype> listed = ZVTZip::countZipFiles(path);
        QCOMPARE(listed.has_value(), count >= 0);
        // Rows without a count end here, as there is nothing to compare the walk with.
        if (!listed)
            return;
        QCOMPARE(*listed, count);
        qsizetype walked = 0;
        ZVTZip::ArchiveReader reader(path);
        // Counts a second time by visiting each entry and skipping its data. When no files are
        // expected, a failed walk is accepted, because only the total has to agree.
        QVERIFY(reader.parse([&walked](ZVTZip::ArchiveReader::File* file) {
            walked += archive_entry_filetype(file->entry()) == AE_IFREG;
            return file->skip();
        }) || count == 0);
        QCOMPARE(walked, *listed);
    }
};

QTEST_GUILESS_MAIN(ArchiveExtractTest)
#include "tst_ArchiveExtract.moc"
