/*
 * Runs the four mod metadata readers in ModUtils on real files and on small inline documents, and
 * compares the fields of the ModDetails they return. Most checks are table driven: Qt Test calls
 * the slot ending in _data first, then runs the slot of the same name once per row, where QFETCH
 * picks up the columns. Inputs pass as raw bytes, from the fixture helper or built in the test,
 * straight to a reader. Tests that care about warnings put a MessageCapture in place before
 * calling the reader and count its messages afterwards. The last group tests how ModLicense splits
 * a licence text.
 */
#include <QFile>
#include <QTest>

#include "MessageCapture.h"
#include "TestUtil.h"
#include "content/ModUtils.h"

// The licenceText table has a ModLicense column, and Qt Test stores column values through the
// meta-type system. The macro has to stand outside any namespace and ahead of the first addColumn
// that uses the type.
Q_DECLARE_METATYPE(ModLicense)

namespace {

// Takes the bare file name below content/. The names put the metadata format before the double
// hyphen and the mod after it, so one mod can have a file for several readers.
QByteArray fixture(const QString& name)
{
    return TestUtil::readData("content/" + name);
}

// Ordinary literals: moc loses its way in raw strings that hold a double slash.
const QByteArray s_fabricLicences =
    "{\"schemaVersion\":1,\"id\":\"ex\",\"license\":[\"MIT\",{\"name\":\"Custom\",\"url\":\"https://example.com/licence\"},5]}";
// The first three keys must stay above [[mods]], since TOML assigns any key after that header to
// the mods table. Two of them occur at both levels: issueTrackerURL as a string twice, authors as
// an array above and as a string below. The licence occurs just at the top and logoFile just in
// the table.
const QByteArray s_topLevelToml =
    "authors = [\"A\", \"B\"]\n"
    "issueTrackerURL = \"https://example.com/issues\"\n"
    "license = \"MIT (https://opensource.org/licenses/MIT)\"\n"
    "[[mods]]\n"
    "modId = \"examplemod\"\n"
    "authors = \"C\"\n"
    "issueTrackerURL = \"https://other.example.com\"\n"
    "logoFile = \"logo.png\"\n"
    "";

}  // namespace

