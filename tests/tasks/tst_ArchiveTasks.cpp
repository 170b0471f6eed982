/*
 * Runs the extraction and export tasks against real archives in temporary folders and checks the
 * end state, the failure text and what is left on disk. Archives are built by TestArchive helpers,
 * by writing patched bytes, or by the exporter itself; exported zips are read back through
 * zipContents and compared by entry name. The tasks work on the global thread pool while their
 * signals arrive through this thread's event loop, so a test that cares about timing decides when
 * this thread handles events. Signal spies therefore have to be in place before start(), as
 * runToEnd does it.
 */
#include <archive.h>
#include <archive_entry.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include "TestArchive.h"
#include "TestUtil.h"
#include "archive/ArchiveReader.h"
#include "archive/ExportToZipTask.h"
#include "archive/ExtractZipTask.h"

using namespace TestArchive;
using ZVTZip::ExportToZipTask;
using ZVTZip::ExtractZipTask;

namespace {

// Starts the task and reports whether it finished within 20 seconds. It tells nothing about
// success, so callers check the state or the fail reason afterwards.
bool runToEnd(Task& task)
{
    // Connected before start(), since a task may finish inside that call and the signal would be
    // missed otherwise.
    QSignalSpy finished(&task, &Task::finished);
    task.start();
    // The count comes first because wait() looks for a further emission: after a finish inside
    // start() it would sit out the whole timeout and return false. The wait also spins the event
    // loop, which delivers calls queued to this thread.
    return finished.count() == 1 || finished.wait(20000);
}

// Lists one level only. Folders and hidden entries are included, so a leftover folder or dot file
// shows up in a comparison too.
QStringList filesBelow(const QString& folder)
{
    QStringList names;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        names.append(f.fileName());
    return names;
}

// name -> data of every entry of a zip, link entries mapped to their link text.
QMap<QString, QByteArray> zipContents(const QString& path, const QString& passphrase = {})
{
    // Keyed by name, so of two entries with the same name the later one replaces the earlier. A
    // test that has to see duplicates must walk the reader itself, as exportsFiles does.
    QMap<QString, QByteArray> contents;
    ZVTZip::ArchiveReader reader(path);
    reader.setPassphrase(passphrase);
    reader.parse([&contents](ZVTZip::ArchiveReader::File* file) {
        // A link entry is told by its type and shown as its text behind an arrow: a link to a.txt
        // gives "-> a.txt". This keeps a stored link apart from a file that was followed and
        // stored with its data.
        if (archive_entry_filetype(file->entry()) == AE_IFLNK)
            contents.insert(file->filename(), "-> " + QByteArray(archive_entry_symlink(file->entry())));
        else
            contents.insert(file->filename(), file->readAll());
        return true;
    });
    return contents;
}

// "src/f<i>.txt" holding i, for i below count, with i zero-padded to width digits.
QFileInfoList writeSourceFiles(const QTemporaryDir& dir, int count, int width = 0)
{
    QFileInfoList files;
    for (int i = 0; i < count; ++i) {
        // The padding applies to the name alone: with width 3, i = 7 gives f007.txt holding "7".
        // With width 0 the same file is f7.txt.
        const QString path = dir.filePath(QStringLiteral("src/f%1.txt").arg(i, width, 10, QLatin1Char('0')));
        TestUtil::writeFile(path, QByteArray::number(i));
        files.append(QFileInfo(path));
    }
    return files;
}

// Builds entries in memory, without touching the disk. They share the folder many/, which the
// extraction tests look into for leftovers.
QList<Entry> manySmallFiles(int count)
{
    QList<Entry> entries;
    for (int i = 0; i < count; ++i)
        entries.append(file(QStringLiteral("many/f%1.txt").arg(i), QByteArray::number(i)));
    return entries;
}

}  // namespace

// Lets a list of entries be a column of a test data table, as failures_data uses it. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(QList<TestArchive::Entry>)

class ArchiveTasksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A zip's files are counted from its central directory, a tar's in a walk: the same count.
    void extractsASubFolder_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("tar.gz") << "tar.gz";
        QTest::newRow("zip") << "zip";
    }

    // Extracts only what lies below "a/", with that prefix cut from the names: a/b/c.txt lands in
    // t/b/c.txt. The link is stored ahead of the file it points to, so extraction must cope with a
    // target that is not there yet.
    void extractsASubFolder()
    {
        QFETCH(QString, format);
        QTemporaryDir dir;
        const QString archive = dir.filePath("a." + format);
        QVERIFY(write(archive, format, {folder("a/"), symbolicLink("a/l", "b/c.txt"), file("a/b/c.txt", "see"), file("skip.txt", "s")}));
        ExtractZipTask task(archive, QDir(dir.filePath("t")), "a/");
        QSignalSpy status(&task, &Task::status);
        QSignalSpy progress(&task, &Task::progress);
        QVERIFY(runToEnd(task));
        QVERIFY2(task.wasSuccessful(), qPrintable(task.failReason()));
        QCOMPARE(TestUtil::readFile(dir.filePath("t/b/c.txt")), QByteArray("see"));
        // Asks about the link itself; exists() would follow it and answer for the target.
        QVERIFY(QFileInfo(dir.filePath("t/l")).isSymLink());
        QVERIFY(!QFileInfo::exists(dir.filePath("t/skip.txt")));
        // Checked before first() and last() are used, which need a non-empty list.
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.first().first().toString(), QStringLiteral("Extracting files..."));
        // The name is shown without the "a/" prefix. skip.txt comes later in the archive but is
        // outside the sub-folder, so it leaves no status of its own.
        QCOMPARE(status.last().first().toString(), QStringLiteral("Unpacking: b/c.txt"));
        // Every entry visited counts, so the progress may pass the number of files (the link and
        // the folder are none).
        QCOMPARE(progress.first().at(0).toLongLong(), 0);
        // The total of 2 is a/b/c.txt and skip.txt: a file outside the wanted sub-folder still
        // counts.
        QCOMPARE(progress.first().at(1).toLongLong(), 2);
        // Four entries are visited: a/, a/l, a/b/c.txt and skip.txt. Code showing a percentage
        // from these numbers would get 4 of 2 here.
        QCOMPARE(progress.last().at(0).toLongLong(), 4);
        QCOMPARE(progress.last().at(1).toLongLong(), 2);
        // A finished extraction no longer offers a stop.
        QVERIFY(!task.canAbort());
    }

    // An archive without files is no error, but it earns a warning and leaves no trace: not even
    // the target folder is made for x/ and x/y/.
    void onlyFoldersIsAnOddSuccess()
    {
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("f.zip"), "zip", {folder("x/"), folder("x/y/")}));
        ExtractZipTask task(dir.filePath("f.zip"), QDir(dir.filePath("t")));
        QVERIFY(runToEnd(task));
        QVERIFY(task.wasSuccessful());
        QCOMPARE(task.warnings(), QStringList("Extracting empty archives seems odd..."));
        QVERIFY(!QFileInfo::exists(dir.filePath("t")));
    }

    // Each row puts a harmless file ahead of the refused entry, so something has already been
    // extracted when the refusal comes and the clean-up has work to do.
    void failures_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("reason");
        QTest::newRow("outside") << QList<Entry>{file("first.txt", "1"), file("../x.txt", "evil")}
                                 << "Extracting ../x.txt was cancelled, because it was effectively outside of the target path";
        // From the top of the target folder, "../../etc" climbs two levels up, past the target.
        // The hard link row does the same with an absolute path.
        QTest::newRow("link out") << QList<Entry>{file("first.txt", "1"), symbolicLink("l", "../../etc")}
                                  << "Extracting l was cancelled, because it is a link that leads outside of the target path";
        QTest::newRow("hard link out") << QList<Entry>{file("first.txt", "1"), hardLink("h", "/etc/passwd")}
                                       << "Extracting h was cancelled, because it is a link that leads outside of the target path";
    }

    void failures()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("bad.tar"), "tar", entries));
        ExtractZipTask task(dir.filePath("bad.tar"), QDir(dir.filePath("t")));
        QVERIFY(runToEnd(task));
        QCOMPARE(task.getState(), Task::State::Failed);
        // Compares the beginning only, as the task may add more text after the reason.
        QVERIFY2(task.failReason().startsWith(reason), qPrintable(task.failReason()));
        // The first file is deleted again, and so is the folder the extraction made for it.
        QCOMPARE(filesBelow(dir.path()), QStringList({"bad.tar"}));
    }

    void missingAndTruncatedArchives()
    {
        QTemporaryDir dir;
        ExtractZipTask missing(dir.filePath("none.zip"), QDir(dir.filePath("t")));
        QVERIFY(runToEnd(missing));
        QCOMPARE(missing.failReason(), QStringLiteral("Failed to enumerate files in archive"));

        // A zip keeps its central directory at the end, so cutting off the second half loses it
        // while the data of the first entries stays whole.
        QByteArray data = bytes("zip", manySmallFiles(50));
        data.truncate(data.size() / 2);
        QFile cut(dir.filePath("cut.zip"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(data);
        cut.close();
        ExtractZipTask truncated(dir.filePath("cut.zip"), QDir(dir.filePath("t")));
        QVERIFY(runToEnd(truncated));
        QCOMPARE(truncated.getState(), Task::State::Failed);
        // f0.txt is the first entry and lies in the part that was kept. Its absence shows that a
        // failed extraction does not leave behind what could be read.
        QVERIFY(!QFileInfo::exists(dir.filePath("t/many/f0.txt")));
    }

    // The limit counts what is written, whatever sizes the archive declares.
    void sizeLimitCountsBytesWritten_data()
    {
        QTest::addColumn<bool>("lie");
        QTest::newRow("honest sizes") << false;
        QTest::newRow("declared sizes far too small") << true;
    }

    void sizeLimitCountsBytesWritten()
    {
        QFETCH(bool, lie);
        QTemporaryDir dir;
        // Either file fits the limit of 1024 KiB alone. After a.bin 600 KiB are written, and b.bin
        // would bring the sum to 1200 KiB, so the limit is hit in the middle of the second file.
        QByteArray zip = bytes("zip", {file("a.bin", QByteArray(600 * 1024, 'a')), file("b.bin", QByteArray(600 * 1024, 'b'))});
        if (lie) {
            // Every central directory record claims 1 byte uncompressed.
            for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
                // The size is a four-byte little-endian number, so 1, 0, 0, 0 reads as 1. The two
                // files then declare 2 bytes together, and a check of declared sizes alone would
                // let the archive pass.
                zip[at + 24] = 1;
                zip[at + 25] = zip[at + 26] = zip[at + 27] = 0;
            }
        }
        QFile out(dir.filePath("big.zip"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(zip);
        out.close();

        ExtractZipTask task(dir.filePath("big.zip"), QDir(dir.filePath("t")));
        task.setMaxUncompressedSize(1024 * 1024);
        QVERIFY(runToEnd(task));
        QCOMPARE(task.getState(), Task::State::Failed);
        QCOMPARE(
            task.failReason(),
            QStringLiteral("Extraction aborted: the archive expands to more than 1 MiB, which looks like a corrupted or malicious file."));
        // a.bin was within the limit and complete when the extraction failed, and still has to go.
        QVERIFY(!QFileInfo::exists(dir.filePath("t/a.bin")));
        // The size of a missing file is 0, so this holds whether b.bin was removed or never made.
        // What it rules out is a file grown past the limit.
        QVERIFY(QFileInfo(dir.filePath("t/b.bin")).size() <= 1024 * 1024);
    }

    // The counterpart to the test above: 300 KiB under the same limit of 1024 KiB must not be
    // stopped.
    void sizeLimitLetsSmallerArchivesThrough()
    {
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("ok.zip"), "zip", {file("a.bin", QByteArray(300 * 1024, 'a'))}));
        ExtractZipTask task(dir.filePath("ok.zip"), QDir(dir.filePath("t")));
        task.setMaxUncompressedSize(1024 * 1024);
        QVERIFY(runToEnd(task));
        QVERIFY(task.wasSuccessful());
    }

    void extractionCanBeAborted()
    {
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("many.zip"), "zip", manySmallFiles(3000)));
        ExtractZipTask task(dir.filePath("many.zip"), QDir(dir.filePath("t")));
        // Aborts from within a progress signal, on the task's own thread. The comparison is >= and
        // not ==, because updates may skip numbers; 3000 files leave enough work for the abort to
        // come in the middle.
        connect(&task, &Task::progress, &task, [&task](qint64 current) {
            if (current >= 10)
                task.abort();
        });
        QVERIFY(runToEnd(task));
        QCOMPARE(task.getState(), Task::State::AbortedByUser);
        // A folder that does not exist gives an empty list too, so this accepts both a removed and
        // an emptied folder.
        QCOMPARE(QDir(dir.filePath("t/many")).entryList(QDir::Files).size(), 0);
    }

    void abortBeforeTheJobRuns()
    {
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("one.zip"), "zip", {file("a.txt", "a")}));
        ExtractZipTask task(dir.filePath("one.zip"), QDir(dir.filePath("t")));
        // runToEnd is of no use here, since the abort has to fall between start() and the wait.
        QSignalSpy finished(&task, &Task::finished);
        task.start();
        task.abort();  // the job may not have a thread yet, or be done already
        // The abort may already have finished the task, in which case wait() would find nothing
        // more to wait for.
        QVERIFY(finished.count() == 1 || finished.wait(20000));
        // Both ends are right, depending on who was faster. What must not happen is a failure or a
        // task that never finishes.
        QVERIFY(task.getState() == Task::State::AbortedByUser || task.wasSuccessful());
    }

    // The job may be done with its end not yet handled on the task's thread: the task still runs
    // and offers a stop then, and a stop asked for then is not lost.
    void abortAfterTheJobIsDone()
    {
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("one.zip"), "zip", {file("a.txt", "a")}));
        ExtractZipTask task(dir.filePath("one.zip"), QDir(dir.filePath("t")));
        QSignalSpy finished(&task, &Task::finished);
        task.start();
        // Blocks without handling events. The job finishes on its pool thread, but its end stays
        // queued for this one, which holds the task in the state under test.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
        QVERIFY(task.isRunning());
        QVERIFY(task.canAbort());
        QVERIFY(task.abort());
        QVERIFY(finished.count() == 1 || finished.wait(20000));
        // The stop wins although the job had extracted its file by then.
        QCOMPARE(task.getState(), Task::State::AbortedByUser);
    }

    void encryptedArchiveRoundTrip()
    {
        QTemporaryDir dir;
        TestUtil::writeFile(dir.filePath("src/settings.cfg"), "key=value");
        // The empty argument is the prefix for names in the zip, false stores links as links, and
        // the last one is the passphrase.
        ExportToZipTask exporter(dir.filePath("backup.zip"), QDir(dir.filePath("src")), {QFileInfo(dir.filePath("src/settings.cfg"))}, {},
                                 false, "pass");
        QVERIFY(runToEnd(exporter));
        QVERIFY(exporter.wasSuccessful());

        // The two attempts extract into different folders, so nothing left by the wrong passphrase
        // can pass for a result of the right one.
        ExtractZipTask wrong(dir.filePath("backup.zip"), QDir(dir.filePath("wrong")));
        wrong.setPassphrase("nope");
        QVERIFY(runToEnd(wrong));
        QCOMPARE(wrong.getState(), Task::State::Failed);

        ExtractZipTask right(dir.filePath("backup.zip"), QDir(dir.filePath("right")));
        right.setPassphrase("pass");
        QVERIFY(runToEnd(right));
        QVERIFY2(right.wasSuccessful(), qPrintable(right.failReason()));
        QCOMPARE(TestUtil::readFile(dir.filePath("right/settings.cfg")), QByteArray("key=value"));
    }

    void exportsFiles()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath("inst");
        TestUtil::writeFile(src + "/a.txt", "alpha");
        TestUtil::writeFile(src + "/sub/b.txt", "beta");
        TestUtil::writeFile(src + "/skip.log", "skip");
        // The link text is relative, and it is this text that the zip must hold: "-> a.txt", not a
        // full path.
        QVERIFY(QFile::link("a.txt", src + "/link"));
        const QFileInfoList files = {QFileInfo(src + "/a.txt"), QFileInfo(src + "/sub/b.txt"), QFileInfo(src + "/skip.log"),
                                     QFileInfo(src + "/link")};

        // The prefix goes before the names of the listed files, taken relative to the source
        // folder: sub/b.txt becomes overrides/sub/b.txt.
        ExportToZipTask task(dir.filePath("out.zip"), QDir(src), files, "overrides/");
        task.setExcludeFiles({"skip.log"});
        // Extra files bring their data along and are stored under exactly the name given. The
        // prefix is not added, so the second one spells it out to collide with the listed a.txt.
        task.addExtraFile("manifest.json", "{}");
        task.addExtraFile("overrides/a.txt", "extra");
        QSignalSpy progress(&task, &Task::progress);
        QVERIFY(task.canAbort());
        QVERIFY(runToEnd(task));
        QVERIFY2(task.wasSuccessful(), qPrintable(task.failReason()));
        // Four files are listed. The excluded skip.log counts as handled, and the two extra files
        // are not part of the number.
        QCOMPARE(progress.last().at(0).toLongLong(), 4);

        const auto contents = zipContents(dir.filePath("out.zip"));
        QCOMPARE(contents.value("manifest.json"), QByteArray("{}"));
        QCOMPARE(contents.value("overrides/sub/b.txt"), QByteArray("beta"));
        QCOMPARE(contents.value("overrides/link"), QByteArray("-> a.txt"));
        QVERIFY(!contents.contains("overrides/skip.log"));
        // The extra file and the listed one of the same name are both stored.
        int sameName = 0;
        // Walks the zip again, because the map from zipContents holds a name once and would hide
        // the duplicate.
        ZVTZip::ArchiveReader reader(dir.filePath("out.zip"));
        reader.parse([&sameName](ZVTZip::ArchiveReader::File* file) {
            sameName += file->filename() == "overrides/a.txt";
            return true;
        });
        QCOMPARE(sameName, 2);

        // With links followed, the entry keeps the link's name but holds the data of a.txt.
        ExportToZipTask following(dir.filePath("follow.zip"), QDir(src), {QFileInfo(src + "/link")}, {}, true);
        QVERIFY(runToEnd(following));
        QVERIFY(following.wasSuccessful());
        QCOMPARE(zipContents(dir.filePath("follow.zip")).value("link"), QByteArray("alpha"));
    }

    // A linked folder leading out of the instance ("saves" to the home folder) never brings its
    // files into the zip: without following it is stored as the link, with following it and a
    // link to an outside file are left out.
    void exportsNeverCarryFilesFromOutside_data()
    {
        QTest::addColumn<bool>("follow");
        QTest::newRow("links stored") << false;
        QTest::newRow("links followed") << true;
    }

    void exportsNeverCarryFilesFromOutside()
    {
        QFETCH(bool, follow);
        QTemporaryDir dir;
        const QString src = dir.filePath("inst");
        TestUtil::writeFile(src + "/a.txt", "alpha");
        TestUtil::writeFile(dir.filePath("home/secret.txt"), "secret");
        QVERIFY(QFile::link(dir.filePath("home"), src + "/saves"));
        QVERIFY(QFile::link(dir.filePath("home/secret.txt"), src + "/note.txt"));
        QFileInfoList files;
        // Without link roots the walk lists the two outward links as themselves, and it is left to
        // the export what becomes of them.
        QVERIFY(ZVTZip::collectFileListRecursively(src, {}, files));

        ExportToZipTask task(dir.filePath("out.zip"), QDir(src), files, {}, follow);
        QVERIFY(runToEnd(task));
        QVERIFY2(task.wasSuccessful(), qPrintable(task.failReason()));
        const auto contents = zipContents(dir.filePath("out.zip"));
        QCOMPARE(contents.value("a.txt"), QByteArray("alpha"));
        // The stored link text of note.txt contains the word "secret" as part of its path, so text
        // behind an arrow is let through. The same word in file data would mean that the outside
        // file was read.
        for (const QByteArray& data : contents)
            QVERIFY(!data.contains("secret") || data.startsWith("-> "));
        QVERIFY(!contents.contains("saves/secret.txt"));
        if (follow) {
            QCOMPARE(contents.keys(), QStringList({"a.txt"}));
        } else {
            // The text is a path as the file system stores it, so the expected value goes through
            // encodeName as well.
            QCOMPARE(contents.value("saves"), QFile::encodeName("-> " + dir.filePath("home")));
            QCOMPARE(contents.value("note.txt"), QFile::encodeName("-> " + dir.filePath("home/secret.txt")));
        }
    }

    // A linked copy of an instance is links into its source: followed into the instances folder,
    // they bring the source's files in under the copy's names; links elsewhere are left out, and
    // the export says which.
    void linkedCopyExportsWhatItsLinksLeadTo()
    {
        QTemporaryDir dir;
        const QString instances = dir.filePath("instances");
        const QString src = instances + "/src";
        const QString copy = instances + "/copy";
        TestUtil::writeFile(src + "/.minecraft/mods/a.jar", "jar");
        TestUtil::writeFile(src + "/.minecraft/saves/w/level.dat", "level");
        TestUtil::writeFile(src + "/.minecraft/options.txt", "options");
        TestUtil::writeFile(src + "/mmc-pack.json", "pack");
        TestUtil::writeFile(copy + "/instance.cfg", "cfg");
        TestUtil::writeFile(dir.filePath("home/secret.txt"), "secret");
        // One link to a whole folder with an absolute path and one to a single file with a
        // relative path. Both lead into the source instance, below the instances folder, and so
        // must be followed.
        QVERIFY(QFile::link(src + "/.minecraft", copy + "/.minecraft"));
        QVERIFY(QFile::link("../src/mmc-pack.json", copy + "/mmc-pack.json"));
        // These two lead to the home folder, outside the instances folder, once to a file and once
        // to a folder.
        QVERIFY(QFile::link(dir.filePath("home/secret.txt"), copy + "/note.txt"));
        QVERIFY(QFile::link(dir.filePath("home"), copy + "/away"));
        QVERIFY(QFile::link(copy + "/gone.txt", copy + "/dangling.txt"));

        QFileInfoList files;
        // The instances folder is named as a link root here and again on the task below. The walk
        // needs it to go through the linked .minecraft and list the files in it, the task to
        // accept those files when it stores them.
        QVERIFY(ZVTZip::collectFileListRecursively(copy, {}, files, {}, {instances}));
        // The walk lists no dangling link; a caller's own list may.
        files.append(QFileInfo(copy + "/dangling.txt"));
        ExportToZipTask task(dir.filePath("out.zip"), QDir(copy), files, {}, true);
        task.setLinkRoots({instances});
        QVERIFY(runToEnd(task));
        QVERIFY2(task.wasSuccessful(), qPrintable(task.failReason()));
        const auto contents = zipContents(dir.filePath("out.zip"));
        // The map returns its keys sorted, so the order of the export does not matter. The round
        // brackets keep the macro from splitting the braced list at its commas.
        QCOMPARE(contents.keys(), (QStringList{".minecraft/mods/a.jar", ".minecraft/options.txt", ".minecraft/saves/w/level.dat",
                                               "instance.cfg", "mmc-pack.json"}));
        QCOMPARE(contents.value(".minecraft/saves/w/level.dat"), QByteArray("level"));
        QCOMPARE(contents.value("mmc-pack.json"), QByteArray("pack"));
        QStringList warnings = task.warnings();
        // Sorted, so the test does not depend on the order in which the links are met.
        warnings.sort();
        QCOMPARE(warnings, (QStringList{"away was left out: it is a link to " + dir.filePath("home") + ", which is not part of the export.",
                                        "dangling.txt was left out: it is a link to a file that does not exist.",
                                        "note.txt was left out: it is a link to " + dir.filePath("home/secret.txt") +
                                            ", which is not part of the export."}));
    }

    // Without link roots only the exported folder counts; what is left out is still named.
    void leftOutLinksAreNamed()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath("inst");
        TestUtil::writeFile(src + "/a.txt", "alpha");
        TestUtil::writeFile(dir.filePath("other/mods/m.jar"), "jar");
        QVERIFY(QFile::link(dir.filePath("other/mods"), src + "/mods"));
        // This link stays inside the exported folder. It is followed and stored as b.txt without a
        // warning, while mods leads outside and is dropped.
        QVERIFY(QFile::link("a.txt", src + "/b.txt"));
        QFileInfoList files;
        QVERIFY(ZVTZip::collectFileListRecursively(src, {}, files));
        ExportToZipTask task(dir.filePath("out.zip"), QDir(src), files, {}, true);
        QVERIFY(runToEnd(task));
        QVERIFY2(task.wasSuccessful(), qPrintable(task.failReason()));
        QCOMPARE(zipContents(dir.filePath("out.zip")).keys(), (QStringList{"a.txt", "b.txt"}));
        QCOMPARE(task.warnings(),
                 QStringList{"mods was left out: it is a link to " + dir.filePath("other/mods") + ", which is not part of the export."});
    }

    void exportFailuresLeaveNoFile()
    {
        QTemporaryDir dir;
        ExportToZipTask noFolder(dir.filePath("x.zip"), QDir(dir.filePath("nowhere")), {});
        QVERIFY(runToEnd(noFolder));
        QCOMPARE(noFolder.failReason(), QStringLiteral("Folder doesn't exist"));

        TestUtil::writeFile(dir.filePath("src/a.txt"), "a");
        // a.txt can be read and comes first, so the failure comes with the export already under
        // way. The missing file is named relative to the source folder.
        ExportToZipTask vanished(dir.filePath("y.zip"), QDir(dir.filePath("src")),
                                 {QFileInfo(dir.filePath("src/a.txt")), QFileInfo(dir.filePath("src/gone.txt"))});
        QVERIFY(runToEnd(vanished));
        QCOMPARE(vanished.failReason(), QStringLiteral("Could not read and compress gone.txt"));
        QVERIFY(!QFileInfo::exists(dir.filePath("y.zip")));

        // A path the export cannot create is left alone.
        TestUtil::writeFile(dir.filePath("keep/file"), "mine");
        // keep/file is a regular file, so it cannot serve as the folder for z.zip. The earlier
        // content must survive the attempt.
        ExportToZipTask blocked(dir.filePath("keep/file/z.zip"), QDir(dir.filePath("src")), {QFileInfo(dir.filePath("src/a.txt"))});
        QVERIFY(runToEnd(blocked));
        QCOMPARE(blocked.failReason(), QStringLiteral("Could not create file"));
        QCOMPARE(TestUtil::readFile(dir.filePath("keep/file")), QByteArray("mine"));
    }

    // The job notes each file; the task's thread shows the latest when it gets to it, so a busy
    // thread gets no flood of updates and still ends on the last file.
    void exportShowsProgressAtTheTaskThreadsPace()
    {
        QTemporaryDir dir;
        // The names run from f000.txt to f299.txt, so sorting by name and by number agree on which
        // file is last.
        QFileInfoList files = writeSourceFiles(dir, 300, 3);
        ExportToZipTask task(dir.filePath("out.zip"), QDir(dir.filePath("src")), files, {}, true);
        QSignalSpy progress(&task, &Task::progress);
        QSignalSpy status(&task, &Task::status);
        // Started here and not by runToEnd, so that this thread can be held back while the job
        // works through its files.
        task.start();
        // This thread takes no events until the job is done.
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(runToEnd(task));
        QVERIFY2(task.wasSuccessful(), qPrintable(task.failReason()));
        // 300 files were noted while this thread was blocked. One signal per file would give about
        // 300 updates; only a handful may get through.
        QVERIFY2(progress.size() < 10, qPrintable(QString::number(progress.size())));
        QCOMPARE(progress.last().at(0).toLongLong(), 300);
        QCOMPARE(progress.last().at(1).toLongLong(), 300);
        QCOMPARE(status.last().first().toString(), QStringLiteral("Compressing: f299.txt"));
        QCOMPARE(zipContents(dir.filePath("out.zip")).size(), 300);
    }

    // A listed file gone before its turn fails the export by its name, links followed or not.
    void vanishedFileFailsTheExport_data()
    {
        QTest::addColumn<bool>("follow");
        QTest::newRow("links stored") << false;
        QTest::newRow("links followed") << true;
    }
    void vanishedFileFailsTheExport()
    {
        QFETCH(bool, follow);
        QTemporaryDir dir;
        const QString src = dir.filePath("src");
        TestUtil::writeFile(src + "/a.txt", "alpha");
        TestUtil::writeFile(src + "/sub/b.txt", "beta");
        // The list is made while both files exist and b.txt is removed afterwards, so the export
        // meets a path that was valid when it was listed.
        const QFileInfoList files = {QFileInfo(src + "/a.txt"), QFileInfo(src + "/sub/b.txt")};
        QVERIFY(QFile::remove(src + "/sub/b.txt"));
        ExportToZipTask task(dir.filePath("out.zip"), QDir(src), files, {}, follow);
        QVERIFY(runToEnd(task));
        QVERIFY(!task.wasSuccessful());
        QCOMPARE(task.failReason(), QStringLiteral("Could not read and compress sub/b.txt"));
        QVERIFY(!QFileInfo::exists(dir.filePath("out.zip")));
    }

    // The zip is written beside its target and moved over it only once complete, so an export
    // that fails or is stopped keeps the file it would have replaced, and leaves nothing else.
    void anUnfinishedExportKeepsTheFileItWouldReplace_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("a file fails") << "failed";
        QTest::newRow("aborted") << "aborted";
        QTest::newRow("succeeded") << "succeeded";
    }
    void anUnfinishedExportKeepsTheFileItWouldReplace()
    {
        QFETCH(QString, ending);
        QTemporaryDir dir;
        QFileInfoList files = writeSourceFiles(dir, 2000);
        // Appended last, so the 2000 good files come before the failure and a partly written zip
        // exists by then.
        if (ending == "failed")
            files.append(QFileInfo(dir.filePath("src/gone.txt")));
        const QString target = dir.filePath("out/old.zip");
        TestUtil::writeFile(target, "the earlier export");
        ExportToZipTask task(target, QDir(dir.filePath("src")), files);
        if (ending == "aborted") {
            // Connected for the aborted row alone; the other two rows run to their own end.
            connect(&task, &Task::progress, &task, [&task](qint64 current) {
                if (current >= 10)
                    task.abort();
            });
        }
        QVERIFY(runToEnd(task));
        // Hidden files are listed as well, so a temporary file beside the target would be noticed
        // under a dot name too. This holds for all three endings.
        QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"old.zip"});
        if (ending == "succeeded") {
            QVERIFY2(task.wasSuccessful(), qPrintable(task.failReason()));
            QCOMPARE(zipContents(target).size(), 2000);
        } else {
            QCOMPARE(task.getState(), ending == "aborted" ? Task::State::AbortedByUser : Task::State::Failed);
            // The old content has to be unchanged; the name still being there would not prove it.
            QCOMPARE(TestUtil::readFile(target), QByteArray("the earlier export"));
        }
    }

    // Here no earlier zip exists at the target, so after the abort there must be no file at all.
    void exportCanBeAborted()
    {
        QTemporaryDir dir;
        QFileInfoList files = writeSourceFiles(dir, 3000);
        ExportToZipTask task(dir.filePath("out.zip"), QDir(dir.filePath("src")), files);
        connect(&task, &Task::progress, &task, [&task](qint64 current) {
            if (current >= 10)
                task.abort();
        });
        QVERIFY(runToEnd(task));
        QCOMPARE(task.getState(), Task::State::AbortedByUser);
        QVERIFY(!QFileInfo::exists(dir.filePath("out.zip")));
    }
};

// Supplies a main() with a core application and no GUI, which is enough for the queued signals and
// timers the tests wait on. The moc file is included below because the Q_OBJECT class is defined
// in this source file.
QTEST_GUILESS_MAIN(ArchiveTasksTest)
#include "tst_ArchiveTasks.moc"
