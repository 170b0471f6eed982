/*
 * Reads, writes and deletes Packwiz metadata files in TOML and checks the records, the files and
 * the log messages that result. A slug leads to a file named slug plus ".pw.toml" in the index
 * folder, and getIndexForMod(), updateModIndex() and deleteModIndex() all start from it. The tests
 * see trouble as an invalid Mod, an unchanged file or a logged message. The slots share no state:
 * those that write files do so in a temporary folder of their own, and realFiles() only reads the
 * stored samples. The last two slots need no files and check text conversions and version order.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "MessageCapture.h"
#include "TestUtil.h"
#include "content/modplatform/Packwiz.h"

using Packwiz::V1::Mod;

namespace {

// True only when every byte was taken. An existing file is replaced, but a missing parent folder
// isn't created, so callers make it first.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Gives an empty array for a file that can't be opened, so a comparison with expected bytes fails
// without a separate check.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The part of a metadata file the reader needs, plus what the test adds.
QByteArray minimal(const QByteArray& extra = {})
{
    // The extra text goes first because in TOML a key written after a table header belongs to that
    // table. The line break before [download] ends the last extra line, so callers may leave
    // theirs out.
    return extra + "\n[download]\nmode = \"url\"\n[update.modrinth]\nmod-id = \"AAAA\"\nversion = \"BBBB\"\n";
}

// A complete record that updateModIndex() accepts. Tests change one field of it, so a refusal can
// be traced to that field.
Mod modrinthRecord(const QString& slug = QStringLiteral("sodium"))
{
    Mod mod;
    mod.slug = slug;
    mod.name = "Sodium";
    mod.filename = "sodium-fabric-0.5.8.jar";
    mod.side = ModPlatform::Side::Client;
    mod.loaders = ModPlatform::ModLoaderType::Fabric | ModPlatform::ModLoaderType::Quilt;
    mod.mcVersions = {"1.20.1", "1.20.4"};
    mod.releaseType = ModPlatform::IndexedVersionType::VersionType::Beta;
    mod.mode = "url";
    // The space in the file name is deliberate: the address has to survive being written as text
    // and parsed again.
    mod.url = QUrl("https://cdn.modrinth.com/data/AANobbMI/versions/x/sodium fabric.jar");
    mod.hashFormat = "sha512";
    mod.hash = "abc123";
    mod.provider = ModPlatform::ResourceProvider::Modrinth;
    mod.projectId = "AANobbMI";
    mod.fileId = "OihdIimA";
    mod.versionNumber = "0.5.8";
    // One dependency names a version and the other has a null one, so both forms go through the
    // file.
    mod.dependencies = {{QString("P7dR8mSH"), ModPlatform::DependencyType::REQUIRED, "ver1"},
                        {QString("YL57xq9U"), ModPlatform::DependencyType::OPTIONAL, QString()}};
    return mod;
}

}  // namespace

class PackwizIndexTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Enums are passed as ints. The two kinds of record differ in shape: those with provider 1
    // have numeric ids and no address, the one with provider 0 has text ids and an address.
    // QVariant lets one column hold both kinds of id.
    void realFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filename");
        QTest::addColumn<int>("provider");
        QTest::addColumn<QVariant>("projectId");
        QTest::addColumn<QVariant>("fileId");
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("url");
        QTest::newRow("jei") << "jei.pw.toml"
                             << "Just Enough Items (JEI)"
                             << "jei-1.19.2-forge-11.6.0.1015.jar" << 1 << QVariant(238222) << QVariant(4494410) << 3 << "";
        QTest::newRow("appleskin") << "appleskin.pw.toml"
                                   << "AppleSkin"
                                   << "appleskin-forge-mc1.19-2.4.2.jar" << 1 << QVariant(248787) << QVariant(3872808) << 3 << "";
        QTest::newRow("lightspeed") << "lightspeed.pw.toml"
                                    << "Lightspeed"
                                    << "lightspeed-1.19.2-1.0.2.jar" << 0 << QVariant("US93mifm") << QVariant("Xmjn8tH7") << 1
                                    << "https://cdn.modrinth.com/data/US93mifm/versions/Xmjn8tH7/lightspeed-1.19.2-1.0.2.jar";
    }

    void realFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(QString, filename);
        QFETCH(int, provider);
        QFETCH(QVariant, projectId);
        QFETCH(QVariant, fileId);
        QFETCH(int, side);
        QFETCH(QString, url);

        QDir index(TestUtil::dataPath("content"));
        // Takes off ".pw.toml", which is eight characters: "jei.pw.toml" becomes "jei".
        const QString slug = file.chopped(8);
        Mod mod = Packwiz::V1::getIndexForMod(index, slug);
        QVERIFY(mod.isValid());
        QCOMPARE(mod.slug, slug);
        QCOMPARE(mod.name, name);
        QCOMPARE(mod.filename, filename);
        QCOMPARE(int(mod.provider), provider);
        QCOMPARE(mod.projectId, projectId);
        QCOMPARE(mod.fileId, fileId);
        QCOMPARE(int(mod.side), side);
        QCOMPARE(mod.url.toString(), url);
        QCOMPARE(mod.hashFormat, QStringLiteral("sha1"));
        // A file needn't supply loaders, game versions, release type or version number. The record
        // is valid all the same, with each of these at its default.
        QVERIFY(mod.loaders == ModPlatform::ModLoaderTypes());
        QVERIFY(mod.mcVersions.isEmpty());
        QVERIFY(mod.releaseType == ModPlatform::IndexedVersionType());
        QVERIFY(mod.versionNumber.isEmpty());

        // Read by file name: the slug keeps the ending, which names the same file.
        QCOMPARE(Packwiz::V1::getIndexForMod(index, file).slug, file);
        QCOMPARE(Packwiz::V1::getIndexForMod(index, file).projectId, projectId);

        // Written and read back, the record is the same.
        QTemporaryDir tmp;
        // The copy goes to a temporary folder, so the stored samples are never written to.
        QDir copy(tmp.path());
        Packwiz::V1::updateModIndex(copy, mod);
        const Mod back = Packwiz::V1::getIndexForMod(copy, slug);
        QCOMPARE(back.name, mod.name);
        QCOMPARE(back.filename, mod.filename);
        QCOMPARE(back.projectId, mod.projectId);
        QCOMPARE(back.fileId, mod.fileId);
        QCOMPARE(back.hash, mod.hash);
        QCOMPARE(back.mode, mod.mode);
        QCOMPARE(back.url, mod.url);
        QCOMPARE(back.side, mod.side);
    }

    // The ending is added unless the slug already has it in exactly this case. "sodium" and
    // "sodium.pw.toml" name the same file, while "Sodium.PW.TOML" gets a second ending and becomes
    // a file of its own.
    void fileNaming()
    {
        QTemporaryDir tmp;
        QDir index(tmp.path());
        Mod mod = modrinthRecord("sodium");
        Packwiz::V1::updateModIndex(index, mod);
        QCOMPARE(index.entryList(QDir::Files), QStringList{"sodium.pw.toml"});
        mod.slug = "sodium.pw.toml";
        Packwiz::V1::updateModIndex(index, mod);
        QCOMPARE(index.entryList(QDir::Files), QStringList{"sodium.pw.toml"});
        mod.slug = "Sodium.PW.TOML";
        Packwiz::V1::updateModIndex(index, mod);
        QCOMPARE(index.entryList(QDir::Files, QDir::Name), (QStringList{"Sodium.PW.TOML.pw.toml", "sodium.pw.toml"}));
    }

    void otherLetterCase()
    {
        QTemporaryDir tmp;
        QDir index(tmp.path());
        QVERIFY(writeFile(tmp.filePath("Sodium.pw.toml"), minimal("name = \"Old\"")));
        // A file whose name differs only in letter case is still found. The record keeps the slug
        // that was asked for, not the spelling on disk.
        Mod read = Packwiz::V1::getIndexForMod(index, "sodium");
        QVERIFY(read.isValid());
        QCOMPARE(read.slug, QStringLiteral("sodium"));
        QCOMPARE(read.name, QStringLiteral("Old"));

        Mod mod = modrinthRecord("sodium");
        Packwiz::V1::updateModIndex(index, mod);
        // Writing replaces the file with the other spelling. If both stayed, the mod would have
        // two metadata files and the old one could be read later.
        QCOMPARE(index.entryList(QDir::Files), QStringList{"sodium.pw.toml"});
        QCOMPARE(Packwiz::V1::getIndexForMod(index, "sodium").name, QStringLiteral("Sodium"));
    }

    void readFailures()
    {
        QTemporaryDir tmp;
        QDir index(tmp.path());
        {
            // Each block has its own capture, so messages from one failure don't count towards the
            // next.
            MessageCapture log;
            QVERIFY(!Packwiz::V1::getIndexForMod(index, "missing").isValid());
            QCOMPARE(log.count(QtCriticalMsg), 2);
        }
        // The string is never closed, so the parser itself fails. That is reported with warnings,
        // whereas the missing file above gives critical messages.
        QVERIFY(writeFile(tmp.filePath("broken.pw.toml"), "name = \"unterminated\n[download"));
        {
            MessageCapture log;
            QVERIFY(!Packwiz::V1::getIndexForMod(index, "broken").isValid());
            QCOMPARE(log.count(QtWarningMsg), 2);
            QCOMPARE(log.count(QtWarningMsg, "Could not open file broken.pw.toml!"), 1);
        }
        // From here on the TOML is valid but a needed part is absent: first the download table,
        // then the update table, then a provider the reader knows.
        QVERIFY(writeFile(tmp.filePath("nodownload.pw.toml"), "name = \"x\"\n[update.modrinth]\nmod-id = \"a\"\n"));
        QVERIFY(!Packwiz::V1::getIndexForMod(index, "nodownload").isValid());
        QVERIFY(writeFile(tmp.filePath("noupdate.pw.toml"), "[download]\nmode = \"url\"\n"));
        QVERIFY(!Packwiz::V1::getIndexForMod(index, "noupdate").isValid());
        QVERIFY(writeFile(tmp.filePath("noprovider.pw.toml"), "[download]\nmode = \"url\"\n[update.other]\nid = 1\n"));
        QVERIFY(!Packwiz::V1::getIndexForMod(index, "noprovider").isValid());
    }

    void tolerantReading()
    {
        QTemporaryDir tmp;
        QDir index(tmp.path());
        QVERIFY(writeFile(tmp.filePath("bare.pw.toml"), minimal()));
        Mod bare = Packwiz::V1::getIndexForMod(index, "bare");
        QVERIFY(bare.isValid());
        // With no side given, the mod counts for both client and server.
        QCOMPARE(bare.side, ModPlatform::Side::Both);
        QVERIFY(bare.mcVersions.isEmpty());
        QVERIFY(bare.versionNumber.isEmpty());
        // A missing name stays null, while the name of the wrong type further down gives an empty
        // text that isn't null.
        QVERIFY(bare.name.isNull());

        // The side is matched with its exact case: "Client" isn't recognised and falls back to
        // both.
        QVERIFY(writeFile(tmp.filePath("client.pw.toml"), minimal("side = \"Client\"")));
        QCOMPARE(Packwiz::V1::getIndexForMod(index, "client").side, ModPlatform::Side::Both);
        QVERIFY(writeFile(tmp.filePath("server.pw.toml"), minimal("side = \"server\"")));
        QCOMPARE(Packwiz::V1::getIndexForMod(index, "server").side, ModPlatform::Side::Server);

        // One bad element doesn't spoil a list. The empty text, the number 7 and the repeated
        // 1.20.1 are dropped and the rest is sorted as versions, which leaves 1.9, 1.10, 1.20.1.
        // Unknown loader names are skipped in the same way.
        QVERIFY(writeFile(tmp.filePath("versions.pw.toml"),
                          minimal("x-corvanelauncher-mc-versions = [\"1.20.1\", \"1.9\", \"\", \"1.20.1\", \"1.10\", 7]\n"
                                  "x-corvanelauncher-loaders = [\"fabric\", \"unknown\", 3, \"neoforge\"]\n"
                                  "x-corvanelauncher-release-type = \"alpha\"\nname = 5")));
        Mod versions = Packwiz::V1::getIndexForMod(index, "versions");
        QCOMPARE(versions.mcVersions, (QStringList{"1.9", "1.10", "1.20.1"}));
        QVERIFY(versions.loaders == (ModPlatform::ModLoaderType::Fabric | ModPlatform::ModLoaderType::NeoForge));
        QCOMPARE(versions.releaseType.toString(), QStringLiteral("alpha"));
        QVERIFY(!versions.name.isNull());
        QVERIFY(versions.name.isEmpty());

        // Dependency types ignore letter case, unlike sides, so "Embedded" is accepted. An unknown
        // type keeps its entry and marks it UNKNOWN, so the dependency itself isn't lost.
        QVERIFY(writeFile(tmp.filePath("deps.pw.toml"),
                          minimal("[[x-corvanelauncher-dependencies]]\naddonId = \"a\"\ntype = \"required\"\n"
                                  "[[x-corvanelauncher-dependencies]]\naddonId = \"b\"\ntype = \"Embedded\"\nversion = \"v\"\n"
                                  "[[x-corvanelauncher-dependencies]]\naddonId = \"c\"\ntype = \"sideways\"\n")));
        Mod deps = Packwiz::V1::getIndexForMod(index, "deps");
        QCOMPARE(deps.dependencies.size(), 3);
        QCOMPARE(deps.dependencies[0].type, ModPlatform::DependencyType::REQUIRED);
        QVERIFY(deps.dependencies[0].version.isNull());
        QCOMPARE(deps.dependencies[1].type, ModPlatform::DependencyType::EMBEDDED);
        QCOMPARE(deps.dependencies[1].version, QStringLiteral("v"));
        QCOMPARE(deps.dependencies[2].type, ModPlatform::DependencyType::UNKNOWN);
        QCOMPARE(deps.dependencies[2].addonId, QVariant(QStringLiteral("c")));
    }

    // Ids are read as 32-bit ints. A float counts when it is whole, so 4321.0 gives 4321. A
    // fraction, a text and 3000000000, which is above 2147483647, give 0, and true gives 1.
    void curseforgeIds_data()
    {
        QTest::addColumn<QByteArray>("fileId");
        QTest::addColumn<int>("expected");
        QTest::newRow("integer") << QByteArray("4321") << 4321;
        QTest::newRow("float without fraction") << QByteArray("4321.0") << 4321;
        QTest::newRow("float with fraction") << QByteArray("4321.5") << 0;
        QTest::newRow("string") << QByteArray("\"4321\"") << 0;
        QTest::newRow("out of range") << QByteArray("3000000000") << 0;
        QTest::newRow("boolean") << QByteArray("true") << 1;
    }

    void curseforgeIds()
    {
        QFETCH(QByteArray, fileId);
        QFETCH(int, expected);
        QTemporaryDir tmp;
        // The value goes in unquoted, so the row's own text decides its TOML type: 4321 is a
        // number and "4321" with quotes is a string.
        QVERIFY(writeFile(tmp.filePath("cf.pw.toml"),
                          "[download]\nmode = \"metadata:curseforge\"\n[update.curseforge]\nfile-id = " + fileId + "\nproject-id = 12\n"));
        Mod mod = Packwiz::V1::getIndexForMod(QDir(tmp.path()), "cf");
        QCOMPARE(mod.fileId, QVariant(expected));
        // The project id is fine in each row and must be read even when the file id beside it is
        // unusable.
        QCOMPARE(mod.projectId, QVariant(12));
    }

    void missingProjectIdAndBothProviders()
    {
        QTemporaryDir tmp;
        QDir index(tmp.path());
        QVERIFY(writeFile(tmp.filePath("noproject.pw.toml"), "[download]\nmode = \"x\"\n[update.curseforge]\nfile-id = 5\n"));
        Mod mod = Packwiz::V1::getIndexForMod(index, "noproject");
        // The providers differ here: a CurseForge table without a project id reads as 0, while a
        // Modrinth table without a mod id makes the whole record invalid.
        QCOMPARE(mod.projectId, QVariant(0));

        QVERIFY(writeFile(tmp.filePath("noid.pw.toml"), "[download]\nmode = \"url\"\n[update.modrinth]\nversion = \"v\"\n"));
        QVERIFY(!Packwiz::V1::getIndexForMod(index, "noid").isValid());

        QVERIFY(writeFile(tmp.filePath("both.pw.toml"),
                          "[download]\nmode = \"x\"\n[update.curseforge]\nfile-id = 5\nproject-id = 6\n"
                          "[update.modrinth]\nmod-id = \"m\"\nversion = \"v\"\n"));
        // With both tables present the CurseForge one wins, although a complete Modrinth table is
        // there too.
        QCOMPARE(Packwiz::V1::getIndexForMod(index, "both").provider, ModPlatform::ResourceProvider::Flame);
    }

    void writtenForm()
    {
        QTemporaryDir tmp;
        QDir index(tmp.path());
        Mod mod = modrinthRecord();
        mod.side = ModPlatform::Side::None;
        Packwiz::V1::updateModIndex(index, mod);
        const QString text = QString::fromUtf8(readFile(tmp.filePath("sodium.pw.toml")));
        // Either quote style is accepted, since both are valid TOML. The order is fixed by the
        // writer: Quilt comes first even though the record combines Fabric with Quilt.
        QVERIFY2(text.contains("x-corvanelauncher-loaders = [ 'quilt', 'fabric' ]") ||
                     text.contains("x-corvanelauncher-loaders = [ \"quilt\", \"fabric\" ]"),
                 qPrintable(text));
        QVERIFY(text.contains("side = ''") || text.contains("side = \"\""));
        // The slug lives only in the file name, so the content can't disagree with it.
        QVERIFY(!text.contains("slug"));
        QVERIFY(text.contains("[update.modrinth]"));

        Mod back = Packwiz::V1::getIndexForMod(index, "sodium");
        // Side::None doesn't survive the round trip: it is written as an empty text, which the
        // reader takes as both.
        QCOMPARE(back.side, ModPlatform::Side::Both);
        QVERIFY(back.loaders == mod.loaders);
        QCOMPARE(back.mcVersions, mod.mcVersions);
        QCOMPARE(back.releaseType.toString(), QStringLiteral("beta"));
        QCOMPARE(back.versionNumber, QStringLiteral("0.5.8"));
        QCOMPARE(back.dependencies.size(), 2);
        QCOMPARE(back.dependencies[0].version, QStringLiteral("ver1"));
        QVERIFY(back.dependencies[1].version.isNull());
        QCOMPARE(back.dependencies[1].type, ModPlatform::DependencyType::OPTIONAL);
        QCOMPARE(back.url, mod.url);

        Mod none = modrinthRecord("nodeps");
        none.dependencies.clear();
        Packwiz::V1::updateModIndex(index, none);
        // An empty list is still written out, as [].
        QVERIFY(QString::fromUtf8(readFile(tmp.filePath("nodeps.pw.toml"))).contains("x-corvanelauncher-dependencies = []"));
        QVERIFY(Packwiz::V1::getIndexForMod(index, "nodeps").dependencies.isEmpty());

        Mod cf;
        cf.slug = "jei";
        cf.provider = ModPlatform::ResourceProvider::Flame;
        cf.projectId = 238222;
        cf.fileId = 4494410;
        cf.dependencies = {{QVariant(123), ModPlatform::DependencyType::REQUIRED, QString()}};
        Packwiz::V1::updateModIndex(index, cf);
        Mod cfBack = Packwiz::V1::getIndexForMod(index, "jei");
        QCOMPARE(cfBack.projectId, QVariant(238222));
        // Dependency ids are stored as text, so the number 123 comes back as "123". The project id
        // above keeps its numeric type.
        QCOMPARE(cfBack.dependencies[0].addonId, QVariant(QStringLiteral("123")));
    }

    void refusedWrites()
    {
        QTemporaryDir tmp;
        QDir index(tmp.path());
        Mod old = modrinthRecord();
        Packwiz::V1::updateModIndex(index, old);
        const QByteArray before = readFile(tmp.filePath("sodium.pw.toml"));

        Mod noVersion = modrinthRecord();
        // The file id is the only thing missing. The write must be refused as a whole, leaving the
        // earlier file byte for byte, because a partial record would replace a usable one.
        noVersion.fileId = QString();
        MessageCapture log;
        Packwiz::V1::updateModIndex(index, noVersion);
        QCOMPARE(log.count(QtCriticalMsg, "Did not write file sodium.pw.toml because missing information!"), 1);
        QCOMPARE(readFile(tmp.filePath("sodium.pw.toml")), before);

        Mod cf;
        cf.slug = "cf";
        cf.provider = ModPlatform::ResourceProvider::Flame;
        cf.projectId = 5;
        // For CurseForge 0 means that there is no id. It is also what the reader returns for an
        // unusable value, so such a record can't be written back.
        cf.fileId = 0;
        Packwiz::V1::updateModIndex(index, cf);
        QVERIFY(!QFileInfo::exists(tmp.filePath("cf.pw.toml")));

        // A default Mod is refused with a message of its own, apart from the one for missing
        // information.
        Mod invalid;
        Packwiz::V1::updateModIndex(index, invalid);
        QCOMPARE(log.count(QtCriticalMsg, "Tried to update metadata of an invalid mod!"), 1);
    }

    void slugsStayInTheIndexFolder()
    {
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkdir("index"));
        // The index is a subfolder, so that "../outside" leads to a file that really exists one
        // level up. Writing, reading and deleting must each refuse that slug.
        QDir index(tmp.filePath("index"));
        QVERIFY(writeFile(tmp.filePath("outside.pw.toml"), minimal()));

        Mod evil = modrinthRecord("../outside");
        Packwiz::V1::updateModIndex(index, evil);
        QCOMPARE(readFile(tmp.filePath("outside.pw.toml")), minimal());
        QVERIFY(!Packwiz::V1::getIndexForMod(index, "../outside").isValid());
        QString slug = "../outside";
        Packwiz::V1::deleteModIndex(index, slug);
        QVERIFY(QFileInfo::exists(tmp.filePath("outside.pw.toml")));
        // Nothing may appear inside the folder either, for example under a changed form of the
        // slug.
        QVERIFY(index.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    void createsTheIndexFolderAndDeletes()
    {
        QTemporaryDir tmp;
        // Neither mods nor .index exists yet, so the write has to create both levels.
        QDir index(tmp.filePath("mods/.index"));
        Mod mod = modrinthRecord();
        Packwiz::V1::updateModIndex(index, mod);
        QVERIFY(QFileInfo::exists(tmp.filePath("mods/.index/sodium.pw.toml")));

        // The capital letter is deliberate: deleting finds sodium.pw.toml in another letter case,
        // as reading does.
        QString slug = "Sodium";
        Packwiz::V1::deleteModIndex(index, slug);
        QVERIFY(!QFileInfo::exists(tmp.filePath("mods/.index/sodium.pw.toml")));
        MessageCapture log;
        // Deleting again only logs a warning, which repeats the slug as it was passed in.
        Packwiz::V1::deleteModIndex(index, slug);
        QCOMPARE(log.count(QtWarningMsg), 1);
        QVERIFY(log.messages().at(0).text.contains("Tried to delete non-existent mod metadata for Sodium!"));
    }

    void platformTexts()
    {
        QCOMPARE(ModPlatform::getModLoaderFromString("quilt"), ModPlatform::ModLoaderTypes(ModPlatform::ModLoaderType::Quilt));
        QCOMPARE(ModPlatform::getModLoaderFromString("bta-babric"), ModPlatform::ModLoaderTypes(ModPlatform::ModLoaderType::BTA));
        // Loader names must match exactly. A capital letter or a name that isn't a loader gives an
        // empty set.
        QCOMPARE(ModPlatform::getModLoaderFromString("Fabric"), ModPlatform::ModLoaderTypes());
        QCOMPARE(ModPlatform::getModLoaderFromString("datapack"), ModPlatform::ModLoaderTypes());
        QCOMPARE(ModPlatform::DependencyTypeUtils::fromString("include"), ModPlatform::DependencyType::INCLUDE);
        QCOMPARE(ModPlatform::DependencyTypeUtils::fromString(""), ModPlatform::DependencyType::UNKNOWN);
        // The cast makes a value that matches no named type. The conversion must still return a
        // usable text for it.
        QCOMPARE(ModPlatform::DependencyTypeUtils::toString(static_cast<ModPlatform::DependencyType>(9)), QStringLiteral("UNKNOWN"));
        QCOMPARE(ModPlatform::SideUtils::fromString("both"), ModPlatform::Side::Both);
        QCOMPARE(ModPlatform::SideUtils::toString(ModPlatform::Side::Server), QStringLiteral("server"));
    }

    // Parts are compared as numbers: 1.9 comes directly before 1.10, which plain text order would
    // reverse, and 1.20 comes before the longer 1.20.1. The name with a letter is there because
    // std::sort needs a consistent order for whatever it is given; its own place isn't checked.
    void versionOrder()
    {
        QStringList versions = {"1.20.1", "1.9", "1.10", "1.20", "b1.7.3"};
        std::sort(versions.begin(), versions.end(), Packwiz::sortMCVersions);
        QCOMPARE(versions.indexOf("1.9"), versions.indexOf("1.10") - 1);
        QVERIFY(versions.indexOf("1.20") < versions.indexOf("1.20.1"));
    }
};

QTEST_GUILESS_MAIN(PackwizIndexTest)
#include "tst_PackwizIndex.moc"