// Qt Test finds the tests by looking up private slots, so a test moved out of this section would
// silently stop running. The tests share no mutable state: each builds or loads its own input, and
// the constants above are read-only, so they can run singly or in another order.
class ModMetadataReadersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---- Fabric ----

    void fabricRealFiles_data()
    {
        // The values streamed into each row below must follow these columns in number, order and
        // type. A plain literal is stored as a QString, which is why tables with a QByteArray
        // column wrap their literals explicitly.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("modId");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("authors");
        QTest::addColumn<QString>("homeurl");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QStringList>("dependencies");

        QTest::newRow("authors as object and string")
            << "fabric.mod.json--cardinal-components-api"
            << "cardinal-components"
            << "5.2.3" << QStringList{"UpcraftLP", "Pyrofab"} << "https://www.curseforge.com/minecraft/mc-mods/cardinal-components"
            << "assets/cardinal-components/icon.png" << QStringList{};
        QTest::newRow("nested jars and escaped ranges") << "fabric.mod.json--fabric-api"
                                                        << "fabric-api"
                                                        << "0.92.5+1.20.1" << QStringList{"FabricMC"} << "https://fabricmc.net"
                                                        << "assets/fabric/icon.png" << QStringList{"java"};
        QTest::newRow("depends values as arrays")
            << "fabric.mod.json--iris"
            << "iris"
            << "1.7.6+mc1.20.1" << QStringList{"coderbot", "IMS212", "Justsnoopy30", "FoundationGames"}
            << "https://github.com/IrisShaders/Iris"
            << "assets/iris/iris-logo.png" << QStringList{"sodium"};
        QTest::newRow("only fabric modules as dependencies")
            << "fabric.mod.json--modmenu"
            << "modmenu"
            << "7.2.2" << QStringList{"Prospector", "haykam821", "TerraformersMC"} << "https://modrinth.com/mod/modmenu"
            << "assets/modmenu/icon.png" << QStringList{};
        // A line feed inside a JSON string has to be escaped according to the standard, so this
        // row passes just when the reader copes with unescaped ones.
        QTest::newRow("raw line feeds in a string")
            << "fabric.mod.json--cccbridge"
            << "cccbridge"
            << "1.6.2b-fabric" << QStringList{"Sammy L. Koch", "Luke A. Hanssen"} << "https://tweaked-programs.cc/"
            << "iconHD.png" << QStringList{"computercraft", "create", "java"};
        QTest::newRow("compact line") << "fabric.mod.json--xaeros-map-server-utils"
                                      << "mr_xaeros_mapserverutils"
                                      << "1.0.1" << QStringList{"xxtg666"} << "https://modrinth.com/datapack/xaeros-map-server-utils"
                                      << "xaeros-map-server-utils_pack.png" << QStringList{};
    }
    void fabricRealFiles()
    {
        // QFETCH declares a local variable named after the column, so name and type have to match
        // the addColumn call. QCOMPARE leaves the function on the first mismatch, which means the
        // later fields of that row go unchecked until the earlier one is right.
        QFETCH(QString, file);
        const ModDetails details = ModUtils::ReadFabricModInfo(fixture(file));
        QFETCH(QString, modId);
        QCOMPARE(details.mod_id, modId);
        QFETCH(QString, version);
        QCOMPARE(details.version, version);
        QFETCH(QStringList, authors);
        QCOMPARE(details.authors, authors);
        QFETCH(QString, homeurl);
        QCOMPARE(details.homeurl, homeurl);
        QFETCH(QString, icon);
        QCOMPARE(details.icon_file, icon);
        QFETCH(QStringList, dependencies);
        QCOMPARE(details.dependencies, dependencies);
        // Name and licences have no column of their own. Each row merely has to give some name and
        // exactly one licence, so a new file with two licences would need this check changed.
        QVERIFY(!details.name.isEmpty());
        QCOMPARE(details.licenses.size(), 1);
    }

    void fabricKeepsTheDescriptionWithItsLineBreaks()
    {
        // Uses the same file as the raw line feeds row. The two line feeds in the expected text
        // show that the breaks must survive reading and may not be turned into spaces or dropped.
        const ModDetails details = ModUtils::ReadFabricModInfo(fixture("fabric.mod.json--cccbridge"));
        QCOMPARE(details.description,
                 QString("This mod adds compatibility between the ComputerCraft and Create mod!\n\nCopyright 2023 Sammy L. Koch"));
        QCOMPARE(details.issue_tracker, QString("https://github.com/tweaked-programs/cccbridge/issues"));
        QCOMPARE(details.licenses.first().id, QString("Apache-2.0"));
    }

    // Id, version, name and description are expected whatever the schema version is, while authors
    // and depends count just when schemaVersion is the number 1. The text "1" is treated like an
    // absent key, with no conversion.
    void fabricSchemaVersionGatesTheLaterKeys_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("laterKeysRead");
        // Has no outer braces, so that each row can open the object itself, with or without a
        // schemaVersion key in front of the shared keys.
        const QByteArray body = R"~("id":"ex","version":"1.0","name":"Ex","description":"d","authors":["A"],"depends":{"lib":"*"})~";
        QTest::newRow("absent") << "{" + body + "}" << false;
        QTest::newRow("as a string") << R"~({"schemaVersion":"1",)~" + body + "}" << false;
        QTest::newRow("one") << R"~({"schemaVersion":1,)~" + body + "}" << true;
    }
    void fabricSchemaVersionGatesTheLaterKeys()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, laterKeysRead);
        const ModDetails details = ModUtils::ReadFabricModInfo(json);
        QCOMPARE(details.mod_id, QString("ex"));
        QCOMPARE(details.version, QString("1.0"));
        QCOMPARE(details.name, QString("Ex"));
        QCOMPARE(details.description, QString("d"));
        QCOMPARE(details.authors, laterKeysRead ? QStringList{"A"} : QStringList{});
        QCOMPARE(details.dependencies, laterKeysRead ? QStringList{"lib"} : QStringList{});
    }

    void fabricNameFallsBackToTheId()
    {
        // An absent name takes the id, but a name of the wrong type gives an empty one: with
        // "name":5 the result is not "ex". A fallback that merely tested for an empty string would
        // break the second check.
        QCOMPARE(ModUtils::ReadFabricModInfo(R"~({"id":"ex"})~").name, QString("ex"));
        QCOMPARE(ModUtils::ReadFabricModInfo(R"~({"id":"ex","name":5})~").name, QString());
    }

    void fabricDependenciesLeaveOutTheLoaderAndGame()
    {
        // Of the five keys, fabricloader, fabric-api and minecraft are dropped while java stays.
        // The result is in alphabetical order and not in that of the document, where java stands
        // before examplelib.
        const ModDetails details = ModUtils::ReadFabricModInfo(
            R"~({"schemaVersion":1,"id":"ex","depends":{"fabricloader":"*","fabric-api":"*","minecraft":"1.20","java":">=17","examplelib":"*"}})~");
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // braced list at its comma and hand QCOMPARE three arguments. Lists with one element do
        // without them.
        QCOMPARE(details.dependencies, (QStringList{"examplelib", "java"}));
    }

    void fabricLicences()
    {
        // The array mixes three kinds of entry. A plain string fills the first, second and fourth
        // values of ModLicense, an object fills the first from its name and the third from its
        // url, and the number 5 is skipped, which leaves two licences out of three entries.
        const ModDetails details = ModUtils::ReadFabricModInfo(s_fabricLicences);
        QCOMPARE(details.licenses.size(), 2);
        QCOMPARE(details.licenses.at(0), ModLicense("MIT", "MIT", "", "MIT"));
        QCOMPARE(details.licenses.at(1), ModLicense("Custom", "", "https://example.com/licence", ""));
    }

    void fabricIcon_data()
    {
        // This column holds a JSON fragment that is pasted in as the value of the icon key, so a
        // plain path needs its own quotes.
        QTest::addColumn<QByteArray>("icon");
        QTest::addColumn<QString>("expected");
        // Sizes must be compared as numbers. As text, "32x32" sorts after "128x128", and it is
        // also the last key in the document, so either shortcut would give m.png in place of
        // l.png.
        QTest::newRow("largest size") << QByteArray(R"~({"16x16":"s.png","128x128":"l.png","32x32":"m.png"})~") << "l.png";
        // A size with unequal sides is passed over even when it is the sole entry, whereas a key
        // that is no size at all, as in the next row, is accepted.
        QTest::newRow("not square") << QByteArray(R"~({"64x32":"w.png"})~") << "";
        QTest::newRow("named key") << QByteArray(R"~({"large":"big.png"})~") << "big.png";
        QTest::newRow("path") << QByteArray(R"~("icon.png")~") << "icon.png";
        QTest::newRow("number") << QByteArray("5") << "";
    }
    void fabricIcon()
    {
        QFETCH(QByteArray, icon);
        QFETCH(QString, expected);
        QCOMPARE(ModUtils::ReadFabricModInfo(R"~({"schemaVersion":1,"id":"ex","icon":)~" + icon + "}").icon_file, expected);
    }

    void fabricMalformedInputGivesEmptyDetails_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("array") << QByteArray("[1,2]");
        // The id has begun when the input ends, yet no part of it may show up in the result: a
        // document that fails to parse gives empty details.
        QTest::newRow("cut short") << QByteArray("{\"schemaVersion\":1,\"id\":\"ex");
        // The length has to be given because the first byte is zero. Without it QByteArray would
        // stop there, and the row would merely repeat the empty one.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
    }
    void fabricMalformedInputGivesEmptyDetails()
    {
        QFETCH(QByteArray, json);
        const ModDetails details = ModUtils::ReadFabricModInfo(json);
        QVERIFY(details.mod_id.isEmpty());
        QVERIFY(details.name.isEmpty());
    }

    // Addresses become links: anything but http and https is dropped.
    void homePagesMustBeWebAddresses_data()
    {
        QTest::addColumn<QString>("homepage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("https") << "https://example.com/mod"
                               << "https://example.com/mod";
        // The scheme is matched without regard to case, but the address comes back as it was
        // written and is not put into lower case.
        QTest::newRow("http in capitals") << "HTTP://example.com"
                                          << "HTTP://example.com";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("custom scheme") << "steam://run/1"
                                       << "";
        // A web scheme alone is not enough: with no host after it, the address is dropped as well.
        QTest::newRow("no host") << "https://"
                                 << "";
    }
    void homePagesMustBeWebAddresses()
    {
        QFETCH(QString, homepage);
        QFETCH(QString, expected);
        // QString::arg replaces each occurrence of %1, so one call fills both homepage and issues
        // and a single row covers both fields. The address goes in unescaped, so a row containing
        // a quote or a backslash would have to bring its own JSON escaping.
        const QByteArray json =
            QStringLiteral(R"~({"schemaVersion":1,"id":"ex","contact":{"homepage":"%1","issues":"%1"}})~").arg(homepage).toUtf8();
        const ModDetails details = ModUtils::ReadFabricModInfo(json);
        QCOMPARE(details.homeurl, expected);
        QCOMPARE(details.issue_tracker, expected);
    }

    // ---- Quilt ----

    void quiltRealFile()
    {
        // The same mod also has Fabric and TOML files, in the compact line row and the two inline
        // array rows. Id, version, authors, home page, icon and dependencies are expected to be
        // equal in all of them, so a difference points to one reader departing from the others.
        const ModDetails details = ModUtils::ReadQuiltModInfo(fixture("quilt.mod.json--xaeros-map-server-utils"));
        QCOMPARE(details.mod_id, QString("mr_xaeros_mapserverutils"));
        QCOMPARE(details.version, QString("1.0.1"));
        QCOMPARE(details.name, QString("Xaero's Map Server Utils"));
        QCOMPARE(details.authors, QStringList{"xxtg666"});
        QCOMPARE(details.homeurl, QString("https://modrinth.com/datapack/xaeros-map-server-utils"));
        QCOMPARE(details.icon_file, QString("xaeros-map-server-utils_pack.png"));
        // "quilt_resource_loader ... unless fabric-resource-loader-v0": a loader module either way.
        QCOMPARE(details.dependencies, QStringList{});
    }

    void quiltContributorsAreSortedAndNameFallsBack()
    {
        // Contributors is an object from name to role. The names become the authors and the roles
        // are dropped. Bob stands first in the document but Alice comes first in the result. With
        // no name in the metadata, the id is used, as in the Fabric reader.
        const ModDetails details = ModUtils::ReadQuiltModInfo(
            R"~({"schema_version":1,"quilt_loader":{"id":"examplemod","version":"1.0","metadata":{"contributors":{"Bob":"Owner","Alice":"Artist"}}}})~");
        QCOMPARE(details.authors, (QStringList{"Alice", "Bob"}));
        QCOMPARE(details.name, QString("examplemod"));
    }

    void quiltDependencies()
    {
        // Entries may be plain ids or objects. The loader and the game are dropped, so is
        // examplelib because it is optional, and the number 7 is skipped without ending the list.
        // Unlike in the Fabric reader, fabric-api is kept here.
        const ModDetails details = ModUtils::ReadQuiltModInfo(
            R"~({"schema_version":1,"quilt_loader":{"id":"ex","version":"1","depends":["quilt_loader","minecraft","fabric-api",{"id":"examplelib","optional":true},{"id":"other"},7]}})~");
        QCOMPARE(details.dependencies, (QStringList{"fabric-api", "other"}));
    }

    // A missing or mistyped required value ends the reading with a warning, but what was read
    // before it stays in the result. The order of reads inside the reader is therefore part of
    // what is tested: with a numeric homepage the id "ex" and the description "d" have already
    // been stored.
    void quiltRequiredValuesStopTheReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("modId");
        QTest::addColumn<QString>("description");
        QTest::newRow("no version") << QByteArray(R"~({"schema_version":1,"quilt_loader":{"id":"ex"}})~") << "Mod version is not a string"
                                    << "ex"
                                    << "";
        QTest::newRow("numeric homepage")
            << QByteArray(
                   R"~({"schema_version":1,"quilt_loader":{"id":"ex","version":"1","metadata":{"description":"d","contact":{"homepage":5}}}})~")
            << "Value is not a string"
            << "ex"
            << "d";
        QTest::newRow("loader not an object") << QByteArray(R"~({"schema_version":1,"quilt_loader":[]})~")
                                              << "Quilt mod info is not an object"
                                              << ""
                                              << "";
        QTest::newRow("not an object") << QByteArray("[]") << "quilt.mod.json is not an object"
                                       << ""
                                       << "";
    }
    void quiltRequiredValuesStopTheReading()
    {
        QFETCH(QByteArray, json);
        // Has to exist before the reader is called, since the warning is issued during that call.
        MessageCapture capture;
        const ModDetails details = ModUtils::ReadQuiltModInfo(json);
        QFETCH(QString, warning);
        QCOMPARE(capture.count(QtWarningMsg, "Unable to parse mod info: " + warning), 1);
        QFETCH(QString, modId);
        QCOMPARE(details.mod_id, modId);
        QFETCH(QString, description);
        QCOMPARE(details.description, description);
        QVERIFY(details.homeurl.isEmpty());
    }

    void quiltOtherSchemaVersionsAreIgnoredSilently()
    {
        // A schema version other than the supported one is no error: version 2 gives empty details
        // and no warning, although the rest of the document is well formed. This differs from a
        // quilt_loader of the wrong type, which does warn.
        MessageCapture capture;
        const ModDetails details = ModUtils::ReadQuiltModInfo(R"~({"schema_version":2,"quilt_loader":{"id":"ex","version":"1"}})~");
        QVERIFY(details.mod_id.isEmpty());
        QCOMPARE(capture.count(QtWarningMsg), 0);
    }

    // ---- mods.toml ----

    void tomlRealFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("modId");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("authors");
        QTest::addColumn<QString>("homeurl");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QStringList>("dependencies");

        // The reader hands the placeholder on exactly as it stands in the file. Filling in the
        // real version is not its job, so callers must expect such text in the version field.
        QTest::newRow("jar version placeholder")
            << "mods.toml--appleskin"
            << "appleskin"
            << "${file.jarVersion}" << QStringList{"squeek"} << "https://github.com/squeek502/AppleSkin"
            << "" << QStringList{};
        QTest::newRow("neoforge") << "neoforge.mods.toml--appleskin"
                                  << "appleskin"
                                  << "${file.jarVersion}" << QStringList{"squeek"} << "https://github.com/squeek502/AppleSkin"
                                  << "" << QStringList{};
        // The authors value is one string naming three parties, and it stays one list element. The
        // reader splits neither at commas nor at "and".
        QTest::newRow("mandatory dependencies")
            << "mods.toml--create-alloyed"
            << "alloyed"
            << "1.19.2" << QStringList{"Fortress Nebula, SpottyTheTurtle, and Bagels"} << "https://github.com/MythrilBagels/Create-Alloyed"
            << "alloyed.png" << QStringList{"create", "flywheel"};
        QTest::newRow("inline array of mods") << "mods.toml--xaeros-map-server-utils"
                                              << "mr_xaeros_mapserverutils"
                                              << "1.0.1" << QStringList{"xxtg666"}
                                              << "https://modrinth.com/datapack/xaeros-map-server-utils"
                                              << "xaeros-map-server-utils_pack.png" << QStringList{};
        QTest::newRow("neoforge inline array") << "neoforge.mods.toml--xaeros-map-server-utils"
                                               << "mr_xaeros_mapserverutils"
                                               << "1.0.1" << QStringList{"xxtg666"}
                                               << "https://modrinth.com/datapack/xaeros-map-server-utils"
                                               << "xaeros-map-server-utils_pack.png" << QStringList{};
        // The quoted "dependencies.x" is a key of its own, not the dependencies table.
        QTest::newRow("quoted dotted key") << "mods.toml--yet-another-config-lib"
                                           << "yet_another_config_lib_v3"
                                           << "3.6.6+1.20.1-fabric" << QStringList{"isXander"} << ""
                                           << "yacl-128x.png" << QStringList{};
    }
    void tomlRealFiles()
    {
        QFETCH(QString, file);
        const ModDetails details = ModUtils::ReadMCModTOML(fixture(file));
        QFETCH(QString, modId);
        QCOMPARE(details.mod_id, modId);
        QFETCH(QString, version);
        QCOMPARE(details.version, version);
        QFETCH(QStringList, authors);
        QCOMPARE(details.authors, authors);
        QFETCH(QString, homeurl);
        QCOMPARE(details.homeurl, homeurl);
        QFETCH(QString, icon);
        QCOMPARE(details.icon_file, icon);
        QFETCH(QStringList, dependencies);
        QCOMPARE(details.dependencies, dependencies);
        QVERIFY(!details.name.isEmpty());
        QVERIFY(!details.description.isEmpty());
        QCOMPARE(details.licenses.size(), 1);
    }

    void tomlTopLevelValuesComeFirst()
    {
        // The issue tracker comes from the top level although the mods table has one too, and the
        // licence is found there as well. Authors come from the table, where the value is a
        // string, and not from the array at the top. The logo shows that the table is still
        // consulted for a key the top level lacks.
        const ModDetails details = ModUtils::ReadMCModTOML(s_topLevelToml);
        QCOMPARE(details.authors, QStringList{"C"});
        QCOMPARE(details.issue_tracker, QString("https://example.com/issues"));
        QCOMPARE(details.licenses, (QList<ModLicense>{ModLicense("MIT", "MIT", "https://opensource.org/licenses/MIT", "MIT")}));
        QCOMPARE(details.icon_file, QString("logo.png"));
    }

    void tomlDisplayUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no scheme") << "example.com/mod"
                                   << "http://example.com/mod";
        QTest::newRow("https") << "https://example.com"
                               << "https://example.com";
        QTest::newRow("https in capitals") << "HTTPS://example.com"
                                           << "HTTPS://example.com";
        QTest::newRow("ftp") << "ftp://example.com"
                             << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void tomlDisplayUrl()
    {
        QFETCH(QString, url);
        // The address is placed inside a quoted TOML string without escaping, so rows have to
        // avoid quotes and backslashes or escape them first.
        const ModDetails details = ModUtils::ReadMCModTOML("[[mods]]\nmodId=\"ex\"\ndisplayURL=\"" + url.toUtf8() + "\"\n");
        QFETCH(QString, expected);
        QCOMPARE(details.homeurl, expected);
    }

    void tomlDependencies_data()
    {
        QTest::addColumn<QByteArray>("dependencies");
        QTest::addColumn<QStringList>("expected");
        // Either key can make a dependency required: mandatory = true or type = "required". The
        // forge entry is left out of the result even though it is mandatory.
        QTest::newRow("table under the mod id") << QByteArray(R"~(
[[dependencies.examplemod]]
modId = "forge"
mandatory = true
[[dependencies.examplemod]]
modId = "examplelib"
type = "required"
)~") << QStringList{"examplelib"};
        // Entry "a" is kept because mandatory is true, although its type says optional. Entry "b"
        // is left out since the type is compared with its case, and "c" is left out since "true"
        // in quotes is a string and not a boolean.
        QTest::newRow("type beats mandatory") << QByteArray(R"~(
[[dependencies.examplemod]]
modId = "a"
type = "optional"
mandatory = true
[[dependencies.examplemod]]
modId = "b"
type = "REQUIRED"
[[dependencies.examplemod]]
modId = "c"
mandatory = "true"
)~") << QStringList{"a"};
        // The document describes examplemod but has dependencies just for othermod. With no table
        // under its own id, the reader takes the entries of the other one.
        QTest::newRow("first other entry") << QByteArray(R"~(
[[dependencies.othermod]]
modId = "lib"
mandatory = true
)~") << QStringList{"lib"};
        // Here dependencies is itself the array, with no mod id below it. Repeated ids are kept as
        // they come, and the entry whose modId is a number is skipped, so three entries give "lib"
        // twice.
        QTest::newRow("top-level array") << QByteArray(R"~(
[[dependencies]]
modId = "lib"
mandatory = true
[[dependencies]]
modId = "lib"
mandatory = true
[[dependencies]]
modId = 5
mandatory = true
)~") << QStringList{"lib", "lib"};
        QTest::newRow("not a list") << QByteArray("dependencies = 5\n") << QStringList{};
    }
    void tomlDependencies()
    {
        QFETCH(QByteArray, dependencies);
        const QByteArray mods = "[[mods]]\nmodId = \"examplemod\"\n";
        // A plain key has to come before the [[mods]] header or it would become part of that
        // table. The [[dependencies]] blocks name their own place and may follow it. They start
        // with a line feed from the raw string, so the prefix test is false for them.
        const QByteArray toml =
            dependencies.startsWith("dependencies =") ? QByteArray(dependencies + mods) : QByteArray(mods + dependencies);
        QFETCH(QStringList, expected);
        QCOMPARE(ModUtils::ReadMCModTOML(toml).dependencies, expected);
    }

    void tomlMalformed_data()
    {
        QTest::addColumn<QByteArray>("toml");
        QTest::addColumn<QString>("warning");
        // This row and the next are not valid TOML and are rejected without a warning. The three
        // after them parse correctly but lack a usable first mods table, and each has its own
        // message.
        QTest::newRow("syntax error") << QByteArray("[[mods]\nmodId=") << "";
        QTest::newRow("invalid UTF-8") << QByteArray("modId = \"\xff\"\n") << "";
        QTest::newRow("no mods") << QByteArray("modLoader = \"javafml\"\n") << "Corrupted mods.toml? Couldn't find [[mods]] array!";
        QTest::newRow("empty mods") << QByteArray("mods = []\n") << "Corrupted mods.toml? [[mods]] didn't have an element at index 0!";
        QTest::newRow("mods of strings") << QByteArray("mods = [\"a\"]\n") << "Corrupted mods.toml? [[mods]] was not a table!";
    }
    void tomlMalformed()
    {
        QFETCH(QByteArray, toml);
        QFETCH(QString, warning);
        MessageCapture capture;
        const ModDetails details = ModUtils::ReadMCModTOML(toml);
        QVERIFY(details.mod_id.isEmpty());
        // A row with no warning text requires complete silence, so any warning at all fails it.
        // The other rows require their message to appear exactly once, which also catches a reader
        // that reports the same problem twice.
        if (warning.isEmpty())
            QCOMPARE(capture.count(QtWarningMsg), 0);
        else
            QCOMPARE(capture.count(QtWarningMsg, warning), 1);
    }

    void tomlValuesOfOtherTypesCountAsAbsent()
    {
        // Version is a TOML float here and is not converted to text. A value of the wrong type
        // does not end the reading, as it does for Quilt, so displayName is still picked up.
        const ModDetails details = ModUtils::ReadMCModTOML("[[mods]]\nmodId = 5\nversion = 1.0\ndisplayName = \"Ex\"\n");
        QVERIFY(details.mod_id.isEmpty());
        QVERIFY(details.version.isEmpty());
        QCOMPARE(details.name, QString("Ex"));
    }

    // ---- mcmod.info ----

    void mcmodInfoRealFile()
    {
        const ModDetails details = ModUtils::ReadMCModInfo(fixture("mcmod.info--buildcraft"));
        QCOMPARE(details.mod_id, QString("buildcraftlib"));
        QCOMPARE(details.name, QString("BuildCraft Lib"));
        QCOMPARE(details.version, QString("$version"));
        QCOMPARE(details.homeurl, QString("http://www.mod-buildcraft.com/"));
        QCOMPARE(details.authors, (QStringList{"SpaceToad", "BuildCraft Team"}));
        QCOMPARE(details.icon_file, QString("assets/buildcraft/logo.png"));
        QCOMPARE(details.dependencies, QStringList{});
    }

    void mcmodInfoEntries_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("modId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("homeurl");
        QTest::addColumn<QStringList>("authors");
        QTest::addColumn<QStringList>("dependencies");
        // The mod_ prefix is cut from the id, and the name "Example Mod" is discarded. The name
        // then stays empty: unlike the Fabric and Quilt readers, this one does not fall back to
        // the id, as the other rows show too.
        QTest::newRow("prefixed id, example name") << QByteArray(R"~({"modid":"mod_Example","name":"Example Mod"})~") << "Example"
                                                   << ""
                                                   << "" << QStringList{} << QStringList{};
        QTest::newRow("url trimmed and given a scheme") << QByteArray(R"~({"modid":"a","url":"  example.com "})~") << "a"
                                                        << ""
                                                        << "http://example.com" << QStringList{} << QStringList{};
        QTest::newRow("url not on the web") << QByteArray(R"~({"modid":"a","url":"javascript:alert(1)"})~") << "a"
                                            << ""
                                            << "" << QStringList{} << QStringList{};
        // An empty authorList gives way to authors. The number in that list is not skipped but
        // turns into an empty string, so the result has two elements and keeps the positions of
        // the document.
        QTest::newRow("authors when authorList is empty") << QByteArray(R"~({"modid":"a","authorList":[],"authors":["X",5]})~") << "a"
                                                          << ""
                                                          << "" << QStringList{"X", ""} << QStringList{};
        // The presence of requiredMods decides, not its content: although it is empty, "b" from
        // dependencies is ignored. This is the opposite of how an empty authorList is handled.
        QTest::newRow("required mods win") << QByteArray(R"~({"modid":"a","requiredMods":[],"dependencies":["b"]})~") << "a"
                                           << ""
                                           << "" << QStringList{} << QStringList{};
        // An entry can carry an ordering word up to a colon, a mod_ prefix and a version range
        // from the @ on. "after:mod_Foo@[1.0,)" loses all three and leaves "Foo". Five entries
        // give three results, with Forge listed once.
        QTest::newRow("dependency forms") << QByteArray(
                                                 "{\"modid\":\"a\",\"dependencies\":[\"after:mod_Foo@[1.0,)\",\"required-after:Forge@[10."
                                                 "13,)\",\"Forge\",\"mod_MinecraftForge\",\"Bar\"]}")
                                          << "a"
                                          << ""
                                          << "" << QStringList{} << QStringList{"Foo", "Forge", "Bar"};
    }
    void mcmodInfoEntries()
    {
        QFETCH(QByteArray, entry);
        const ModDetails details = ModUtils::ReadMCModInfo("[" + entry + "]");
        QFETCH(QString, modId);
        QCOMPARE(details.mod_id, modId);
        QFETCH(QString, name);
        QCOMPARE(details.name, name);
        QFETCH(QString, homeurl);
        QCOMPARE(details.homeurl, homeurl);
        QFETCH(QStringList, authors);
        QCOMPARE(details.authors, authors);
        QFETCH(QStringList, dependencies);
        QCOMPARE(details.dependencies, dependencies);
    }

    void mcmodInfoObjectLayout_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("warnings");
        QTest::addColumn<QString>("modId");
        QTest::newRow("version 2") << QByteArray(R"~({"modListVersion":2,"modList":[{"modid":"a"}]})~") << 0 << "a";
        QTest::newRow("version 2 as text") << QByteArray(R"~({"modListVersion":"2","modList":[{"modid":"a"}]})~") << 0 << "a";
        // An older version still gives the mod, but with three warnings. The count is exact, so
        // adding or merging messages in the reader means changing this number.
        QTest::newRow("version 1 still read") << QByteArray(R"~({"modListVersion":1,"modList":[{"modid":"a"}]})~") << 3 << "a";
        // With both version keys present, modinfoversion decides: its 2 outweighs the 1 in
        // modListVersion, hence no warnings. The row also shows that the list is found under
        // modlist in lower case.
        QTest::newRow("modinfoversion first") << QByteArray(R"~({"modinfoversion":2,"modListVersion":1,"modlist":[{"modid":"b"}]})~") << 0
                                              << "b";
        // An object where the list should be is treated as having no mods, without a warning.
        QTest::newRow("no list") << QByteArray(R"~({"modListVersion":2,"modList":{}})~") << 0 << "";
    }
    void mcmodInfoObjectLayout()
    {
        QFETCH(QByteArray, json);
        MessageCapture capture;
        const ModDetails details = ModUtils::ReadMCModInfo(json);
        QFETCH(int, warnings);
        QCOMPARE(capture.count(QtWarningMsg), warnings);
        QFETCH(QString, modId);
        QCOMPARE(details.mod_id, modId);
    }

    void mcmodInfoMalformed_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not JSON") << QByteArray("{modid: a");
        QTest::newRow("empty list") << QByteArray("[]");
        QTest::newRow("list of texts") << QByteArray(R"~(["a"])~");
        QTest::newRow("a number") << QByteArray("5");
    }
    void mcmodInfoMalformed()
    {
        QFETCH(QByteArray, json);
        // These inputs must fail without a warning, including the list whose first element is a
        // string. The TOML reader does warn in the comparable case of mods holding strings.
        MessageCapture capture;
        QVERIFY(ModUtils::ReadMCModInfo(json).mod_id.isEmpty());
        QCOMPARE(capture.count(QtWarningMsg), 0);
    }

    // ---- licences ----

    void licenceText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ModLicense>("expected");
        // One word followed by a web link is split in two: the parentheses go, the link becomes
        // the third value and the word fills the other three.
        QTest::newRow("word and link") << "MIT (https://opensource.org/licenses/MIT)"
                                       << ModLicense("MIT", "MIT", "https://opensource.org/licenses/MIT", "MIT");
        // Several words without a link stay whole. They fill the first and fourth values but not
        // the second, which in these rows is set just for a single word.
        QTest::newRow("three words") << "GNU LGPL 3" << ModLicense("GNU LGPL 3", "", "", "GNU LGPL 3");
        QTest::newRow("only a link") << "https://example.com/l" << ModLicense("", "", "https://example.com/l", "");
        // The last part is no web address, so nothing is split off: the full text, with %0A still
        // encoded, is kept as the name and the link stays empty.
        QTest::newRow("not a web link") << "Custom javascript://x/%0Aalert(1)"
                                        << ModLicense("Custom javascript://x/%0Aalert(1)", "", "", "Custom javascript://x/%0Aalert(1)");
        // The double space has to survive, so the text may not be simplified or rebuilt from its
        // words.
        QTest::newRow("two spaces") << "All  Rights" << ModLicense("All  Rights", "", "", "All  Rights");
    }
    void licenceText()
    {
        QFETCH(QString, text);
        QFETCH(ModLicense, expected);
        QCOMPARE(ModLicense(text), expected);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// defined in a .cpp file, so the moc output has to be included after it, or the meta-object code
// would be missing at link time.
QTEST_GUILESS_MAIN(ModMetadataReadersTest)
#include "tst_ModMetadataReaders.moc"
