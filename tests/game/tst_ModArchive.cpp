/*
 * Builds small mod archives, folders and broken files in a temporary directory, runs
 * ModUtils::process() on them at the Full level and compares the resulting details with what the
 * entries declare. Most slots pass a list of entries to jar(), which writes them in that order
 * under a new file name, and give the path to read(), which parses it and returns the details and
 * the success flag. Entry order is part of the input: several tests swap the same entries and
 * expect a different outcome. Slots that need the Mod object itself, for its type, its validity or
 * details set beforehand, build it directly.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "MessageCapture.h"
#include "TestArchive.h"
#include "TestUtil.h"
#include "content/Mod.h"
#include "content/ModUtils.h"

using TestArchive::Entry;

// Test data columns hold their values through Qt's meta-type system, so addColumn<QList<Entry>>()
// and QFETCH need the type known to it. The macro specialises a Qt template and therefore has to
// stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(QList<Entry>)

namespace {

// The file names give the kind of metadata before the double hyphen and the mod after it, so
// fixture("mods.toml--appleskin") reads content/mods.toml--appleskin.
QByteArray fixture(const QString& name)
{
    return TestUtil::readData("content/" + name);
}

// Takes one complete header line without its line end. The line is put between other headers, so
// the parser has to search for it, and a row can pass an unrelated header to get a manifest
// without a version.
QByteArray manifest(const QByteArray& versionLine)
{
    return "Manifest-Version: 1.0\r\nImplementation-Title: Example\r\n" + versionLine + "\r\nMixinConfigs: example.mixins.json\r\n\r\n";
}

// The version refers to the jar's manifest, so the final value depends on a second entry,
// META-INF/MANIFEST.MF, that may come before this one, after it or not at all.
const QByteArray s_placeholderToml = "[[mods]]\nmodId=\"examplemod\"\nversion=\"${file.jarVersion}\"\n";
const QByteArray s_fabric = "{\"schemaVersion\":1,\"id\":\"fabricmod\",\"version\":\"2.0\"}";
// Nothing in this content names a mod. The entry's path makes it a marker, and the id comes from
// the style sheet's file name.
const QByteArray s_nilMarker = "{}";
// The authors value holds a comma on purpose of the checks below: it has to come out as one
// author, "A, B", and not as two.
const QByteArray s_nilStyleSheet = "@nilmod { name: 'My Mod'; version: 1.0; authors: 'A, B' }";

}  // namespace

class ModArchiveTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before each use by jar() and folderMods(), and never reset between data rows, so two
    // rows can't end up writing to the same path. Tests with fixed file names must keep clear of
    // the patterns modN and folderN.
    int m_counter = 0;

    // The content is a zip whatever the suffix says. The suffix still matters, because the nilmod
    // and LiteLoader tests pass their own to have the file treated as that kind of mod.
    QString jar(const QList<Entry>& entries, const QString& suffix = ".jar")
    {
        return TestArchive::writeZip(m_dir.filePath(QString("mod%1%2").arg(++m_counter).arg(suffix)), entries);
    }

    // Returns the details by value, because the Mod they come from is local and ends with this
    // call. The flag is written on each call that passes one, so a caller can reuse its variable
    // without resetting it.
    static ModDetails read(const QString& path, bool* ok = nullptr)
    {
        // The braces are needed: with round brackets this would declare a function named mod that
        // takes a QFileInfo.
        Mod mod{QFileInfo(path)};
        const bool result = ModUtils::process(mod, ModUtils::ProcessingLevel::Full);
        if (ok)
            *ok = result;
        return mod.details();
    }

private Q_SLOTS:
    // Qt Test runs none of the test functions when initTestCase() fails, so no slot goes on to
    // write into a directory that could not be created.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void jarVersion_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("version");

        const Entry toml = TestArchive::file("META-INF/mods.toml", s_placeholderToml);
        const Entry good = TestArchive::file("META-INF/MANIFEST.MF", manifest("Implementation-Version: 1.2.3"));
        // In this order the placeholder is met before the value that fills it, in the next row
        // after it. Both have to end at 1.2.3, so the parser can't settle the version at the
        // moment it reads the toml.
        QTest::newRow("manifest after the toml") << QList<Entry>{toml, good} << "1.2.3";
        QTest::newRow("manifest before the toml") << QList<Entry>{good, toml} << "1.2.3";
        // Header names in a manifest are matched without regard to case.
        QTest::newRow("prefix in lower case") << QList<Entry>{toml, TestArchive::file("META-INF/MANIFEST.MF",
                                                                                      manifest("implementation-version: 1.2.3"))}
                                              << "1.2.3";
        // A manifest that lacks the header gives "NONE", which differs from having no manifest at
        // all, where the placeholder stays as written.
        QTest::newRow("no version line") << QList<Entry>{toml, TestArchive::file("META-INF/MANIFEST.MF", manifest("Built-By: me"))}
                                         << "NONE";
        // The build tool's own description of an unset property is text after the right prefix,
        // yet it counts as no version and gives "NONE" too.
        QTest::newRow("unexpanded gradle property")
            << QList<Entry>{TestArchive::file("META-INF/MANIFEST.MF",
                                              manifest("Implementation-Version: task ':jar' property 'archiveVersion'")),
                            toml}
            << "NONE";
        // With nothing to replace it, the placeholder itself is reported as the version.
        QTest::newRow("no manifest") << QList<Entry>{toml} << "${file.jarVersion}";
        // The toml's own version wins over the manifest's. The same manifest supplies
        // 1.19.2-v1.5.1 in the two rows below, where the toml has a placeholder, but here the
        // result is 1.19.2.
        QTest::newRow("real jar, version given")
            << QList<Entry>{TestArchive::file("META-INF/MANIFEST.MF", fixture("MANIFEST.MF--create-alloyed")),
                            TestArchive::file("META-INF/mods.toml", fixture("mods.toml--create-alloyed"))}
            << "1.19.2";
        QTest::newRow("real jar, placeholder") << QList<Entry>{TestArchive::file("META-INF/mods.toml", fixture("mods.toml--appleskin")),
                                                               TestArchive::file("META-INF/MANIFEST.MF",
                                                                                 fixture("MANIFEST.MF--create-alloyed"))}
                                               << "1.19.2-v1.5.1";
        // The neoforge.mods.toml entry goes through the same replacement as mods.toml, here with
        // the manifest read first.
        QTest::newRow("real neoforge jar, placeholder")
            << QList<Entry>{TestArchive::file("META-INF/MANIFEST.MF", fixture("MANIFEST.MF--create-alloyed")),
                            TestArchive::file("META-INF/neoforge.mods.toml", fixture("neoforge.mods.toml--appleskin"))}
            << "1.19.2-v1.5.1";
    }
    void jarVersion()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, version);
        // Starts as false, so the check below passes only if read() reported success.
        bool ok = false;
        const ModDetails details = read(jar(entries), &ok);
        QVERIFY(ok);
        QCOMPARE(details.version, version);
        // The ids differ from row to row and are not what this test is about; it is enough that
        // the toml was read as well as the manifest.
        QVERIFY(!details.mod_id.isEmpty());
    }

    void firstRecognisedEntryWins_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("modId");
        QTest::addColumn<QString>("version");

        const Entry fabric = TestArchive::file("fabric.mod.json", s_fabric);
        const Entry toml = TestArchive::file("META-INF/mods.toml", "[[mods]]\nmodId=\"tomlmod\"\nversion=\"1.0\"\n");
        // This row and the next hold the same two entries in opposite order. The first one in the
        // archive supplies both id and version, so no kind of metadata has a fixed priority over
        // the other.
        QTest::newRow("fabric first") << QList<Entry>{fabric, toml} << "fabricmod"
                                      << "2.0";
        QTest::newRow("toml first") << QList<Entry>{toml, fabric} << "tomlmod"
                                    << "1.0";
        // A toml that still waits for its version does not end the search, so the fabric entry
        // behind it takes over. With a manifest between the two the toml stands, as
        // bothPathsAgree() shows.
        QTest::newRow("toml with placeholder first")
            << QList<Entry>{TestArchive::file("META-INF/mods.toml", s_placeholderToml), fabric} << "fabricmod"
            << "2.0";
        // This mod ships metadata for both loaders, and the quilt entry comes first.
        QTest::newRow("quilt") << QList<Entry>{TestArchive::file("quilt.mod.json", fixture("quilt.mod.json--xaeros-map-server-utils")),
                                               TestArchive::file("fabric.mod.json", fixture("fabric.mod.json--xaeros-map-server-utils"))}
                               << "mr_xaeros_mapserverutils"
                               << "1.0.1";
        // Here "$version" is kept as it is; the manifest replacement is tied to the
        // ${file.jarVersion} form.
        QTest::newRow("mcmod.info") << QList<Entry>{TestArchive::file("mcmod.info", fixture("mcmod.info--buildcraft"))} << "buildcraftlib"
                                    << "$version";
        // A fabric.mod.json that strict JSON refuses still names the mod.
        QTest::newRow("raw line feeds") << QList<Entry>{TestArchive::file("fabric.mod.json", fixture("fabric.mod.json--cccbridge"))}
                                        << "cccbridge"
                                        << "1.6.2b-fabric";
        // Nested jars are not opened, and their metadata is no metadata of the outer jar.
        QTest::newRow("nested jar") << QList<Entry>{TestArchive::file(
                                                        "META-INF/jars/inner.jar",
                                                        TestArchive::bytes("zip", {TestArchive::file("fabric.mod.json", s_fabric)})),
                                                    TestArchive::folder("assets/"), TestArchive::file("assets/fabric/icon.png", "x"),
                                                    TestArchive::file("fabric.mod.json", fixture("fabric.mod.json--fabric-api"))}
                                    << "fabric-api"
                                    << "0.92.5+1.20.1";
    }
    void firstRecognisedEntryWins()
    {
        QFETCH(QList<Entry>, entries);
        bool ok = false;
        const ModDetails details = read(jar(entries), &ok);
        QVERIFY(ok);
        QFETCH(QString, modId);
        QCOMPARE(details.mod_id, modId);
        QFETCH(QString, version);
        QCOMPARE(details.version, version);
    }

    // Entry paths have to match in full. A known file name below another folder is not enough, and
    // with nothing recognised process() returns false.
    void metadataOutsideTheRootIsNotRecognised()
    {
        // In the second entry inner.jar is just a folder name within the path, not a nested
        // archive, and it doesn't count as a metadata location either.
        Mod mod{QFileInfo(jar({TestArchive::file("sub/mcmod.info", fixture("mcmod.info--buildcraft")),
                               TestArchive::file("META-INF/jars/inner.jar/fabric.mod.json", s_fabric)}))};
        // Details set beforehand show that a failed run leaves the mod's existing details alone
        // instead of clearing them.
        ModDetails before;
        before.mod_id = "kept";
        mod.setDetails(before);
        QVERIFY(!ModUtils::process(mod, ModUtils::ProcessingLevel::Full));
        QCOMPARE(mod.details().mod_id, QString("kept"));
    }

    // A nilmod is described by two entries: the marker META-INF/nil/mappings.json and a sheet
    // whose file name carries the id, so mymod.nilmod.css gives "mymod". The rows vary which of
    // them are present and where a fabric.mod.json falls among them. A version that is not
    // declared shows as "?".
    void nilMods_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("modId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("authors");

        const Entry marker = TestArchive::file("META-INF/nil/mappings.json", s_nilMarker);
        const Entry sheet = TestArchive::file("mymod.nilmod.css", s_nilStyleSheet);
        const Entry fabric = TestArchive::file("fabric.mod.json", s_fabric);
        QTest::newRow("marker and sheet") << QList<Entry>{marker, sheet} << "mymod"
                                          << "My Mod"
                                          << "1.0" << QStringList{"A, B"};
        // Once marker and sheet have both been seen, in either order, a later fabric entry changes
        // nothing.
        QTest::newRow("fabric after both") << QList<Entry>{sheet, marker, fabric} << "mymod"
                                           << "My Mod"
                                           << "1.0" << QStringList{"A, B"};
        // The fabric entry arrives after the marker but before the sheet. Neither of the two then
        // supplies details: the id stays empty and the version is "?".
        QTest::newRow("fabric between") << QList<Entry>{marker, fabric, sheet} << ""
                                        << ""
                                        << "?" << QStringList{};
        // The content is the same as that of the accepted sheet, so the file name
        // nilloader.nilmod.css alone is what rules it out.
        QTest::newRow("loader's own sheet") << QList<Entry>{TestArchive::file("nilloader.nilmod.css", s_nilStyleSheet), marker} << ""
                                            << ""
                                            << "?" << QStringList{};
        // Of two name values the later one counts, and double quotes work like the single quotes
        // of the other sheet.
        QTest::newRow("no version, name twice")
            << QList<Entry>{marker, TestArchive::file("x.nilmod.css", "@nilmod { name: \"One\"; name: \"Two\"; }")} << "x"
            << "Two"
            << "?" << QStringList{};
        QTest::newRow("marker only") << QList<Entry>{marker} << ""
                                     << ""
                                     << "?" << QStringList{};
    }
    void nilMods()
    {
        QFETCH(QList<Entry>, entries);
        bool ok = false;
        const ModDetails details = read(jar(entries, ".nilmod"), &ok);
        // Success is expected in every row, including those that yield no id: finding the marker
        // is enough for the file to pass as a mod.
        QVERIFY(ok);
        QFETCH(QString, modId);
        QCOMPARE(details.mod_id, modId);
        QFETCH(QString, name);
        QCOMPARE(details.name, name);
        QFETCH(QString, version);
        QCOMPARE(details.version, version);
        QFETCH(QStringList, authors);
        QCOMPARE(details.authors, authors);
    }

    // The counterpart to "fabric between": here the fabric entry precedes the marker, so its
    // details are settled by the time the marker appears and are not taken back.
    void fabricBeforeTheNilMarkerStands()
    {
        const ModDetails details =
            read(jar({TestArchive::file("fabric.mod.json", s_fabric), TestArchive::file("META-INF/nil/mappings.json", s_nilMarker)}));
        QCOMPARE(details.mod_id, QString("fabricmod"));
    }

    // The version is put together from four properties in the order major, minor, revision, build.
    // A missing build number counts as 0, so 10, 13 and 4 give 10.13.4.0.
    void forgeLoader_data()
    {
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<QString>("version");
        QTest::newRow("all numbers")
            << QByteArray("forge.major.number=10\nforge.minor.number=13\nforge.revision.number=4\nforge.build.number=1614\n")
            << "10.13.4.1614";
        QTest::newRow("no build number") << QByteArray("forge.major.number=10\nforge.minor.number=13\nforge.revision.number=4\n")
                                         << "10.13.4.0";
    }
    void forgeLoader()
    {
        QFETCH(QByteArray, properties);
        bool ok = false;
        const ModDetails details = read(jar({TestArchive::file("forgeversion.properties", properties)}), &ok);
        QVERIFY(ok);
        // Id and name are fixed values, as the properties file holds nothing but numbers. The home
        // page is checked by its scheme alone.
        QCOMPARE(details.mod_id, QString("Forge"));
        QCOMPARE(details.name, QString("Minecraft Forge"));
        QFETCH(QString, version);
        QCOMPARE(details.version, version);
        QVERIFY(details.homeurl.startsWith("https://"));
    }

    // The separate writeInfo flag tells an empty mcmod.info from an absent one; the info column is
    // an empty array in both cases. Both have to fail.
    void folderMods_data()
    {
        QTest::addColumn<bool>("writeInfo");
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<bool>("ok");
        QTest::newRow("mcmod.info") << true << fixture("mcmod.info--buildcraft") << true;
        QTest::newRow("empty mcmod.info") << true << QByteArray() << false;
        QTest::newRow("no mcmod.info") << false << QByteArray() << false;
    }
    void folderMods()
    {
        QFETCH(bool, writeInfo);
        QFETCH(QByteArray, info);
        QFETCH(bool, ok);
        const QString folder = m_dir.filePath(QString("folder%1").arg(++m_counter));
        QVERIFY(QDir().mkpath(folder));
        if (writeInfo) {
            // The file object ends with this block, which closes it and flushes what was written.
            // If it lived on, process() could find the file still empty.
            QFile file(folder + "/mcmod.info");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(info);
        }
        Mod mod{QFileInfo(folder)};
        // Checked before parsing, so that a failing row can't be put down to the path having been
        // taken for something other than a folder.
        QCOMPARE(mod.type(), ResourceType::FOLDER);
        QCOMPARE(ModUtils::process(mod, ModUtils::ProcessingLevel::Full), ok);
        QCOMPARE(mod.details().mod_id, ok ? QString("buildcraftlib") : QString());
    }

    void liteLoaderMods_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("modId");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("mcversion");
        QTest::addColumn<QString>("homeurl");
        QTest::newRow("real file without version") << fixture("litemod.json--litematica") << "litematica"
                                                   << ""
                                                   << "1.12"
                                                   << "";
        // The revision is used as the version only when it is a JSON text: the number 5 gives an
        // empty version, while "5" in the next row gives 5.
        QTest::newRow("numeric revision") << QByteArray("{\"name\":\"a\",\"revision\":5}") << "a"
                                          << ""
                                          << ""
                                          << "";
        QTest::newRow("text revision") << QByteArray("{\"name\":\"a\",\"revision\":\"5\",\"url\":\"https://example.com\"}") << "a"
                                       << "5"
                                       << ""
                                       << "https://example.com";
        // A url with a scheme like this is dropped and leaves homeurl empty, without affecting the
        // rest of the metadata.
        QTest::newRow("link not on the web") << QByteArray("{\"name\":\"a\",\"url\":\"javascript:alert(1)\"}") << "a"
                                             << ""
                                             << ""
                                             << "";
        // Broken JSON still counts as a mod, just one with empty fields. It is the absence of
        // litemod.json that makes process() fail, as liteLoaderWithoutMetadata() shows.
        QTest::newRow("malformed") << QByteArray("{\"name\":") << ""
                                   << ""
                                   << ""
                                   << "";
    }
    void liteLoaderMods()
    {
        QFETCH(QByteArray, json);
        bool ok = false;
        const ModDetails details = read(jar({TestArchive::file("litemod.json", json)}, ".litemod"), &ok);
        QVERIFY(ok);
        QFETCH(QString, modId);
        QCOMPARE(details.mod_id, modId);
        // LiteLoader metadata has no separate id here: the JSON's "name" field serves as both.
        QCOMPARE(details.name, details.mod_id);
        QFETCH(QString, version);
        QCOMPARE(details.version, version);
        QFETCH(QString, mcversion);
        QCOMPARE(details.mcversion, mcversion);
        QFETCH(QString, homeurl);
        QCOMPARE(details.homeurl, homeurl);
    }

    void liteLoaderWithoutMetadata()
    {
        // Starts as true, so the check below holds only if read() wrote a failure into it.
        bool ok = true;
        read(jar({TestArchive::file("other.json", "{}")}, ".litemod"), &ok);
        QVERIFY(!ok);
    }

    // Three ways to fail: a file whose type is not that of a mod archive, a file that has the
    // right suffix but no archive inside, and a path where nothing exists. The first is refused on
    // its type, with one warning; the others must fail without a usable archive.
    void filesThatAreNoArchives()
    {
        const QString plain = m_dir.filePath("notes.txt");
        const QString fake = m_dir.filePath("fake.jar");
        for (const QString& path : {plain, fake}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("this is not an archive");
        }

        // Has to exist before read() is called, since it can count only the messages that arrive
        // while it is there.
        MessageCapture capture;
        bool ok = true;
        read(plain, &ok);
        QVERIFY(!ok);
        QCOMPARE(capture.count(QtWarningMsg, "Invalid type SINGLEFILE for mod parse task!"), 1);

        read(fake, &ok);
        QVERIFY(!ok);
        read(m_dir.filePath("missing.jar"), &ok);
        QVERIFY(!ok);
    }

    // Metadata read whole is bounded: a jar that is really a compressed tar (which the zip reader
    // refuses, so the general reader takes it) cannot fill memory with its fabric.mod.json.
    void oversizedMetadataMakesTheModInvalid()
    {
        // The padding is white space after a complete JSON object, so the text stays valid and its
        // size is the only reason to refuse it. At 65 MiB plus the object it lies just over the
        // limit of 64 MiB.
        QByteArray huge = s_fabric;
        huge.append(QByteArray(65 * 1024 * 1024, ' '));
        const QString path = m_dir.filePath("huge.jar");
        // A run of equal bytes compresses to very little, so the size of the file on disk gives no
        // hint of how much memory the entry would take.
        QVERIFY(TestArchive::write(path, "tar.gz", {TestArchive::file("fabric.mod.json", huge)}));

        MessageCapture capture;
        // Built here and not through read(), because the outcome to check is the mod's own
        // validity, which the returned details don't carry.
        Mod mod{QFileInfo(path)};
        ModUtils::process(mod, ModUtils::ProcessingLevel::Full);
        QVERIFY(!mod.valid());
        QCOMPARE(capture.countContaining(QtWarningMsg, "fabric.mod.json is larger than 64 MiB"), 1);
    }

    void truncatedArchiveKeepsWhatWasRead()
    {
        // A zip keeps its central directory at the end, so cutting the file in half removes it and
        // the entries can be found only by reading from the front. The metadata has to lie before
        // the cut, hence it comes first and the filler second.
        QByteArray data = TestArchive::bytes(
            "zip", {TestArchive::file("fabric.mod.json", s_fabric), TestArchive::file("filler.bin", QByteArray(20000, 'x'))});
        data.truncate(data.size() / 2);
        const QString path = m_dir.filePath("truncated.jar");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
        // The object lives until the end of the function, so the data has to be flushed by hand
        // before read() opens the same path.
        file.close();

        bool ok = false;
        const ModDetails details = read(path, &ok);
        QVERIFY(ok);
        QCOMPARE(details.mod_id, QString("fabricmod"));
    }

    // What a zip's central directory cannot list is read by the general archive reader.
    void modsInOtherArchivesStillRead()
    {
        const QString path = m_dir.filePath("tarred.jar");
        // The name ends in .jar while the content is a compressed tar, so the reader has to be
        // chosen by what is in the file.
        QVERIFY(TestArchive::write(path, "tar.gz", {TestArchive::file("fabric.mod.json", s_fabric)}));
        Mod mod{QFileInfo(path)};
        QVERIFY(ModUtils::process(mod, ModUtils::ProcessingLevel::Full));
        QCOMPARE(mod.details().mod_id, QString("fabricmod"));
    }

    // Writes the same entries in the same order as a zip and as a tar, and expects both readers to
    // apply the same rules: the manifest fills the placeholder with 3.1, and the fabric entry
    // behind it no longer counts. The zip's result is compared with fixed values first, so two
    // equally wrong results would not pass.
    void bothPathsAgree()
    {
        const QString zipPath = m_dir.filePath("agree.jar");
        const QString tarPath = m_dir.filePath("agree-tar.jar");
        const QList<TestArchive::Entry> entries = {
            TestArchive::file("META-INF/mods.toml", "[[mods]]\nmodId=\"a\"\nversion=\"${file.jarVersion}\"\n"),
            TestArchive::file("META-INF/MANIFEST.MF", "Implementation-Version: 3.1\n"),
            TestArchive::file("fabric.mod.json", s_fabric),
        };
        QVERIFY(TestArchive::write(zipPath, "zip", entries));
        QVERIFY(TestArchive::write(tarPath, "tar", entries));
        Mod fromZip{QFileInfo(zipPath)};
        Mod fromTar{QFileInfo(tarPath)};
        QVERIFY(ModUtils::process(fromZip, ModUtils::ProcessingLevel::Full));
        QVERIFY(ModUtils::process(fromTar, ModUtils::ProcessingLevel::Full));
        QCOMPARE(fromZip.details().mod_id, QString("a"));
        QCOMPARE(fromZip.details().version, QString("3.1"));
        QCOMPARE(fromTar.details().mod_id, fromZip.details().mod_id);
        QCOMPARE(fromTar.details().version, fromZip.details().version);
    }
};

// These tests need no windows, so a QCoreApplication is enough. The moc file has to be included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(ModArchiveTest)
#include "tst_ModArchive.moc"
