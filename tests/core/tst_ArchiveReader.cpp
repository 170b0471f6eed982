/*
 * Exercises ArchiveReader against archives built on the spot: most come from the TestArchive
 * helpers, others from bsdtar, from libarchive directly or from plain junk bytes. A typical test
 * writes an archive into a temporary directory, opens a reader on its path, walks it with a
 * callback through parse or jumps to a name with goToFile, and compares what comes out. The
 * extraction tests also pass a disk writer to writeFile and then inspect the file system.
 * Functions ending in _data supply the rows for the test of the same name, which Qt Test runs once
 * per row.
 */
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

#include "TestArchive.h"
#include "TestUtil.h"
#include "archive/ArchiveReader.h"
#include "archive/ArchiveWriter.h"

using ZVTZip::ArchiveReader;
using namespace TestArchive;

// Tests share m_dir, so the archive names in it are kept distinct between tests. Those that
// extract files use a QTemporaryDir of their own, where a stray file beside the root can be
// noticed.
class ArchiveReaderTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The order matters, because the tests compare by index. The folder d/ has an entry of its own
    // while d/e/ exists only as part of a file's path, and 70000 bytes is more than 64 KiB, so
    // b.bin does not fit in one buffer of that size.
    static QList<Entry> sample()
    {
        return {folder("d/"), file("d/a.txt", "alpha"), file("b.bin", QByteArray(70000, 'b')), file("d/e/c.txt", "gamma")};
    }

    // Every entry's name with its data as readAll gives it.
    // Incompressible data, so that a cut lands inside the entries.
    static QByteArray noise(int size)
    {
        QByteArray data(size, Qt::Uninitialized);
        // The fixed seed gives the same bytes on every run, so a cut at a given percentage stays
        // reproducible.
        quint32 state = 12345;
        for (char& c : data) {
            // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. From 12345 the
            // first state is 3554416254, and its top byte, 211, becomes the first output. The top
            // byte is used because the low bits of such a generator repeat after short periods and
            // would compress.
            state = state * 1103515245u + 12345u;
            c = char(state >> 24);
        }
        return data;
    }

    // The outcome goes out through walked because QVERIFY returns without a value and so cannot be
    // used in a function that returns a list. A failed readAll ends the walk, with the failing
    // entry still appended as the last element.
    static QList<QPair<QString, QByteArray>> readEverything(ArchiveReader& reader, bool* walked)
    {
        QList<QPair<QString, QByteArray>> seen;
        *walked = reader.parse([&seen](ArchiveReader::File* file) {
            bool ok = false;
            seen.append({file->filename(), file->readAll(&ok)});
            return ok;
        });
        return seen;
    }

