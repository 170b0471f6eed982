/*
 * Feeds small JSON documents built in memory to loadVersion and checks the resulting PackVersion,
 * or the exact text of the exception it throws. Helper functions start from a document that loads
 * and add or replace keys, so a test states little more than what it is about. The tests share no
 * state, since each load fills a fresh PackVersion. Together they separate three outcomes for odd
 * input: an exception, a silent fallback to a default, and an Unknown enum value with the raw text
 * kept.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "Json.h"
#include "atlauncher/ATLPackManifest.h"

using namespace ATLauncher;

// QTest::addColumn and QFETCH pass values through the metatype system, and the failure table
// stores whole JSON documents in a column.
Q_DECLARE_METATYPE(QJsonObject)

namespace {

// Other documents are built by adding to this one, so it must keep loading without error. If it
// stopped doing so, the failure rows would report this problem instead of their own.
QJsonObject minimal()
{
    return QJsonObject{{"version", "1.0.0"}, {"minecraft", "1.12.2"}};
}

// Builds a mod entry that loads as it stands, then applies the extra keys on top. It can add or
// replace keys but not remove them.
QJsonObject mod(QJsonObject extra = {})
{
    QJsonObject object{{"name", "Mod"}, {"version", "1"}, {"url", "m.jar"}, {"file", "m.jar"}, {"download", "server"}, {"type", "mods"}};
    // insert() replaces the value of a key that is already there, so mod({{"type", "extract"}})
    // ends up with "extract" and not "mods".
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// The base is taken by value, so the insert changes a copy and the caller's object stays as it
// was.
QJsonObject with(QJsonObject base, const QString& key, const QJsonValue& value)
{
    base.insert(key, value);
    return base;
}

QJsonObject withMods(const QJsonArray& mods)
{
    return with(minimal(), "mods", mods);
}

// The version starts default-constructed, so a key that is absent or skipped shows up as the
// member's default. Exceptions from loadVersion pass through to the test.
PackVersion read(const QJsonObject& object)
{
    PackVersion version;
    loadVersion(version, object);
    return version;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data runs first and fills
// the table for the slot it is named after, which then runs once per row, so the two names must
// change together.
class ATLPackManifestTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pins the defaults for absent optional keys: empty strings and lists, false, and a zero file
    // size.
    void minimalDocument()
    {
        const PackVersion v = read(minimal());
        QCOMPARE(v.version, QStringLiteral("1.0.0"));
        QCOMPARE(v.minecraft, QStringLiteral("1.12.2"));
        QVERIFY(v.loader.type.isEmpty());
        QVERIFY(v.libraries.isEmpty());
        QVERIFY(v.mods.isEmpty());
        QVERIFY(!v.noConfigs);
        QCOMPARE(v.configs.filesize, 0);
        QVERIFY(v.configs.sha1.isEmpty());
        QVERIFY(v.colours.isEmpty() && v.warnings.isEmpty());
        QVERIFY(v.messages.install.isEmpty() && v.messages.update.isEmpty());
        QVERIFY(v.keeps.files.isEmpty() && v.keeps.folders.isEmpty());
        QVERIFY(v.deletes.files.isEmpty() && v.deletes.folders.isEmpty());
    }

    void failures_data()
    {
        // QFETCH looks columns up by name and type, so both must match the test body. String
        // literals streamed into a row are stored as QString, which fits the message column.
        QTest::addColumn<QJsonObject>("document");
        QTest::addColumn<QString>("message");

        // Has no md5, which a library must have, though a mod may omit it.
        const QJsonObject lib{{"url", "a"}, {"file", "a.jar"}, {"download", "server"}};
        QTest::newRow("no minecraft") << QJsonObject{{"version", "1"}} << "'minecraft's parent does not contain 'minecraft'";
        QTest::newRow("version number") << QJsonObject{{"version", 1}, {"minecraft", "1"}} << "'version' is not a string";
        QTest::newRow("loader without metadata")
            << with(minimal(), "loader", QJsonObject{{"type", "forge"}}) << "'metadata's parent does not contain 'metadata'";
        QTest::newRow("loader not object") << with(minimal(), "loader", "forge") << "'loader' is not an object";
        QTest::newRow("library without md5") << with(minimal(), "libraries", QJsonArray{lib}) << "'md5's parent does not contain 'md5'";
        QTest::newRow("library not object") << with(minimal(), "libraries", QJsonArray{3}) << "Value is not an object";
        // The message for a bad colour or warning value uses a fixed word and does not name the
        // offending key, here "red".
        QTest::newRow("colour number") << with(minimal(), "colours", QJsonObject{{"red", 5}}) << "colour is not a string";
        QTest::newRow("warning number") << with(minimal(), "warnings", QJsonObject{{"w", true}}) << "warning is not a string";
        // Two separate checks apply to a file size: 12.5 is a number but not a whole one, while
        // the text "12" already fails as not being a number.
        QTest::newRow("filesize fraction") << with(minimal(), "configs", QJsonObject{{"filesize", 12.5}, {"sha1", "x"}})
                                           << "'filesize' is not an integer";
        QTest::newRow("filesize text") << with(minimal(), "configs", QJsonObject{{"filesize", "12"}, {"sha1", "x"}})
                                       << "'filesize' is not a double";
        QTest::newRow("keep without target") << with(minimal(), "keeps", QJsonObject{{"files", QJsonArray{QJsonObject{{"base", "root"}}}}})
                                             << "'target's parent does not contain 'target'";
        QTest::newRow("delete folders not array")
            << with(minimal(), "deletes", QJsonObject{{"folders", "x"}}) << "'folders' is not an array";
        // Written out in full because mod() would supply the type that has to be missing here.
        QTest::newRow("mod without type") << withMods({QJsonObject{
                                                 {"name", "a"}, {"version", "1"}, {"url", "u"}, {"file", "f"}, {"download", "server"}}})
                                          << "'type's parent does not contain 'type'";
        // The entry keeps type "mods", so it is the presence of decompType, not a "decomp" type,
        // that makes decompFile mandatory.
        QTest::newRow("decomp without file") << withMods({mod({{"decompType", "mods"}})})
                                             << "'decompFile's parent does not contain 'decompFile'";
        // Array elements have no key, so the message says "Value" where other rows name the key.
        QTest::newRow("depends element number") << withMods({mod({{"depends", QJsonArray{"a", 2}}})}) << "Value is not a string";
        QTest::newRow("extractTo number") << withMods({mod({{"extractTo", 4}})}) << "'extractTo' is not a string";
    }

    void failures()
    {
        QFETCH(QJsonObject, document);
        QFETCH(QString, message);
        try {
            read(document);
            // Without this, a document that loads without throwing would pass its row unnoticed.
            QFAIL("the read succeeded");
        } catch (const Json::JsonException& e) {
            // Compares the whole message, so rewording an error in the parser or the JSON helpers
            // means updating the table.
            QCOMPARE(e.cause(), message);
        }
    }

    // These keys have the wrong JSON type yet must not throw; they leave the default in place. The
    // tolerance depends on the level: "colours" given as a string is ignored, but a number inside
    // a colours object is an error in the failures table.
    void lenientKeys()
    {
        QJsonObject document = minimal();
        document["noConfigs"] = "true";
        document["colours"] = "red";
        document["keeps"] = QJsonArray{QJsonObject{{"base", "root"}, {"target", "x"}}};
        // One bad message must not discard the other: install stays empty while update is still
        // read.
        document["messages"] = QJsonObject{{"install", 5}, {"update", "Updated"}};
        // No conversion takes place: the number 1 does not count as true for optional, and the
        // number 3 does not become a description.
        document["mods"] = QJsonArray{mod({{"optional", 1}, {"description", 3}, {"recommended", true}})};
        const PackVersion v = read(document);
        QVERIFY(!v.noConfigs);
        QVERIFY(v.colours.isEmpty());
        QVERIFY(v.keeps.files.isEmpty());
        QVERIFY(v.messages.install.isEmpty());
        QCOMPARE(v.messages.update, QStringLiteral("Updated"));
        QCOMPARE(v.mods.size(), 1);
        QVERIFY(!v.mods[0].optional);
        QVERIFY(v.mods[0].recommended);
        QVERIFY(v.mods[0].description.isEmpty());
        QVERIFY(v.mods[0].md5.isEmpty());
    }

    void loaders_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("version");
        QTest::newRow("forge") << "forge"
                               << "14.23.5.2860";
        QTest::newRow("neoforge") << "neoforge"
                                  << "14.23.5.2860";
        QTest::newRow("fabric") << "fabric"
                                << "0.15.0";
        QTest::newRow("quilt") << "quilt"
                               << "";
        QTest::newRow("capital Forge") << "Forge"
                                       << "";
    }

    void loaders()
    {
        QFETCH(QString, type);
        QFETCH(QString, version);
        // Carries both "version" and "loader" with different values, so the result shows which key
        // was used: forge and neoforge take "version", fabric takes "loader", and quilt and the
        // capitalised "Forge" leave the version empty. The text "yes" is not a boolean, so
        // recommended stays false.
        const QJsonObject metadata{{"version", "14.23.5.2860"}, {"loader", "0.15.0"}, {"latest", true}, {"recommended", "yes"}};
        const PackVersion v = read(with(minimal(), "loader", QJsonObject{{"type", type}, {"choose", true}, {"metadata", metadata}}));
        QCOMPARE(v.loader.type, type);
        QCOMPARE(v.loader.version, version);
        QVERIFY(v.loader.latest);
        QVERIFY(!v.loader.recommended);
        QVERIFY(v.loader.choose);
    }

    void modTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        // The enum is stored as int so that it needs no metatype of its own.
        QTest::addColumn<int>("parsed");
        QTest::addColumn<QString>("raw");
        // Both spellings map to the same enum value, and the raw text keeps the one that was
        // given.
        QTest::newRow("depandency") << "Mod"
                                    << "depandency" << int(ModType::Dependency) << "depandency";
        QTest::newRow("dependency") << "Mod"
                                    << "dependency" << int(ModType::Dependency) << "dependency";
        // The exact name "Minecraft Forge" together with type "jar" turns the mod into Forge and
        // also rewrites the raw type to "forge". The next two rows show that another letter case
        // or another type leaves the entry alone.
        QTest::newRow("forge jar") << "Minecraft Forge"
                                   << "jar" << int(ModType::Forge) << "forge";
        QTest::newRow("lower-case forge jar") << "minecraft forge"
                                              << "jar" << int(ModType::Jar) << "jar";
        QTest::newRow("forge as mods") << "Minecraft Forge"
                                       << "mods" << int(ModType::Mods) << "mods";
        QTest::newRow("capital") << "Mod"
                                 << "Mods" << int(ModType::Unknown) << "Mods";
        QTest::newRow("empty") << "Mod"
                               << "" << int(ModType::Unknown) << "";
        QTest::newRow("resourcepackextract") << "Mod"
                                             << "resourcepackextract" << int(ModType::ResourcePackExtract) << "resourcepackextract";
        QTest::newRow("millenaire") << "Mod"
                                    << "millenaire" << int(ModType::Millenaire) << "millenaire";
    }

    void modTypes()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(int, parsed);
        QFETCH(QString, raw);
        const PackVersion v = read(withMods({mod({{"name", name}, {"type", type}})}));
        QCOMPARE(int(v.mods[0].type), parsed);
        QCOMPARE(v.mods[0].typeRaw, raw);
    }

    // Matching is case-sensitive, and an unrecognised value such as "Server" gives Unknown plus
    // the raw text instead of an exception.
    void downloadTypes()
    {
        const PackVersion v =
            read(withMods({mod({{"download", "browser"}}), mod({{"download", "direct"}}), mod({{"download", "Server"}})}));
        QCOMPARE(v.mods[0].download, DownloadType::Browser);
        QCOMPARE(v.mods[1].download, DownloadType::Direct);
        QCOMPARE(v.mods[2].download, DownloadType::Unknown);
        QCOMPARE(v.mods[2].downloadRaw, QStringLiteral("Server"));
    }

    void extractAndDecomp()
    {
        // In extractFolder each %s% becomes a slash, so "config%s%foo%s%" reads back as
        // "config/foo/". The second mod has a folder but no extractTo, and the folder is dropped.
        // decompFile keeps its %s% untouched.
        const PackVersion v = read(withMods({
            mod({{"type", "extract"}, {"extractTo", "root"}, {"extractFolder", "config%s%foo%s%"}}),
            mod({{"extractFolder", "ignored"}}),
            mod({{"type", "decomp"}, {"decompType", "coremods"}, {"decompFile", "a%s%b.jar"}}),
        }));
        QCOMPARE(v.mods[0].extractTo, ModType::Root);
        QCOMPARE(v.mods[0].extractFolder, QStringLiteral("config/foo/"));
        QVERIFY(v.mods[1].extractFolder.isEmpty());
        QCOMPARE(v.mods[1].extractTo, ModType::Unknown);
        QCOMPARE(v.mods[2].decompType, ModType::Coremods);
        QCOMPARE(v.mods[2].decompFile, QStringLiteral("a%s%b.jar"));
    }

    void modFlagsAndLists()
    {
        const PackVersion v = read(withMods({
            mod({{"hidden", true}}),
            mod({{"library", true},
                 {"group", "maps"},
                 {"depends", QJsonArray{"A", "B"}},
                 {"colour", "red"},
                 {"warning", "w"},
                 {"client", true}}),
            mod({{"selected", true}}),
        }));
        // Either hidden or library is enough to set effectivelyHidden; the third mod has neither
        // and stays visible.
        QVERIFY(v.mods[0].effectivelyHidden);
        QVERIFY(v.mods[1].effectivelyHidden);
        QVERIFY(!v.mods[2].effectivelyHidden);
        QVERIFY(v.mods[2].selected);
        QCOMPARE(v.mods[1].group, QStringLiteral("maps"));
        QCOMPARE(v.mods[1].depends, QStringList({"A", "B"}));
        QCOMPARE(v.mods[1].colour, QStringLiteral("red"));
        QCOMPARE(v.mods[1].warning, QStringLiteral("w"));
        QVERIFY(v.mods[1].client);
    }

    void fullDocumentKeepsOrder()
    {
        const QJsonObject lib{{"url", "a"}, {"file", "a.jar"}, {"download", "direct"}, {"md5", "0123"}, {"server", "x/y/1/a.jar"}};
        QJsonObject document = minimal();
        document["noConfigs"] = true;
        document["mainClass"] = QJsonObject{{"mainClass", "net.minecraft.launchwrapper.Launch"}, {"depends", "Forge"}};
        document["extraArguments"] = QJsonObject{{"arguments", "--tweakClass a.B"}};
        // The same library twice must give two entries, as duplicates are not merged. The mods B,
        // A, B likewise stay three, in document order and unsorted.
        document["libraries"] = QJsonArray{lib, lib};
        document["mods"] = QJsonArray{mod({{"name", "B"}}), mod({{"name", "A"}}), mod({{"name", "B"}})};
        document["configs"] = QJsonObject{{"filesize", 1200}, {"sha1", "abc"}};
        document["colours"] = QJsonObject{{"red", "ff0000"}};
        document["warnings"] = QJsonObject{{"w", "Careful"}};
        document["keeps"] = QJsonObject{{"files", QJsonArray{QJsonObject{{"base", "root"}, {"target", "options.txt"}}}},
                                        {"folders", QJsonArray{QJsonObject{{"base", "config"}, {"target", "a%s%"}}}}};
        document["deletes"] = QJsonObject{{"files", QJsonArray{QJsonObject{{"base", "root"}, {"target", "x"}}}}};
        const PackVersion v = read(document);
        QVERIFY(v.noConfigs);
        QCOMPARE(v.mainClass.mainClass, QStringLiteral("net.minecraft.launchwrapper.Launch"));
        QCOMPARE(v.mainClass.depends, QStringLiteral("Forge"));
        QCOMPARE(v.extraArguments.arguments, QStringLiteral("--tweakClass a.B"));
        QCOMPARE(v.libraries.size(), 2);
        QCOMPARE(v.libraries[0].download, DownloadType::Direct);
        QCOMPARE(v.libraries[0].server, QStringLiteral("x/y/1/a.jar"));
        QCOMPARE(v.mods.size(), 3);
        QCOMPARE(v.mods[0].name, QStringLiteral("B"));
        QCOMPARE(v.mods[1].name, QStringLiteral("A"));
        QCOMPARE(v.configs.filesize, 1200);
        QCOMPARE(v.configs.sha1, QStringLiteral("abc"));
        QCOMPARE(v.colours.value("red"), QStringLiteral("ff0000"));
        QCOMPARE(v.warnings.value("w"), QStringLiteral("Careful"));
        QCOMPARE(v.keeps.files.size(), 1);
        QCOMPARE(v.keeps.folders[0].base, QStringLiteral("config"));
        // Keep targets hold the %s% marker as written, unlike extractFolder, so code using them
        // has to deal with it.
        QCOMPARE(v.keeps.folders[0].target, QStringLiteral("a%s%"));
        QCOMPARE(v.deletes.files[0].target, QStringLiteral("x"));
        QVERIFY(v.deletes.folders.isEmpty());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include below must
// stay because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(ATLPackManifestTest)
#include "tst_ATLPackManifest.moc"
