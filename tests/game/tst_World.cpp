/*
 * Tests World on real folders and zip files built in a temporary directory: reading level.dat,
 * renaming, installing, deleting and detecting links. Most tests write a level.dat, either the
 * real sample or one assembled from NBT tags and gzipped, build a World on its path and compare
 * its answers or the files left behind. A World reads its data on construction, so the files have
 * to be in place first. Tests that delete also hold a SandboxedRun, which switches a process-wide
 * setting for their duration.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>
#include <sstream>

#include "FileSystem.h"
#include "GZip.h"
#include "TestArchive.h"
#include "TestUtil.h"
#include "World.h"
#include "nbt/io/stream_reader.h"
#include "nbt/io/stream_writer.h"
#include "nbt/nbt_tags.h"

using namespace nbt;

namespace {

// Writes the tags to memory as an NBT document and compresses it, which is the form level.dat has
// on disk. The root name is empty in a proper file; a test passes another one to get a file that
// must be refused.
QByteArray gzipDocument(const tag_compound& root, const std::string& rootName = "")
{
    std::ostringstream out;
    io::write_tag(rootName, root, out);
    QByteArray compressed;
    GZip::zip(QByteArray::fromStdString(out.str()), compressed);
    return compressed;
}

// Takes the compound by value, so callers can move theirs in and it is not copied on its way into
// the root.
tag_compound levelWith(tag_compound data)
{
    tag_compound root;
    root.put("Data", std::move(data));
    return root;
}

// Creates the parent folders first, so tests can write to deep paths directly. A short write
// counts as failure; an empty array writes 0 of 0 bytes and succeeds, which leaves an empty file.
bool writeFile(const QString& path, const QByteArray& data)
{
    FS::ensureFilePathExists(path);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString& path)
{
    // A missing file and an empty one both give an empty array. Where that difference matters, the
    // test has to check it separately.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray realLevelDat()
{
    return readFile(TestUtil::dataPath("nbt/level.dat"));
}

// Returns the root compound without its name, or null if the file is not valid gzip.
std::unique_ptr<tag_compound> readGzipped(const QString& path)
{
    QByteArray inflated;
    if (!GZip::unzip(readFile(path), inflated))
        return nullptr;
    std::istringstream in(inflated.toStdString());
    return io::read_compound(in).second;
}

// Marks the run as sandboxed, so that deletions skip the desktop trash and stay in the temporary folder.
class SandboxedRun {
public:
    // The marker file is written before FS is pointed at it. It lies directly in the given folder,
    // so tests pass the temporary root and not the saves folder they look into.
    explicit SandboxedRun(const QString& folder) : m_marker(folder + "/flatpak-info")
    {
        writeFile(m_marker, "x");
        FS::setFlatpakMarkerForTesting(m_marker);
    }
    // Runs also when a failed QVERIFY leaves the test early, so the setting does not leak into the
    // next test. Declared after the QTemporaryDir, the object goes before the folder does.
    ~SandboxedRun() { FS::setFlatpakMarkerForTesting(QString()); }

private:
    QString m_marker;
};

}  // namespace

class WorldTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void realLevelDatFolder()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.filePath("saves/MyFolder");
        QVERIFY(writeFile(folder + "/level.dat", realLevelDat()));
        QVERIFY(writeFile(folder + "/icon.png", "png"));
        // The braces are needed: with parentheses this line would declare a function taking a
        // QFileInfo named folder.
        World world{QFileInfo(folder)};
        QVERIFY(world.isValid());
        QCOMPARE(world.folderName(), QStringLiteral("MyFolder"));
        QCOMPARE(world.levelName(), QStringLiteral("Multi 5"));
        QCOMPARE(world.gameType().mode, GameType::Survival);
        // 4294967295 is 2^32 - 1, beyond a signed 32-bit number, so a seed cut to int would come
        // out as -1.
        QCOMPARE(world.seed(), qint64(4294967295LL));
        QCOMPARE(world.lastPlayed(), QDateTime::fromMSecsSinceEpoch(1534516348794LL));
        QCOMPARE(world.iconFile(), QFileInfo(folder + "/icon.png").absoluteFilePath());
        // Construction does not add up file sizes: the value is still 0 although two files were
        // written.
        QCOMPARE(world.sizeOnDisk(), qint64(0));
        QVERIFY(world.containerOffsetPath().isEmpty());
    }

    void levelValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("gameType");
        QTest::addColumn<qint64>("seed");
        // True where level.dat has no LastPlayed and the folder's modification time is expected in
        // its place.
        QTest::addColumn<bool>("playedIsModified");

        QTest::newRow("nothing but Data") << "Folder"
                                          << "Undefined" << qint64(0) << true;
        QTest::newRow("creative") << "Folder"
                                  << "Creative" << qint64(0) << true;
        QTest::newRow("unknown mode") << "Folder"
                                      << "Unknown (7)" << qint64(0) << true;
        // The number is 1, as in the creative row, but stored as a byte. Only an int tag is taken
        // as the mode, so it stays undefined.
        QTest::newRow("mode as byte") << "Folder"
                                      << "Undefined" << qint64(0) << true;
        QTest::newRow("named, played") << "Named"
                                       << "Undefined" << qint64(0) << false;
        // Both seeds are present, 11 in WorldGenSettings and 99 in RandomSeed; the first one wins.
        QTest::newRow("gen settings seed wins") << "Folder"
                                                << "Undefined" << qint64(11) << true;
        QTest::newRow("random seed") << "Folder"
                                     << "Undefined" << qint64(22) << true;
        // RandomSeed is 5 here, but as an int tag. A seed must be a long, so the result is 0.
        QTest::newRow("int seed not taken") << "Folder"
                                            << "Undefined" << qint64(0) << true;
        QTest::newRow("seed from world_gen_settings.dat") << "Folder"
                                                          << "Undefined" << qint64(33) << true;
    }

    void levelValues()
    {
        QFETCH(QString, name);
        QFETCH(QString, gameType);
        QFETCH(qint64, seed);
        QFETCH(bool, playedIsModified);

        // The row's name selects the tags to write. A renamed row needs its branch renamed too, or
        // it would be tested with a bare Data compound.
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        tag_compound data;
        if (row == "creative")
            data.put("GameType", tag_int(1));
        if (row == "unknown mode")
            data.put("GameType", tag_int(7));
        if (row == "mode as byte")
            data.put("GameType", tag_byte(1));
        if (row == "named, played") {
            data.put("LevelName", std::string("Named"));
            data.put("LastPlayed", tag_long(1000));
        }
        if (row == "gen settings seed wins") {
            tag_compound gen;
            gen.put("seed", tag_long(11));
            data.put("WorldGenSettings", std::move(gen));
            data.put("RandomSeed", tag_long(99));
        }
        if (row == "random seed")
            data.put("RandomSeed", tag_long(22));
        if (row == "int seed not taken")
            data.put("RandomSeed", tag_int(5));

        QTemporaryDir tmp;
        const QString folder = tmp.filePath("Folder");
        QVERIFY(writeFile(folder + "/level.dat", gzipDocument(levelWith(std::move(data)))));
        // This seed is in a separate file, under a lower-case "data" key, and the level.dat of
        // this row has none.
        if (row == "seed from world_gen_settings.dat") {
            tag_compound inner;
            inner.put("seed", tag_long(33));
            tag_compound root;
            root.put("data", std::move(inner));
            QVERIFY(writeFile(folder + "/data/minecraft/world_gen_settings.dat", gzipDocument(root)));
        }

        World world{QFileInfo(folder)};
        QVERIFY(world.isValid());
        QCOMPARE(world.levelName(), name);
        QCOMPARE(world.gameType().toTranslatedString(), gameType);
        QCOMPARE(world.seed(), seed);
        // The time can be compared because nothing is added to the folder after the World was
        // built.
        if (playedIsModified)
            QCOMPARE(world.lastPlayed(), QFileInfo(folder).lastModified());
        else
            QCOMPARE(world.lastPlayed(), QDateTime::fromMSecsSinceEpoch(1000));
        QVERIFY(world.iconFile().isNull());
    }

    void invalidWorlds_data()
    {
        QTest::addColumn<QByteArray>("levelDat");
        tag_compound noData;
        noData.put("Other", tag_int(1));
        tag_compound dataNotCompound;
        dataNotCompound.put("Data", tag_int(1));

        QTest::newRow("empty file") << QByteArray();
        // Readable NBT, but not compressed.
        QTest::newRow("not gzip") << QByteArray("\x0a\x00\x00\x00", 4);
        // The gzip header is intact, so the failure comes later, while the data is being inflated.
        QTest::newRow("truncated gzip") << realLevelDat().left(100);
        QByteArray corrupt;
        // Here the compression is fine and the content is not, so the error appears in the NBT
        // reader.
        GZip::zip(QByteArray("\x0a\x00\x00\x0d", 4), corrupt);
        QTest::newRow("bad nbt") << corrupt;
        QTest::newRow("named root") << gzipDocument(levelWith(tag_compound()), "root");
        QTest::newRow("no Data") << gzipDocument(noData);
        QTest::newRow("Data not a compound") << gzipDocument(dataNotCompound);

        // A list of empty compounds: five bytes of header, then one byte per compound.
        auto emptyCompounds = [](int count) {
            // "Data" starts its own literal because D and a are hex digits and would be drawn into
            // the escape before them. The length 15 covers the part up to the element type of the
            // list.
            QByteArray doc(
                "\x0a\x00\x00\x0a\x00\x04"
                "Data\x09\x00\x01"
                "l\x0a",
                15);
            // Appends the count as four bytes, highest first, as NBT expects: 2000000 is
            // 0x001E8480 and becomes 00 1E 84 80.
            for (int shift = 24; shift >= 0; shift -= 8)
                doc.append(char((count >> shift) & 0xff));
            // An empty compound in a list consists of its end tag alone, a zero byte, so count
            // zeros are count compounds. They compress extremely well, which keeps the file small.
            doc.append(count, '\0');
            // The end tags of Data and of the root.
            doc.append("\x00\x00", 2);
            QByteArray compressed;
            GZip::zip(doc, compressed);
            return compressed;
        };
        // About 20 KB on disk; read whole it would be a tree of several GiB.
        QTest::newRow("20 million empty compounds") << emptyCompounds(20'000'000);
        // Small enough to inflate, too many tags to build.
        QTest::newRow("2 million empty compounds") << emptyCompounds(2'000'000);
    }

    // Each row must be both invalid and unreadable: the level.dat is there but cannot be used.
    // Rename has to refuse without touching the file, while destroy still works.
    void invalidWorlds()
    {
        QFETCH(QByteArray, levelDat);
        QTemporaryDir tmp;
        const QString folder = tmp.filePath("w");
        QVERIFY(writeFile(folder + "/level.dat", levelDat));
        World world{QFileInfo(folder)};
        QVERIFY(!world.isValid());
        QVERIFY(world.isUnreadable());

        // A rename of an unreadable world changes nothing, and says so.
        QString reason;
        QVERIFY(!world.rename("New", &reason));
        QCOMPARE(reason, QStringLiteral("Its level.dat could not be read."));
        QCOMPARE(readFile(folder + "/level.dat"), levelDat);
        QVERIFY(QFileInfo::exists(folder));

        // Unreadable, it is still the user's world to delete.
        SandboxedRun sandbox(tmp.path());
        QVERIFY(world.destroy());
        QVERIFY(!QFileInfo::exists(folder));
    }

    // Without a level.dat there is no world at all, so isUnreadable stays false. That sets an
    // empty folder apart from one with a broken level.dat.
    void folderWithoutLevelDatAndOtherFiles()
    {
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkdir("empty"));
        QVERIFY(!World(QFileInfo(tmp.filePath("empty"))).isValid());
        QVERIFY(!World(QFileInfo(tmp.filePath("empty"))).isUnreadable());
        QVERIFY(writeFile(tmp.filePath("plain.txt"), "x"));
        QVERIFY(!World(QFileInfo(tmp.filePath("plain.txt"))).isValid());
        QVERIFY(!World(QFileInfo(tmp.filePath("missing"))).isValid());
    }

    void archives_data()
    {
        QTest::addColumn<QString>("archiveName");
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<bool>("valid");
        // The path inside the archive to the folder holding level.dat, with its trailing slash. It
        // is empty for a level.dat at the root and for an archive without a world.
        QTest::addColumn<QString>("offset");
        QTest::newRow("in a folder") << "w.zip"
                                     << "MyWorld/level.dat" << true << "MyWorld/";
        QTest::newRow("at the root, other case") << "w.zip"
                                                 << "LEVEL.DAT" << true << "";
        // The suffix is compared with case, unlike the name of level.dat in the row above.
        QTest::newRow("upper-case suffix") << "w.ZIP"
                                           << "MyWorld/level.dat" << false << "";
        QTest::newRow("no level.dat") << "w.zip"
                                      << "MyWorld/other.dat" << false << "";
    }

    void archives()
    {
        QFETCH(QString, archiveName);
        QFETCH(QString, entryName);
        QFETCH(bool, valid);
        QFETCH(QString, offset);
        QTemporaryDir tmp;
        const QString path = tmp.filePath(archiveName);
        // The folder entry is written in each row, so a folder alone must not be enough to find a
        // world.
        QVERIFY(TestArchive::write(path, "zip", {TestArchive::folder("MyWorld/"), TestArchive::file(entryName, realLevelDat())}));
        World world{QFileInfo(path)};
        QCOMPARE(world.isValid(), valid);
        QCOMPARE(world.containerOffsetPath(), offset);
        // For an archive the folder name is the file name, suffix included.
        QCOMPARE(world.folderName(), archiveName);
        QVERIFY(world.iconFile().isNull());
        if (valid) {
            QCOMPARE(world.levelName(), QStringLiteral("Multi 5"));
            // The LL keeps the product in 64 bits: 1700000000 seconds are 1700000000000
            // milliseconds.
            QCOMPARE(world.lastModified(), QDateTime::fromMSecsSinceEpoch(1700000000LL * 1000));
        }
    }

    // An archive whose level.dat cannot be read holds no world to install: extracted, it would
    // only be a folder the game cannot open.
    void unreadableArchivesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("levelDat");
        QTest::newRow("not gzip") << QByteArray("not gzip");
        QTest::newRow("tag bomb") << readFile(TestUtil::dataPath("nbt/tagbomb-level.dat"));
    }

    void unreadableArchivesAreRefused()
    {
        QFETCH(QByteArray, levelDat);
        // readFile returns an empty array if the sample is missing. That would be unreadable as
        // well, and the row would pass without testing its content.
        QVERIFY(!levelDat.isEmpty());
        QTemporaryDir tmp;
        const QString path = tmp.filePath("broken.zip");
        QVERIFY(TestArchive::write(path, "zip", {TestArchive::file("level.dat", levelDat), TestArchive::file("region/r.0.0.mca", "r")}));
        World world{QFileInfo(path)};
        QVERIFY(!world.isValid());
        QVERIFY(world.isUnreadable());
        const QString saves = tmp.filePath("saves");
        QVERIFY(QDir().mkpath(saves));
        QString error;
        QVERIFY(!world.install(saves, QString(), &error));
        QCOMPARE(error, QStringLiteral("Its level.dat could not be read."));
        // Hidden entries are listed too, so a leftover temporary folder would be noticed.
        QCOMPARE(QDir(saves).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

        // An archive without any level.dat is refused for another reason, and the message must
        // tell the two apart.
        const QString other = tmp.filePath("other.zip");
        QVERIFY(TestArchive::write(other, "zip", {TestArchive::file("readme.txt", "x")}));
        World none{QFileInfo(other)};
        QVERIFY(!none.isUnreadable());
        QVERIFY(!none.install(saves, QString(), &error));
        QCOMPARE(error, QStringLiteral("No world was found in it."));
    }

    // The saves folder lists no dot-named folder: a level name must never make one.
    void installNamesAVisibleFolder_data()
    {
        QTest::addColumn<QString>("levelName");
        QTest::addColumn<QString>("folder");
        // The whole leading run of dots and separators goes, not just the first step: "../../x"
        // leaves "x".
        QTest::newRow("climbing") << "../../x"
                                  << "x";
        // Nothing usable is left of "..", so the folder takes the name of the archive, evil.zip
        // without its suffix.
        QTest::newRow("parent") << ".."
                                << "evil";
        QTest::newRow("current") << "."
                                 << "evil";
        QTest::newRow("hidden") << ".hidden"
                                << "hidden";
        QTest::newRow("dots and blanks") << ". . /Far"
                                         << "Far";
        // Hyphens at the start are kept when they belong to the name itself.
        QTest::newRow("plain hyphens stay") << "-=Epic=-"
                                            << "-=Epic=-";
        QTest::newRow("inner dots stay") << "a..b"
                                         << "a..b";
    }

    void installNamesAVisibleFolder()
    {
        QFETCH(QString, levelName);
        QFETCH(QString, folder);
        tag_compound data;
        data.put("LevelName", levelName.toStdString());
        QTemporaryDir tmp;
        const QString path = tmp.filePath("evil.zip");
        QVERIFY(TestArchive::write(path, "zip", {TestArchive::file("level.dat", gzipDocument(levelWith(std::move(data))))}));
        World world{QFileInfo(path)};
        QVERIFY(world.isValid());
        // The level name is reported as stored; it is adapted only when a folder is made from it.
        QCOMPARE(world.levelName(), levelName);
        // One level deeper than the temporary root, so that a folder made one step above saves
        // would show up in the listing of "a" below.
        const QString saves = tmp.filePath("a/saves");
        QVERIFY(QDir().mkpath(saves));
        QVERIFY(world.install(saves));
        QCOMPARE(QDir(saves).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{folder});
        QVERIFY(QFileInfo::exists(saves + "/" + folder + "/level.dat"));
        QCOMPARE(QDir(tmp.filePath("a")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"saves"});

        // A rename to the same name moves a world folder to a visible name too, or keeps it.
        const QString other = saves + "/Other";
        QVERIFY(writeFile(other + "/level.dat", realLevelDat()));
        // The installed world may already hold the wanted folder name, so the rename must also
        // avoid that one. The result is not checked, since either outcome is allowed as long as
        // two visible folders remain.
        World(QFileInfo(other)).rename(levelName);
        const QStringList entries = QDir(saves).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QCOMPARE(entries.size(), 2);
        for (const QString& entry : entries)
            QVERIFY2(!entry.startsWith('.'), qPrintable(entry));
    }

    // The name with a slash is stored unchanged in level.dat, while the folder gets a hyphen in
    // its place: "Beta/Gamma" moves to "Beta-Gamma".
    void renameRewritesOnlyTheName()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.filePath("saves/Alpha");
        QVERIFY(writeFile(folder + "/level.dat", realLevelDat()));
        // Read before the rename, as the folder is gone from this path afterwards.
        auto before = readGzipped(folder + "/level.dat");
        World world{QFileInfo(folder)};
        QVERIFY(world.rename("Beta/Gamma"));
        QCOMPARE(world.levelName(), QStringLiteral("Beta/Gamma"));
        QVERIFY(!QFileInfo::exists(folder));
        const QString moved = tmp.filePath("saves/Beta-Gamma");
        auto after = readGzipped(moved + "/level.dat");
        QVERIFY(after);
        QCOMPARE(static_cast<const std::string&>(after->at("Data").at("LevelName")), std::string("Beta/Gamma"));
        // Applies the one expected change to the old tree. If the trees are then equal, the rename
        // altered nothing else.
        before->at("Data").as<tag_compound>().put("LevelName", std::string("Beta/Gamma"));
        QVERIFY(*after == *before);

        // Every other byte stays as the game wrote it.
        std::ostringstream expected;
        // Equal trees could still be written differently, for example with keys in another order,
        // so the inflated bytes are compared as well.
        io::write_tag("", *before, expected);
        QByteArray inflated;
        QVERIFY(GZip::unzip(readFile(moved + "/level.dat"), inflated));
        QCOMPARE(inflated, QByteArray::fromStdString(expected.str()));
    }

    // The sample's level name is "Multi 5", so level.dat does change here while the folder already
    // fits. The world's own folder must not count as taken, which would move it to "Alpha(1)".
    void renameToTheSameNameKeepsTheFolder()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.filePath("saves/Alpha");
        QVERIFY(writeFile(folder + "/level.dat", realLevelDat()));
        World world{QFileInfo(folder)};
        QVERIFY(world.rename("Alpha"));
        QVERIFY(QFileInfo::exists(folder + "/level.dat"));
        QVERIFY(!QFileInfo::exists(tmp.filePath("saves/Alpha(1)")));
        QCOMPARE(World(QFileInfo(folder)).levelName(), QStringLiteral("Alpha"));
    }

    void renameIntoATakenName()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.filePath("saves/Alpha");
        QVERIFY(writeFile(folder + "/level.dat", realLevelDat()));
        // Even an empty folder takes the name, so the world goes to "Beta(1)" instead of into it.
        QVERIFY(QDir().mkpath(tmp.filePath("saves/Beta")));
        World world{QFileInfo(folder)};
        world.rename("Beta");
        QVERIFY(QFileInfo::exists(tmp.filePath("saves/Beta(1)/level.dat")));
    }

    // A refused rename has to leave the zip byte for byte as it was, and the name in memory too.
    void archivesAreNotRenamed()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("w.zip");
        QVERIFY(TestArchive::write(path, "zip", {TestArchive::file("level.dat", realLevelDat())}));
        const QByteArray before = readFile(path);
        World world{QFileInfo(path)};
        QString reason;
        QVERIFY(!world.rename("Other", &reason));
        QCOMPARE(reason, QStringLiteral("A world kept in a zip file cannot be renamed."));
        QCOMPARE(readFile(path), before);
        QCOMPARE(world.levelName(), QStringLiteral("Multi 5"));
    }

    void installFolderWorlds()
    {
        QTemporaryDir tmp;
        const QString source = tmp.filePath("elsewhere/World");
        QVERIFY(writeFile(source + "/level.dat", realLevelDat()));
        QVERIFY(writeFile(source + "/region/r.0.0.mca", "region"));
        const QString saves = tmp.filePath("saves");
        // The sample calls itself "Multi 5", and that name decides the target, not the source
        // folder "World". With it taken, the two installs go to "Multi 5(1)" and "Multi 5(2)".
        QVERIFY(QDir().mkpath(saves + "/Multi 5"));

        World world{QFileInfo(source)};
        world.install(saves);
        QCOMPARE(readFile(saves + "/Multi 5(1)/region/r.0.0.mca"), QByteArray("region"));
        world.install(saves);
        QVERIFY(QFileInfo::exists(saves + "/Multi 5(2)/level.dat"));

        // A given name sets the folder and the level name of the copy. The source keeps its own
        // level.dat, as the last check shows.
        world.install(saves, "Renamed");
        QVERIFY(QFileInfo::exists(saves + "/Renamed/level.dat"));
        QCOMPARE(World(QFileInfo(saves + "/Renamed")).levelName(), QStringLiteral("Renamed"));
        QCOMPARE(World(QFileInfo(source)).levelName(), QStringLiteral("Multi 5"));
    }

    // The world lies two folders deep. Its contents land directly in the new folder, without
    // "Pack/MyWorld/", and the readme beside it is left out.
    void installArchiveWorlds()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("download.zip");
        QVERIFY(
            TestArchive::write(path, "zip",
                               {TestArchive::file("Pack/MyWorld/level.dat", realLevelDat()),
                                TestArchive::file("Pack/MyWorld/region/r.0.0.mca", "region"), TestArchive::file("Pack/readme.txt", "x")}));
        World world{QFileInfo(path)};
        QCOMPARE(world.containerOffsetPath(), QStringLiteral("Pack/MyWorld/"));
        const QString saves = tmp.filePath("saves");
        world.install(saves);
        QCOMPARE(readFile(saves + "/Multi 5/region/r.0.0.mca"), QByteArray("region"));
        QVERIFY(!QFileInfo::exists(saves + "/Multi 5/readme.txt"));
    }

    // The archive is damaged after it was listed: nothing half-extracted stays in the saves folder.
    void failedInstallLeavesNothing()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("download.zip");
        QVERIFY(TestArchive::write(path, "zip",
                                   {TestArchive::file("MyWorld/level.dat", realLevelDat()),
                                    TestArchive::file("MyWorld/region/r.0.0.mca", QByteArray(64 * 1024, 'r'))}));
        World world{QFileInfo(path)};
        QVERIFY(world.isValid());
        // The World was built from the intact file and still counts as valid, so the failure
        // happens during install. A zip keeps its directory at the end, and cutting the file in
        // half removes it.
        QByteArray damaged = readFile(path);
        damaged.truncate(damaged.size() / 2);
        QVERIFY(writeFile(path, damaged));

        const QString saves = tmp.filePath("saves");
        QVERIFY(QDir().mkpath(saves));
        // The return value is not looked at; what counts is the empty saves folder afterwards.
        world.install(saves);
        QCOMPARE(QDir(saves).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void archiveEntriesStayInTheTarget()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("evil.zip");
        // One entry climbs out with a relative path, another names an absolute one. A single entry
        // like this makes the whole install fail, and the message quotes the first.
        QVERIFY(TestArchive::write(path, "zip",
                                   {TestArchive::file("level.dat", realLevelDat()), TestArchive::file("../../escaped.txt", "x"),
                                    TestArchive::file("/tmp/absolute-escape.txt", "x")}));
        World world{QFileInfo(path)};
        QVERIFY(world.isValid());
        const QString saves = tmp.filePath("a/saves");
        QVERIFY(QDir().mkpath(saves));
        QString error;
        QVERIFY(!world.install(saves, QString(), &error));
        QVERIFY2(error.contains("\"../../escaped.txt\""), qPrintable(error));
        // Two steps up lead to the temporary root when counted from saves, and to "a" when counted
        // from a world folder inside it. The third check covers a path with its dots stripped.
        QVERIFY(!QFileInfo::exists(tmp.filePath("escaped.txt")));
        QVERIFY(!QFileInfo::exists(tmp.filePath("a/escaped.txt")));
        QVERIFY(!QFileInfo::exists(saves + "/escaped.txt"));
    }

    void destroyWorlds()
    {
        QTemporaryDir tmp;
        SandboxedRun sandbox(tmp.path());
        const QString folder = tmp.filePath("saves/W");
        QVERIFY(writeFile(folder + "/level.dat", realLevelDat()));
        World world{QFileInfo(folder)};
        QVERIFY(world.destroy());
        QVERIFY(!QFileInfo::exists(folder));

        // A folder without level.dat is not a world, so destroy must refuse and leave it in place.
        QVERIFY(QDir().mkpath(tmp.filePath("saves/Invalid")));
        World invalid{QFileInfo(tmp.filePath("saves/Invalid"))};
        QVERIFY(!invalid.destroy());
        QVERIFY(QFileInfo::exists(tmp.filePath("saves/Invalid")));
    }

    // A world linked in from elsewhere goes as the link; the world it leads to is left whole.
    void destroyLinkedWorldKeepsWhatItLinksTo()
    {
        QTemporaryDir tmp;
        SandboxedRun sandbox(tmp.path());
        const QString real = tmp.filePath("shared/World");
        QVERIFY(writeFile(real + "/level.dat", realLevelDat()));
        QVERIFY(writeFile(real + "/region/r.0.0.mca", "region"));
        QVERIFY(QDir().mkpath(tmp.filePath("saves")));
        const QString link = tmp.filePath("saves/Linked");
        QVERIFY(QFile::link(real, link));

        World world{QFileInfo(link)};
        QVERIFY(world.isValid());
        QVERIFY(world.destroy());
        // exists() follows links and would also be false for a link whose target is gone.
        // isSymLink looks at the link itself, so both checks are needed.
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(!QFileInfo::exists(link));
        QCOMPARE(readFile(real + "/level.dat"), realLevelDat());
        QCOMPARE(readFile(real + "/region/r.0.0.mca"), QByteArray("region"));
    }

    void links()
    {
        QTemporaryDir tmp;
        const QString instance = tmp.filePath("instance");
        const QString real = tmp.filePath("outside/World");
        QVERIFY(writeFile(real + "/level.dat", realLevelDat()));
        QVERIFY(QDir().mkpath(instance + "/saves"));
        QVERIFY(QFile::link(real, instance + "/saves/Linked"));
        // The link lies below the instance and leads out of it. The world created directly in
        // saves, further down, must give false.
        QVERIFY(World(QFileInfo(instance + "/saves/Linked")).isSymLinkUnder(instance));

        const QString own = instance + "/saves/Own";
        QVERIFY(writeFile(own + "/level.dat", realLevelDat()));
        World ownWorld{QFileInfo(own)};
        QVERIFY(!ownWorld.isSymLinkUnder(instance));
        QVERIFY(!ownWorld.isMoreThanOneHardLink());
        // Makes a second name for level.dat outside the instance; link() returns 0 on success. Qt
        // has no call for hard links, as QFile::link makes symbolic ones here.
        QCOMPARE(::link(QFile::encodeName(own + "/level.dat").constData(), QFile::encodeName(tmp.filePath("hard.dat")).constData()), 0);
        // The same object said false before the link was made, so the answer is taken from the
        // disk at each call and covers the files inside the world folder.
        QVERIFY(ownWorld.isMoreThanOneHardLink());
    }
};

// These tests work on files without any window, so no display is needed.
QTEST_GUILESS_MAIN(WorldTest)
#include "tst_World.moc"