private Q_SLOTS:
    // When this check fails, Qt Test runs none of the test functions, so they can rely on m_dir
    // being usable.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void walksEveryFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("zip") << "zip"
                             << "a.zip";
        // Same zip format under another extension: the format column picks what is written, the
        // file name only where it goes.
        QTest::newRow("jar") << "zip"
                             << "a.jar";
        QTest::newRow("tar.gz") << "tar.gz"
                                << "a.tar.gz";
        QTest::newRow("tar.xz") << "tar.xz"
                                << "a.tar.xz";
        QTest::newRow("tar") << "tar"
                             << "a.tar";
    }

    void walksEveryFormat()
    {
        QFETCH(QString, format);
        QFETCH(QString, fileName);
        QVERIFY(write(path(fileName), format, sample()));

        ArchiveReader reader(path(fileName));
        bool walked = false;
        const auto seen = readEverything(reader, &walked);
        QVERIFY(walked);
        // A failing QCOMPARE leaves the function, so this size check also protects the indexing
        // below.
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen[0].first, QStringLiteral("d/"));
        QCOMPARE(seen[1], qMakePair(QStringLiteral("d/a.txt"), QByteArray("alpha")));
        QCOMPARE(seen[2], qMakePair(QStringLiteral("b.bin"), QByteArray(70000, 'b')));
        QCOMPARE(seen[3], qMakePair(QStringLiteral("d/e/c.txt"), QByteArray("gamma")));

        // The same reader is used again after a full walk, so collectFiles has to start over from
        // the first entry. With true the folder d/ is left out and three names remain.
        QVERIFY(reader.collectFiles(true));
        QCOMPARE(reader.collectedNames(), QStringList({"d/a.txt", "b.bin", "d/e/c.txt"}));
        QVERIFY(reader.collectFiles(false));
        // Three names from the first call plus four from the second, which includes d/, make 7.
        QCOMPARE(reader.collectedNames().size(), 7);  // appended, never cleared
    }

    void readsArchivesMadeByBsdtar()
    {
        const QString source = path("tool");
        QVERIFY(QDir().mkpath(source + "/sub"));
        QFile f(source + "/sub/x.txt");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("from bsdtar");
        // Closing flushes QFile's buffer; without it bsdtar could pack a file that is still empty.
        f.close();
        QVERIFY(bsdtar(source, {"--format", "zip", "-cf", path("tool.zip"), "sub"}));
        QVERIFY(bsdtar(source, {"-cJf", path("tool.tar.xz"), "sub"}));

        // Covers both a seekable container and a compressed stream from an independent writer, so
        // reader and ArchiveWriter cannot merely agree on a shared mistake.
        for (const QString& name : {QStringLiteral("tool.zip"), QStringLiteral("tool.tar.xz")}) {
            ArchiveReader reader(path(name));
            auto file = reader.goToFile("sub/x.txt");
            QVERIFY2(file, qPrintable(name));
            QCOMPARE(file->readAll(), QByteArray("from bsdtar"));
        }
    }

    void emptyArchive()
    {
        QVERIFY(write(path("empty.zip"), "zip", {}));
        // A zip without entries consists only of the end of central directory record, which takes
        // 22 bytes when it has no comment.
        QCOMPARE(QFileInfo(path("empty.zip")).size(), 22);
        ArchiveReader reader(path("empty.zip"));
        int calls = 0;
        // The callback would return true if it were ever called, so only the count can reveal a
        // call.
        QVERIFY(reader.parse([&calls](ArchiveReader::File*) { return ++calls > 0; }));
        QCOMPARE(calls, 0);
        QVERIFY(reader.collectFiles(true));
        QVERIFY(reader.collectedNames().isEmpty());
    }

    void missingOrUnknownArchive()
    {
        QFile junk(path("junk.zip"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(5000, '\x01'));
        junk.close();
        // none.zip is never created, so one name fails at opening and the other at recognising the
        // format. The parse callback accepts everything, which means a false result can only come
        // from the reader itself.
        for (const QString& name : {QStringLiteral("none.zip"), QStringLiteral("junk.zip")}) {
            ArchiveReader reader(path(name));
            QVERIFY(!reader.parse([](ArchiveReader::File*) { return true; }));
            QVERIFY(!reader.collectFiles(true));
            QVERIFY(!reader.goToFile("a"));
        }
    }

    // The end of the archive is the only good end of a walk.
    void truncatedOrDamagedArchiveFails_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("cut");  // percent kept, or -1: damage the second header instead
        QTest::newRow("tar.gz cut") << "tar.gz" << 50;
        QTest::newRow("tar.xz cut") << "tar.xz" << 50;
        QTest::newRow("zip cut") << "zip" << 50;
        QTest::newRow("tar cut") << "tar" << 50;
        QTest::newRow("tar second header damaged") << "tar" << -1;
    }

    void truncatedOrDamagedArchiveFails()
    {
        QFETCH(QString, format);
        QFETCH(int, cut);
        // Three equal parts of 300000 bytes. The 32 KiB window of gzip cannot reach back to the
        // previous copy, so half of the archive ends inside the second entry; xz may use a larger
        // dictionary and shrink the repeats, which moves the cut forward into the first. The check
        // on names therefore accepts a range.
        const QByteArray part = noise(300000);
        QByteArray data = bytes(format, {file("first.txt", part), file("second.txt", part), file("third.txt", part)});
        QVERIFY(!data.isEmpty());
        if (cut >= 0) {
            data.truncate(data.size() * cut / 100);
        } else {
            // The second header starts after the first's pax header, its header and its data.
            const qsizetype second = data.indexOf("second.txt", 2048);
            // Without a match, second would be -1 and the write below would land at byte 147, in
            // the first header, quietly testing something else.
            QVERIFY(second > 0);
            // The checksum covers the whole 512-byte header and is stored as octal digits, so a
            // changed byte makes the header fail verification.
            data[second + 148] = 'x';  // checksum field
        }
        const QString name = path("broken." + format);
        QFile out(name);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(data);
        out.close();

        ArchiveReader reader(name);
        QStringList names;
        QVERIFY(!reader.parse([&names](ArchiveReader::File* file) {
            names.append(file->filename());
            return file->skip();
        }));
        QVERIFY(names.size() >= 1 && names.size() < 3);  // what came before the damage was handed out
        QVERIFY(!reader.collectFiles(false));
    }

    void readAllReportsAnEntryCutShort()
    {
        // With a single incompressible entry, the first half still holds its header. goToFile
        // therefore succeeds, and the damage shows only once the data is read.
        QByteArray data = bytes("tar.gz", {file("big.bin", noise(200000))});
        data.truncate(data.size() / 2);
        QFile out(path("short.tar.gz"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(data);
        out.close();

        ArchiveReader reader(path("short.tar.gz"));
        auto file = reader.goToFile("big.bin");
        QVERIFY(file);
        // Starts as true so that the check below proves readAll cleared it. The partial data is
        // dropped too: the caller gets an empty array, not the half that was readable.
        bool ok = true;
        QVERIFY(file->readAll(&ok).isEmpty());
        QVERIFY(!ok);
    }

    // The bound counts what really inflates: the tiny size an entry declares does not let it past.
    void readAllStopsAtItsBound_data()
    {
        QTest::addColumn<quint32>("declared");
        QTest::newRow("declared small") << 100u;
        // The cast is required, since Qt Test demands that a row's value has exactly the column's
        // type.
        QTest::newRow("declared large") << quint32(ArchiveReader::kMaxReadSize + 1);
    }

    void readAllStopsAtItsBound()
    {
        QFETCH(quint32, declared);
        // Both rows carry the same data, 1 MiB over the bound, and differ only in the declared
        // size. Both must fail with an error naming the entry and the limit.
        TestUtil::writeFile(path("bomb.zip"),
                            rawZip("fabric.mod.json", QByteArray(ArchiveReader::kMaxReadSize + 1024 * 1024, ' '), false, declared, true));
        ArchiveReader reader(path("bomb.zip"));
        auto file = reader.goToFile("fabric.mod.json");
        QVERIFY(file);
        bool ok = true;
        QString error;
        QVERIFY(file->readAll(&ok, &error).isEmpty());
        QVERIFY(!ok);
        QVERIFY2(error.contains("fabric.mod.json") && error.contains("64 MiB"), qPrintable(error));
    }

    void stopFlagEndsTheWalk()
    {
        QVERIFY(write(path("stop.zip"), "zip", sample()));
        ArchiveReader reader(path("stop.zip"));
        QStringList names;
        // This callback form has two separate outcomes: setting stop ends the walk early and parse
        // still succeeds, while returning false, as in the last check of this test, makes parse
        // fail.
        QVERIFY(reader.parse([&names](ArchiveReader::File* file, bool& stop) {
            names.append(file->filename());
            stop = names.size() == 2;
            return true;
        }));
        QCOMPARE(names, QStringList({"d/", "d/a.txt"}));

        QVERIFY(!reader.parse([](ArchiveReader::File*) { return false; }));
    }

    void goToFile()
    {
        QVERIFY(write(path("goto.zip"), "zip", sample()));
        ArchiveReader reader(path("goto.zip"));
        auto file = reader.goToFile("d/e/c.txt");
        QVERIFY(file);
        QCOMPARE(file->filename(), QStringLiteral("d/e/c.txt"));
        QCOMPARE(file->readAll(), QByteArray("gamma"));
        // Lookup by goToFile is case-sensitive, unlike exists.
        QVERIFY(!reader.goToFile("D/E/C.TXT"));
        QVERIFY(!reader.goToFile("nothing"));
    }

    void exists_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty") << "" << true;
        // "/" and "./" both stand for the top of the archive, which exists, while ".." leads above
        // it and does not.
        QTest::newRow("slash") << "/" << true;
        QTest::newRow("dot slash") << "./" << true;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("folder, other case") << "/META-INF" << true;
        QTest::newRow("file, other case") << "META-INF/manifest.mf" << true;
        // Matching goes by whole path components: META is only the beginning of the text meta-inf,
        // so it names nothing.
        QTest::newRow("prefix is no folder") << "META" << false;
        QTest::newRow("doubled separators") << "meta-inf//MANIFEST.MF" << true;
    }

    void exists()
    {
        QFETCH(QString, query);
        QFETCH(bool, expected);
        // The only entry is a file, so meta-inf is known as a folder solely from that file's path.
        QVERIFY(write(path("exists.zip"), "zip", {file("meta-inf/MANIFEST.MF", "x")}));
        ArchiveReader reader(path("exists.zip"));
        QVERIFY(reader.collectFiles(true));
        QCOMPARE(reader.exists(query), expected);
    }

    void nonUtf8NameFallsBackToRawName()
    {
        // A ustar header holding a Latin-1 name, which is not UTF-8.
        archive* a = archive_write_new();
        // ustar keeps the name as raw bytes in the header, with no pax record that would carry a
        // UTF-8 version.
        archive_write_set_format_ustar(a);
        QVERIFY(archive_write_open_filename(a, QFile::encodeName(path("latin1.tar")).constData()) == ARCHIVE_OK);
        archive_entry* entry = archive_entry_new();
        // The byte E9 opens a three-byte sequence in UTF-8, and the dot after it cannot continue
        // one, so decoding must fail.
        archive_entry_copy_pathname(entry, "caf\xe9.txt");
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_size(entry, 0);
        QCOMPARE(archive_write_header(a, entry), ARCHIVE_OK);
        archive_entry_free(entry);
        archive_write_close(a);
        archive_write_free(a);

        ArchiveReader reader(path("latin1.tar"));
        QStringList names;
        QVERIFY(reader.parse([&names](ArchiveReader::File* file) {
            names.append(file->filename());
            return true;
        }));
        // The expected name goes through the local 8-bit decoding too, so the comparison follows
        // whatever locale the test runs in.
        QCOMPARE(names, QStringList(QString::fromLocal8Bit("caf\xe9.txt")));
    }

    // writeFile with a root: nothing lands outside it, links included.
    void writeFileKeepsInsideRoot_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("written");
        QTest::newRow("plain") << "file"
                               << "a/b.txt"
                               << "" << true;
        QTest::newRow("climbs out") << "file"
                                    << "../b.txt"
                                    << "" << false;
        QTest::newRow("absolute") << "file"
                                  << "/etc/b"
                                  << "" << false;
        // A symbolic link resolves from its own folder: from x/a, "../../etc" ends up beside x,
        // outside the root, whereas "../c" in a later row gives x/c and is allowed.
        QTest::newRow("link out") << "symlink"
                                  << "a/l"
                                  << "../../etc" << false;
        QTest::newRow("link to root itself") << "symlink"
                                             << "a/l"
                                             << ".." << false;
        QTest::newRow("absolute link out") << "symlink"
                                           << "a/l"
                                           << "/etc/passwd" << false;
        QTest::newRow("link inside") << "symlink"
                                     << "a/l"
                                     << "../c" << true;
        QTest::newRow("top-level link inside") << "symlink"
                                               << "l"
                                               << "c" << true;
        // A hard link's target counts from the root and not from the link's folder, so
        // "../outside.txt" means a sibling of x.
        QTest::newRow("hard link out") << "hardlink"
                                       << "h"
                                       << "../outside.txt" << false;
        QTest::newRow("absolute hard link out") << "hardlink"
                                                << "h"
                                                << "/etc/passwd" << false;
    }

    void writeFileKeepsInsideRoot()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, link);
        QFETCH(bool, written);

        QTemporaryDir scratch;
        // The root is one level below the scratch directory, so "../b.txt" would land at
        // scratch/b.txt, where the final checks can look for it.
        const QString root = scratch.filePath("x");
        QVERIFY(QDir().mkpath(root + "/a"));
        const Entry entry = kind == "file" ? file(name, "data") : kind == "symlink" ? symbolicLink(name, link) : hardLink(name, link);
        QVERIFY(write(scratch.filePath("w.tar"), "tar", {entry}));

        auto disk = ZVTZip::ArchiveWriter::createDiskWriter();
        ArchiveReader reader(scratch.filePath("w.tar"));
        // Starts as the opposite of the expected value, so the comparison fails if the callback
        // never runs.
        bool result = !written;
        QVERIFY(reader.parse([&](ArchiveReader::File* file) {
            const QString target = QDir::isAbsolutePath(name) ? name : root + "/" + name;
            result = file->writeFile(disk.get(), target, QDir(root), false);
            // Returns true even when writing was refused, which keeps the success of the walk
            // apart from the outcome in result.
            return true;
        }));
        QCOMPARE(result, written);
        // QFileInfo::exists follows links, and the allowed links point to a file c that is not
        // there, so isSymLink has to be asked as well.
        if (written)
            QVERIFY(QFileInfo(root + "/" + name).isSymLink() || QFileInfo::exists(root + "/" + name));
        QVERIFY(!QFileInfo::exists(scratch.filePath("b.txt")));
        QVERIFY(!QFileInfo::exists(scratch.filePath("outside.txt")));
    }

    void writeFileHardLinkResolvesBelowRoot()
    {
        QTemporaryDir scratch;
        const QString root = scratch.filePath("x");
        QVERIFY(QDir().mkpath(root + "/a"));
        // The file comes before its hard link, because the link can only be made once its target
        // is on disk.
        QVERIFY(write(scratch.filePath("h.tar"), "tar", {file("a/f.txt", "linked"), hardLink("h", "a/f.txt")}));

        // The working directory holds a file of the same name: the link must not reach it.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir().mkpath(scratch.filePath("cwd/a")));
        QFile decoy(scratch.filePath("cwd/a/f.txt"));
        QVERIFY(decoy.open(QIODevice::WriteOnly));
        decoy.write("secret");
        decoy.close();
        QDir::setCurrent(scratch.filePath("cwd"));

        auto disk = ZVTZip::ArchiveWriter::createDiskWriter();
        ArchiveReader reader(scratch.filePath("h.tar"));
        const bool ok = reader.parse(
            [&](ArchiveReader::File* file) { return file->writeFile(disk.get(), root + "/" + file->filename(), QDir(root), false); });
        // Restored before any check on the result: a failing QVERIFY would return at once and
        // leave later tests in a directory that is deleted along with scratch.
        QDir::setCurrent(previous);
        QVERIFY(ok);
        QFile linked(root + "/h");
        QVERIFY(linked.open(QIODevice::ReadOnly));
        QCOMPARE(linked.readAll(), QByteArray("linked"));
        struct stat a, b;
        QCOMPARE(::stat(QFile::encodeName(root + "/h").constData(), &a), 0);
        QCOMPARE(::stat(QFile::encodeName(root + "/a/f.txt").constData(), &b), 0);
        // Equal content could also come from a copy; the same inode number shows that h and
        // a/f.txt are one file.
        QCOMPARE(a.st_ino, b.st_ino);
    }

    void writeFileToDiskNeedsRoot()
    {
        QTemporaryDir scratch;
        QVERIFY(write(scratch.filePath("r.zip"), "zip", {file("a.txt", "x")}));
        auto disk = ZVTZip::ArchiveWriter::createDiskWriter();
        ArchiveReader reader(scratch.filePath("r.zip"));
        bool result = true;
        QVERIFY(reader.parse([&](ArchiveReader::File* file) {
            // The target lies in a writable directory and the entry is harmless, so the missing
            // root is the reason left for refusing.
            result = file->writeFile(disk.get(), scratch.filePath("a.txt"), std::nullopt, false);
            return true;
        }));
        QVERIFY(!result);
        QVERIFY(!QFileInfo::exists(scratch.filePath("a.txt")));
    }

    // A zip read from a pipe cannot be seeked, so its entries come without sizes (they follow the
    // data): the data must still be copied in full.
    void entryWithoutDeclaredSizeIsCopied()
    {
        QTemporaryDir scratch;
        const QByteArray payload = QByteArray("payload-").repeated(5000);
        const QByteArray zip = bytes("zip", {file("s.txt", payload)}, true);
        QVERIFY(!zip.isEmpty());
        const QString fifo = scratch.filePath("pipe.zip");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Opening a FIFO blocks until the other end is opened too, so writer and reader need
        // separate threads.
        std::thread feeder([&] {
            QFile pipe(fifo);
            if (pipe.open(QIODevice::WriteOnly))
                pipe.write(zip);
        });

        const QString root = scratch.filePath("out");
        QVERIFY(QDir().mkpath(root));
        auto disk = ZVTZip::ArchiveWriter::createDiskWriter();
        ArchiveReader reader(fifo);
        bool sizeKnown = true;
        const bool ok = reader.parse([&](ArchiveReader::File* file) {
            // Asked before writeFile consumes the data, when the reader has seen only what
            // precedes it.
            sizeKnown = archive_entry_size_is_set(file->entry());
            return file->writeFile(disk.get(), root + "/s.txt", QDir(root), false);
        });
        // Joined before the results are checked, since a failing QVERIFY returns and destroying a
        // thread that is still joinable terminates the process.
        feeder.join();
        QVERIFY(ok);
        QVERIFY(!sizeKnown);
        QFile out(root + "/s.txt");
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), payload);
    }

    void targetNameRenamesTheEntry()
    {
        QTemporaryDir scratch;
        QVERIFY(write(scratch.filePath("t.zip"), "zip", {file("inner/name.txt", "content")}));
        auto disk = ZVTZip::ArchiveWriter::createDiskWriter();
        ArchiveReader reader(scratch.filePath("t.zip"));
        QVERIFY(reader.parse([&](ArchiveReader::File* file) {
            // The path given here decides where the data goes; the entry's own name,
            // inner/name.txt, plays no part in it.
            return file->writeFile(disk.get(), scratch.filePath("renamed.txt"), QDir(scratch.path()), false);
        }));
        QFile out(scratch.filePath("renamed.txt"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), QByteArray("content"));
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The moc include after it is
// necessary because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(ArchiveReaderTest)
#include "tst_ArchiveReader.moc"
