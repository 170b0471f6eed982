/*
 * Writes zips through ArchiveWriter and the ZVTZip helpers into one temporary folder, then reads
 * them back to check names, data, types and links. initTestCase fills src/ once, and later tests
 * archive or list those files, so they must not change them. Tests add further files beside src/
 * under names of their own. readBack turns an archive into a list of Seen values in entry order,
 * which the checks then index. Failure tests announce the expected critical message before the
 * call that logs it, since Qt Test fails a test whose announced message does not come.
 */
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "TestArchive.h"
#include "TestUtil.h"
#include "archive/ArchiveReader.h"
#include "archive/ArchiveWriter.h"
#include "archive/ZVTZip.h"

using ZVTZip::ArchiveReader;
using ZVTZip::ArchiveWriter;

namespace {

// One archive entry as the reader reports it. The defaults for type and size cannot pass for a
// real entry: 0 is no libarchive file type, and -1 differs from the 0 of an empty file or a link.
struct Seen {
    QString name;
    QByteArray data;
    int type = 0;
    qint64 size = -1;
    QString link;
};

// Reads the whole archive and returns its entries in stored order. allRead becomes the AND of the
// per-entry read results, so one failed entry makes it false. It stays true for an archive that
// yields no entries, so a caller that needs entries has to check the list as well.
QList<Seen> readBack(const QString& path, const QString& passphrase = {}, bool* allRead = nullptr)
{
    ArchiveReader reader(path);
    reader.setPassphrase(passphrase);
    QList<Seen> seen;
    bool every = true;
    reader.parse([&](ArchiveReader::File* file) {
        bool ok = false;
        // Braced initialisation runs left to right, so readAll has set ok before the test of it
        // below. The order of values must match the fields of Seen.
        Seen s{file->filename(), file->readAll(&ok), int(archive_entry_filetype(file->entry())), archive_entry_size(file->entry()),
               QString::fromUtf8(archive_entry_symlink_utf8(file->entry()))};
        // Once false, this stays false, so a later good entry cannot hide an earlier failure.
        every = every && ok;
        seen.append(s);
        // Returning true keeps parse going to the next entry; the tests that expect several
        // entries depend on it.
        return true;
    });
    if (allRead)
        *allRead = every;
    return seen;
}

}  // namespace

class ArchiveWriterTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // Qt Test runs this once before the first test. If a check fails here, the remaining tests are
    // not run, so they can rely on src/ being there.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestUtil::writeFile(path("src/a.txt"), "alpha");
        TestUtil::writeFile(path("src/sub/b.txt"), QByteArray(20000, 'b'));
        TestUtil::writeFile(path("src/.hidden"), "h");
        // The link stores the relative text a.txt, which the system resolves from src/, the folder
        // that holds the link. The next link has a target that is never created.
        QVERIFY(QFile::link("a.txt", path("src/link")));
        QVERIFY(QFile::link("missing.txt", path("src/dangling")));
    }

    // With an empty file name open must fail and log, while close on the writer that was never
    // opened still reports success.
    void openWithoutFileNameFails()
    {
        QTest::ignoreMessage(QtCriticalMsg, "Archive m_filename not set.");
        ArchiveWriter writer({});
        QVERIFY(!writer.open());
        QVERIFY(writer.close());
    }

    // Makes six addFile calls, of which four succeed. The two refused ones must neither spoil the
    // archive nor leave an entry, hence the size of 4 below.
    void addsFilesAndLinks()
    {
        ArchiveWriter writer(path("files.zip"));
        QVERIFY(writer.open());
        QVERIFY(writer.addFile(path("src/a.txt"), "a.txt"));
        QVERIFY(writer.addFile(path("src/sub/b.txt"), "deep/b.txt"));
        QVERIFY(writer.addFile(path("src/link"), "link"));
        // The escaped bytes are UTF-8 for one two-byte and one three-byte character. The same
        // source goes in a second time under another name, so an entry's name comes from the
        // second argument and not from the source path.
        QVERIFY(writer.addFile(path("src/a.txt"), QString::fromUtf8("caf\xc3\xa9/\xe2\x82\xac.txt")));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Unsupported file type:"));
        // A folder passed to addFile is refused, not walked. Callers list its files first, as
        // collectFileListRecursively does.
        QVERIFY(!writer.addFile(path("src/sub"), "sub"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("File does not exist:"));
        // A link whose target is gone counts as a missing file, although the link itself exists.
        QVERIFY(!writer.addFile(path("src/dangling"), "dangling"));
        QVERIFY(writer.close());
        QVERIFY(writer.close());  // a second close does nothing

        const QList<Seen> seen = readBack(path("files.zip"));
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen[0].name, QStringLiteral("a.txt"));
        QCOMPARE(seen[0].data, QByteArray("alpha"));
        QCOMPARE(seen[1].data, QByteArray(20000, 'b'));
        QCOMPARE(seen[2].type, int(AE_IFLNK));
        // The link is stored as a link: size 0 and no data, not the five bytes of the a.txt it
        // points to.
        QCOMPARE(seen[2].size, 0);
        QCOMPARE(seen[2].link, QStringLiteral("a.txt"));
        QVERIFY(seen[2].data.isEmpty());
        QCOMPARE(seen[3].name, QString::fromUtf8("caf\xc3\xa9/\xe2\x82\xac.txt"));

        // Other tools read the names as UTF-8 too.
        QProcess bsdtar;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // bsdtar prints names according to its locale. Under a locale without UTF-8 the accented
        // name could come out escaped and the comparison would fail for the wrong reason.
        env.insert("LC_ALL", "C.UTF-8");
        bsdtar.setProcessEnvironment(env);
        bsdtar.start("bsdtar", {"-tf", path("files.zip")});
        // This is also false when bsdtar cannot be started, so the test needs the program on the
        // PATH.
        QVERIFY(bsdtar.waitForFinished());
        QVERIFY(QString::fromUtf8(bsdtar.readAllStandardOutput()).contains(QString::fromUtf8("caf\xc3\xa9/\xe2\x82\xac.txt")));
    }

    // A file is stored whole whatever its size, in one read or in many.
    void storesEveryByte_data()
    {
        QTest::addColumn<int>("size");
        // The sizes cover an empty file, a single byte, and the values just below, at and just
        // above 65536. The last is 4 * 65536 + 37857, so it spans several blocks of that size and
        // ends in a partial one.
        for (const int size : {0, 1, 65535, 65536, 65537, 300001})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void storesEveryByte()
    {
        QFETCH(int, size);
        QByteArray data(size, Qt::Uninitialized);
        // The bytes start 0, 131, 6, and the i / 7 term stretches the repeat to 896 bytes. As
        // 65536 is not a multiple of 896, a block of that size that was repeated, dropped or
        // swapped would change the data.
        for (int i = 0; i < size; ++i)
            data[i] = char((i * 131 + i / 7) & 0xff);
        const QString source = path(QStringLiteral("sized/%1.bin").arg(size));
        TestUtil::writeFile(source, data);
        const QString zip = path(QStringLiteral("sized-%1.zip").arg(size));
        ArchiveWriter writer(zip);
        QVERIFY(writer.open());
        QVERIFY(writer.addFile(source, "data.bin"));
        QVERIFY(writer.close());
        bool allRead = false;
        const QList<Seen> seen = readBack(zip, {}, &allRead);
        // Checked before the contents, so a read error shows up as such and not as a mere
        // difference in data.
        QVERIFY(allRead);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].size, qint64(size));
        QVERIFY(seen[0].data == data);
    }

    // Every user meets these: a process out of file descriptors, and a file whose content the
    // kernel refuses to hand out (the process's own memory at address 0).
    void unreadableFileFails_data()
    {
        QTest::addColumn<bool>("descriptorsUsedUp");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message");
        // An empty source tells the test to create its own file. The end of the pattern is the
        // system's text for EMFILE, so the message has to carry the cause as well as the path.
        QTest::newRow("cannot be opened") << true << QString() << "Failed to open file:.*locked.txt.*Too many open files";
        QTest::newRow("cannot be read") << false << "/proc/self/mem"
                                        << "Read error in file:.*mem";
    }
    void unreadableFileFails()
    {
        QFETCH(bool, descriptorsUsedUp);
        QFETCH(QString, source);
        QFETCH(QString, message);
        if (source.isEmpty()) {
            source = path("locked.txt");
            TestUtil::writeFile(source, "secret");
        }
        // The writer opens its archive before the limit is lowered; otherwise open itself would
        // run out of descriptors and addFile would not be reached.
        ArchiveWriter writer(path("locked.zip"));
        QVERIFY(writer.open());
        rlimit saved{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &saved) == 0);
        // Set up before the limit changes, because a failing QVERIFY returns from the function at
        // once and the low limit would carry over into later tests.
        const auto restore = qScopeGuard([&saved] { ::setrlimit(RLIMIT_NOFILE, &saved); });
        if (descriptorsUsedUp) {
            // The lowest free descriptor becomes the limit, so the next open finds none.
            const int next = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            QVERIFY(next >= 0);
            ::close(next);
            rlimit lowered = saved;
            // If descriptors 0 to 7 are taken, next is 8, and a limit of 8 allows numbers 0 to 7.
            // Just the soft limit is lowered; the hard one stays, so an ordinary user may raise it
            // again.
            lowered.rlim_cur = static_cast<rlim_t>(next);
            QVERIFY(::setrlimit(RLIMIT_NOFILE, &lowered) == 0);
        }
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(message));
        QVERIFY(!writer.addFile(source, "locked.txt"));
    }

    // Checks encryption from both sides: the raw file must not show the content, and reading must
    // succeed with the right passphrase alone.
    void encryptsWithPassphrase()
    {
        ArchiveWriter writer(path("secret.zip"), "zip", "s3cret");
        QVERIFY(writer.open());
        QVERIFY(writer.addFile(path("src/a.txt"), "a.txt"));
        QVERIFY(writer.close());

        QFile raw(path("secret.zip"));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The search is for the content, since zip encryption leaves entry names readable.
        QVERIFY(!raw.readAll().contains("alpha"));

        bool allRead = false;
        QList<Seen> seen = readBack(path("secret.zip"), "s3cret", &allRead);
        QVERIFY(allRead);
        QCOMPARE(seen.value(0).data, QByteArray("alpha"));

        // With a wrong passphrase the failure shows in allRead and in the empty data. value(0)
        // gives a default Seen if the list is empty, so the check cannot run past its end.
        seen = readBack(path("secret.zip"), "wrong", &allRead);
        QVERIFY(!allRead);
        QVERIFY(seen.value(0).data.isEmpty());
        seen = readBack(path("secret.zip"), {}, &allRead);
        QVERIFY(!allRead);
    }

    // Merges two zips that both hold a/b.txt. The first copy wins, and the filter given for the
    // first zip drops its manifest.
    void mergeKeepsTheFirstOfEachName()
    {
        using namespace TestArchive;
        QVERIFY(write(path("one.zip"), "zip", {file("a/b.txt", "first"), file("META-INF/MANIFEST.MF", "m")}));
        QVERIFY(write(path("two.zip"), "zip", {file("a/b.txt", "second"), folder("c/"), file("c/d.txt", "d")}));

        ArchiveWriter writer(path("merged.zip"));
        QVERIFY(writer.open());
        // The set carries state from one merge to the next: the first call puts a/b.txt in it, so
        // the second call skips that name and adds c/ and c/d.txt. Folder entries are recorded as
        // well.
        QSet<QString> contained;
        QVERIFY(ZVTZip::mergeZipFiles(writer, QFileInfo(path("one.zip")), contained, ZVTZip::moddedJarFilter));
        QVERIFY(ZVTZip::mergeZipFiles(writer, QFileInfo(path("two.zip")), contained));
        QVERIFY(writer.close());

        const QList<Seen> seen = readBack(path("merged.zip"));
        QStringList names;
        for (const Seen& s : seen)
            names.append(s.name);
        QCOMPARE(names, QStringList({"a/b.txt", "c/", "c/d.txt"}));
        QCOMPARE(seen[0].data, QByteArray("first"));
        QCOMPARE(seen[2].data, QByteArray("d"));
        QCOMPARE(contained, QSet<QString>({"a/b.txt", "c/", "c/d.txt"}));
    }

    // A file that is not a zip and a path that does not exist both make the merge return false.
    void mergeOfABrokenSourceFails()
    {
        TestUtil::writeFile(path("broken.zip"), "not a zip at all");
        ArchiveWriter writer(path("merged2.zip"));
        QVERIFY(writer.open());
        QSet<QString> contained;
        QVERIFY(!ZVTZip::mergeZipFiles(writer, QFileInfo(path("broken.zip")), contained));
        QVERIFY(!ZVTZip::mergeZipFiles(writer, QFileInfo(path("absent.zip")), contained));
    }

    void moddedJarFilter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("kept");
        QTest::newRow("manifest") << "META-INF/MANIFEST.MF" << false;
        // The filter matches META-INF anywhere in the name, not just as the leading folder, and it
        // is case-sensitive, as the next row shows.
        QTest::newRow("inside a name") << "x/META-INF-data" << false;
        QTest::newRow("other case") << "meta-inf/a" << true;
        QTest::newRow("class") << "net/minecraft/Main.class" << true;
    }

    void moddedJarFilter()
    {
        QFETCH(QString, name);
        QFETCH(bool, kept);
        // The qualifier is needed because this slot has the same name and would be found first.
        QCOMPARE(ZVTZip::moddedJarFilter(name), kept);
    }

    // Sub-folder content comes before the folder's own files, so sub/b.txt precedes a.txt. The
    // callback returns true for entries to leave out, here the link.
    void collectsFilesSubFoldersFirst()
    {
        QFileInfoList files;
        QVERIFY(ZVTZip::collectFileListRecursively(path("src"), {}, files, [](const QFileInfo& f) { return f.fileName() == "link"; }));
        QStringList names;
        for (const QFileInfo& f : files)
            names.append(QDir(path("src")).relativeFilePath(f.filePath()));
        QCOMPARE(names, QStringList({"sub/b.txt", "a.txt"}));

        QFileInfoList none;
        // A starting folder that does not exist makes the call fail and leaves the list empty,
        // whether it is the root or a folder below it.
        QVERIFY(!ZVTZip::collectFileListRecursively(path("src"), path("src/nothing"), none));
        QVERIFY(!ZVTZip::collectFileListRecursively(path("nowhere"), {}, none));
        QVERIFY(none.isEmpty());
    }

    // A linked folder is listed as the link and never walked: a loop ends at once, and a link
    // out of the folder brings none of the files it leads to.
    void collectListsLinkedFoldersWithoutWalkingThem()
    {
        QVERIFY(QDir().mkpath(path("loop/inner")));
        QVERIFY(QDir().mkpath(path("home")));
        TestUtil::writeFile(path("loop/inner/f.txt"), "f");
        TestUtil::writeFile(path("home/secret.txt"), "s");
        // Seen from loop/inner, the target .. is loop itself, so following this link would never
        // end.
        QVERIFY(QFile::link("..", path("loop/inner/up")));
        QVERIFY(QFile::link(path("home"), path("loop/saves")));
        QFileInfoList files;
        QVERIFY(ZVTZip::collectFileListRecursively(path("loop"), {}, files));
        QStringList names;
        for (const QFileInfo& f : files)
            names.append(QDir(path("loop")).relativeFilePath(f.filePath()));
        // Sorted because the order of the entries is not what is being tested here.
        names.sort();
        QCOMPARE(names, QStringList({"inner/f.txt", "inner/up", "saves"}));
    }

    // A linked folder that leads into a link root is walked under the link's name; one leading
    // elsewhere, or back to a folder already walked, is listed as the link.
    void collectWalksLinkedFoldersIntoTheLinkRoots()
    {
        TestUtil::writeFile(path("instances/src/game/f.txt"), "f");
        TestUtil::writeFile(path("instances/src/game/sub/g.txt"), "g");
        TestUtil::writeFile(path("instances/copy/own.txt"), "o");
        TestUtil::writeFile(path("home/secret.txt"), "s");
        QVERIFY(QFile::link(path("instances/src/game"), path("instances/copy/game")));
        QVERIFY(QFile::link(".", path("instances/src/game/sub/here")));
        QVERIFY(QFile::link(path("home"), path("instances/copy/away")));
        QFileInfoList files;
        // The empty fourth argument means no exclusion, and the last one lists the link roots. The
        // link game leads into instances and is walked; away leads to home, outside it, and is
        // listed as a link; here points back at its own folder and is listed too.
        QVERIFY(ZVTZip::collectFileListRecursively(path("instances/copy"), {}, files, {}, {path("instances")}));
        QStringList names;
        for (const QFileInfo& f : files)
            names.append(QDir(path("instances/copy")).relativeFilePath(f.filePath()));
        names.sort();
        QCOMPARE(names, QStringList({"away", "game/f.txt", "game/sub/g.txt", "game/sub/here", "own.txt"}));
    }
};

// Supplies main with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(ArchiveWriterTest)
#include "tst_ArchiveWriter.moc"
