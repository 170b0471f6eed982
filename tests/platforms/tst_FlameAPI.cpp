/*
 * Checks two directions of traffic with CurseForge without sending a request: search arguments
 * turned into addresses, and JSON answers turned into packs, versions and categories. Address
 * tests fill an argument struct and compare the resulting URL; reader tests feed either a recorded
 * fixture or a small object built by fileObject() or projectObject(), altered just where the case
 * needs it. Qt Test runs the private slots on one object, pairing a slot with its _data twin when
 * there is one and repeating it per row. Those slots share one API instance, while packs and
 * arguments are built anew inside each test.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include "Json.h"
#include "PlatformTestServices.h"
#include "flame/FlameAPI.h"
#include "flame/FlameModIndex.h"

using ModPlatform::ModLoaderType;
using ModPlatform::ModLoaderTypes;

namespace {

// Undoes the percent-encoding of a whole address so that the expected text stays readable.
// Decoding blurs an escaped '&' or '#' with a real delimiter, so a comparison through this helper
// needs separate checks on the encoded address, as searchEverything() makes.
QString decoded(const QString& address)
{
    return QUrl::fromPercentEncoding(address.toUtf8());
}

// Supplies a file entry that the version reader accepts as it stands. It has no hashes and no
// dependencies, so a test that cares about them inserts its own; inserting an existing key
// replaces the value. Several expectations lean on these defaults, such as release type 1 and the
// download address in fileFields_data().
QJsonObject fileObject(const QJsonArray& gameVersions = QJsonArray{"1.20.1", "Forge"})
{
    return QJsonObject{{"gameVersions", gameVersions},
                       {"modId", 238222},
                       {"id", 4593548},
                       {"fileDate", "2023-06-17T18:36:36.233Z"},
                       {"displayName", "jei"},
                       {"downloadUrl", "https://edge.forgecdn.net/files/4593/548/jei.jar"},
                       {"fileName", "jei.jar"},
                       {"releaseType", 1}};
}

// Holds just an id, a name and a slug, which is enough for the project reader: logo, links,
// summary and authors may be absent.
QJsonObject projectObject()
{
    return QJsonObject{{"id", 238222}, {"name", "JEI"}, {"slug", "jei"}};
}

}  // namespace

// CurseForge's addresses, sort orders and readers, against the real answers recorded from the API.
class FlameAPITest : public QObject {
    Q_OBJECT

    PlatformTestServices m_services;
    // Members are constructed in declaration order and destroyed in reverse, so the test services
    // above exist for the whole life of this object. Keep them first.
    FlameAPI m_api;
    // Carries no trailing slash; the expected tails below begin with one.
    const QString m_base = QStringLiteral("https://api.curseforge.com/v1");

private Q_SLOTS:
    void sortingMethods()
    {
        const auto methods = m_api.getSortingMethods();
        QCOMPARE(methods.size(), 8);
        // The index is the number sent to the API, not the position in the list: position 5 holds
        // index 6, and searchEverything() takes position 1 and expects sortField=2.
        QCOMPARE(methods.at(5).index, 6);
        QCOMPARE(methods.at(5).name, QStringLiteral("TotalDownloads"));
        QCOMPARE(methods.at(5).displayName, QStringLiteral("Sort by Downloads"));
    }

    void plainSearch()
    {
        ResourceAPI::SearchArgs args;
        // The offset counts entries, not pages: with 25 entries a page, the third page is
        // index=50, not index=2. The arguments left unset add no parameter, except that classId
        // and sortOrder appear with their defaults.
        args.offset = 50;
        QCOMPARE(*m_api.getSearchURL(args), m_base + "/mods/search?gameId=432&classId=6&index=50&pageSize=25&sortOrder=desc");
    }

    void searchClasses_data()
    {
        // The enum travels as an int, a type Qt's test tables know without registration, and is
        // cast back in searchClasses().
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("classId");
        // Texture packs and worlds get the same class as a search with no type set; the remaining
        // rows each have a class of their own.
        QTest::newRow("texture pack") << int(ModPlatform::ResourceType::TexturePack) << "6";
        QTest::newRow("world") << int(ModPlatform::ResourceType::World) << "6";
        QTest::newRow("resource pack") << int(ModPlatform::ResourceType::ResourcePack) << "12";
        QTest::newRow("shader pack") << int(ModPlatform::ResourceType::ShaderPack) << "6552";
        QTest::newRow("modpack") << int(ModPlatform::ResourceType::Modpack) << "4471";
        QTest::newRow("data pack") << int(ModPlatform::ResourceType::DataPack) << "6945";
    }

    void searchClasses()
    {
        QFETCH(int, type);
        QFETCH(QString, classId);
        ResourceAPI::SearchArgs args;
        args.type = static_cast<ModPlatform::ResourceType>(type);
        QCOMPARE(QUrlQuery(QUrl(*m_api.getSearchURL(args))).queryItemValue("classId"), classId);
    }

    void searchLoaders_data()
    {
        // Loader flags are added up as ints. The sum equals the flag combination only while a row
        // names distinct single-bit flags; naming one twice would carry into another bit.
        QTest::addColumn<int>("loaders");
        QTest::addColumn<QString>("piece");  // empty: no loader piece
        QTest::newRow("fabric quilt data pack")
            << int(ModLoaderType::Fabric) + int(ModLoaderType::Quilt) + int(ModLoaderType::DataPack) << "[4,5]";
        // The data pack flag never reaches the address: beside Fabric and Quilt it is dropped,
        // leaving [4,5], and alone it removes the parameter altogether.
        QTest::newRow("data pack alone") << int(ModLoaderType::DataPack) << "";
        // Babric behaves differently from the data pack flag: it has no number in the list either,
        // yet the parameter is still sent, with an empty list.
        QTest::newRow("babric alone") << int(ModLoaderType::Babric) << "[]";
        QTest::newRow("cauldron and forge") << int(ModLoaderType::Cauldron) + int(ModLoaderType::Forge) << "[1]";
        // The order comes from the API class, not from the flags as written here: NeoForge, 6,
        // precedes Forge, 1.
        QTest::newRow("neoforge first") << int(ModLoaderType::Forge) + int(ModLoaderType::NeoForge) << "[6,1]";
    }

    void searchLoaders()
    {
        QFETCH(int, loaders);
        QFETCH(QString, piece);
        ResourceAPI::SearchArgs args;
        args.loaders = ModLoaderTypes::fromInt(loaders);
        // The query is split while still encoded, so that escaped characters inside a value cannot
        // act as separators. Only the single value is decoded afterwards.
        const QUrlQuery query(QUrl(*m_api.getSearchURL(args)).query(QUrl::FullyEncoded));
        // Presence is checked on its own because a missing item also reads as an empty string.
        // This tells "no parameter" from the "[]" of the Babric row.
        QCOMPARE(query.hasQueryItem("modLoaderTypes"), !piece.isEmpty());
        QCOMPARE(query.queryItemValue("modLoaderTypes", QUrl::FullyDecoded), piece);
    }

    void searchEverything()
    {
        ResourceAPI::SearchArgs args;
        args.search = QStringLiteral("C# & more");
        args.sorting = m_api.getSortingMethods().at(1);
        args.loaders = ModLoaderTypes(ModLoaderType::Fabric);
        args.categoryIds = QStringList{"423", "421"};
        args.versions = QList<Version>{Version("1.20.1"), Version("1.19.2")};
        args.side = ModPlatform::Side::Client;
        args.openSource = true;
        const QString address = *m_api.getSearchURL(args);
        // An unescaped '#' in the search text would begin a fragment and cut off the parameters
        // after it.
        QVERIFY(!QUrl(address).hasFragment());
        // Two versions go in but only the first, 1.20.1, comes out, whereas both categories are
        // sent in the order given.
        QCOMPARE(decoded(address), m_base +
                                       "/mods/search?gameId=432&classId=6&index=0&pageSize=25&searchFilter=C# & more&sortField=2"
                                       "&sortOrder=desc&modLoaderTypes=[4]&categoryIds=[423,421]&gameVersion=1.20.1");
        const QUrlQuery query(QUrl(address).query(QUrl::FullyEncoded));
        QCOMPARE(query.queryItemValue("searchFilter", QUrl::FullyDecoded), QStringLiteral("C# & more"));
        // The ten items are those in the address above, so side and openSource add none. It also
        // guards the '&' in the search text: unescaped, it would split the text and make eleven.
        QCOMPARE(query.queryItems().size(), 10);
    }

    void versionsAddress_data()
    {
        QTest::addColumn<int>("loaders");  // -1: not given
        QTest::addColumn<QStringList>("gameVersions");
        QTest::addColumn<QString>("tail");
        QTest::newRow("forge") << int(ModLoaderType::Forge) << QStringList{"1.20.1"}
                               << "/files?pageSize=10000&gameVersion=1.20.1&modLoaderType=1";
        // A loader is sent only when it is the single one: Forge alone gives modLoaderType=1,
        // while Forge with Fabric gives no loader parameter. Of the two versions, again just the
        // first is used.
        QTest::newRow("two loaders") << int(ModLoaderType::Forge) + int(ModLoaderType::Fabric) << QStringList{"1.20.1", "1.19"}
                                     << "/files?pageSize=10000&gameVersion=1.20.1";
        QTest::newRow("data pack") << int(ModLoaderType::DataPack) << QStringList{} << "/files?pageSize=10000";
        // A lone loader without a number of its own becomes 0 here, while a lone data pack flag
        // leaves the parameter out.
        QTest::newRow("babric") << int(ModLoaderType::Babric) << QStringList{} << "/files?pageSize=10000&modLoaderType=0";
        QTest::newRow("nothing") << -1 << QStringList{} << "/files?pageSize=10000";
    }

    void versionsAddress()
    {
        QFETCH(int, loaders);
        QFETCH(QStringList, gameVersions);
        QFETCH(QString, tail);
        ResourceAPI::VersionSearchArgs args;
        args.pack = std::make_shared<ModPlatform::IndexedPack>();
        args.pack->addonId = 238222;
        // A negative value leaves the loaders untouched, which keeps "not given" apart from a
        // given set of flags.
        if (loaders >= 0)
            args.loaders = ModLoaderTypes::fromInt(loaders);
        QList<Version> versions;
        for (const QString& version : gameVersions)
            versions.append(Version(version));
        // Assigned even when the list is empty, so the rows without versions show that an empty
        // list adds no gameVersion parameter.
        args.gameVersions = versions;
        QCOMPARE(*m_api.getVersionsURL(args), m_base + "/mods/238222" + tail);
    }

    void dependencyAddress()
    {
        ResourceAPI::DependencySearchArgs args;
        args.dependency.addonId = 306612;
        args.gameVersion = Version("1.20.1");
        args.loader = ModLoaderTypes(ModLoaderType::NeoForge);
        QCOMPARE(*m_api.getDependencyURL(args), m_base + "/mods/306612/files?pageSize=10000&gameVersion=1.20.1&modLoaderType=6");
        // Differs from the version listing: there a lone data pack flag drops the loader
        // parameter, here it is sent as 0.
        args.loader = ModLoaderTypes(ModLoaderType::DataPack);
        QCOMPARE(*m_api.getDependencyURL(args), m_base + "/mods/306612/files?pageSize=10000&gameVersion=1.20.1&modLoaderType=0");
        // With two loaders the filter disappears, as it does in the version listing.
        args.loader = ModLoaderTypes(ModLoaderType::Forge) | ModLoaderType::NeoForge;
        QCOMPARE(*m_api.getDependencyURL(args), m_base + "/mods/306612/files?pageSize=10000&gameVersion=1.20.1");
        // An id holding slashes must stay one path segment. The path is read in encoded form,
        // since decoding would make %2F look like a real separator.
        args.dependency.addonId = QStringLiteral("1/../../x");
        QCOMPARE(QUrl(*m_api.getDependencyURL(args)).path(QUrl::FullyEncoded), QStringLiteral("/v1/mods/1%2F..%2F..%2Fx/files"));
    }

    void remainingPages()
    {
        const QString first = m_base + "/mods/238222/files?pageSize=10000&gameVersion=1.20.1";
        // Builds an answer with an empty data list, so the page addresses must be worked out from
        // the pagination block alone. The page size is fixed at 50, unlike the 10000 asked for in
        // the first address.
        const auto page = [](int index, int resultCount, int totalCount) {
            QJsonObject pagination{{"index", index}, {"pageSize", 50}, {"resultCount", resultCount}, {"totalCount", totalCount}};
            return QJsonDocument(QJsonObject{{"data", QJsonArray{}}, {"pagination", pagination}}).toJson();
        };
        // Entries 0 to 49 of 120 have arrived, so pages starting at 50 and 100 remain; the last
        // one is only partly filled.
        const QStringList pages = m_api.remainingPageURLs(first, page(0, 50, 120));
        // The answer's page size of 50 replaces the requested 10000, and the version filter is
        // carried over. The extra parentheses keep the macro from splitting the list at its
        // commas.
        QCOMPARE(pages, (QStringList{m_base + "/mods/238222/files?gameVersion=1.20.1&index=50&pageSize=50",
                                     m_base + "/mods/238222/files?gameVersion=1.20.1&index=100&pageSize=50"}));
        // Nothing follows when the first page already holds the total, when it brought no entries,
        // when the answer is not itself the first page, or when the pagination cannot be read. The
        // zero-result case matters because paging by that count would never advance.
        QVERIFY(m_api.remainingPageURLs(first, page(0, 50, 50)).isEmpty());
        QVERIFY(m_api.remainingPageURLs(first, page(0, 0, 120)).isEmpty());
        QVERIFY(m_api.remainingPageURLs(first, page(50, 50, 120)).isEmpty());
        QVERIFY(m_api.remainingPageURLs(first, "not json").isEmpty());
        QVERIFY(m_api.remainingPageURLs(first, "{\"data\": []}").isEmpty());
        // A list can hold no more than CurseForge lists, and the number of requests stays bounded.
        QCOMPARE(m_api.remainingPageURLs(first, page(0, 50, 1000000)).size(), FlameAPI::kMaxListedEntries / 50 - 1);
        QCOMPARE(m_api.remainingPageURLs(first, page(0, 1, 1000000)).size(), FlameAPI::kMaxPages - 1);
    }

    void realProject()
    {
        // The readers expect the object inside "data", so the envelope is taken off first.
        const QJsonObject data = QJsonDocument::fromJson(readFixture("curseforge-mod-238222.json")).object().value("data").toObject();
        ModPlatform::IndexedPack pack;
        FlameMod::loadIndexedPack(pack, data);
        QCOMPARE(pack.addonId, QVariant(238222));
        QCOMPARE(pack.provider, ModPlatform::ResourceProvider::Flame);
        QCOMPARE(pack.name, QStringLiteral("Just Enough Items (JEI)"));
        QCOMPARE(pack.slug, QStringLiteral("jei"));
        QCOMPARE(pack.websiteUrl, QStringLiteral("https://www.curseforge.com/minecraft/mc-mods/jei"));
        QCOMPARE(pack.description, QStringLiteral("View Items and Recipes"));
        QCOMPARE(pack.logoName, QStringLiteral("635838945588716414.jpeg"));
        QCOMPARE(pack.logoUrl, QStringLiteral("https://media.forgecdn.net/avatars/thumbnails/29/69/256/256/635838945588716414.jpeg"));
        QCOMPARE(pack.authors.size(), 1);
        QCOMPARE(pack.authors.first().name, QStringLiteral("mezz"));
        QCOMPARE(pack.issuesUrl, QStringLiteral("https://github.com/mezz/JustEnoughItems/issues?q=is%3Aissue"));
        QCOMPARE(pack.wikiUrl, QString());
        // Reading a project with links does not by itself set this flag: issuesUrl is filled above
        // and the flag stays false.
        QVERIFY(!pack.extraDataLoaded);

        FlameMod::loadIndexedPackVersions(pack, data.value("latestFiles").toArray());
        QVERIFY(pack.versionsLoaded);
        QCOMPARE(pack.versions.size(), 11);
        // Newest first, with equal dates allowed. Starting at 1 gives each entry a predecessor to
        // compare with.
        for (qsizetype i = 1; i < pack.versions.size(); ++i)
            QVERIFY(pack.versions.at(i - 1).date >= pack.versions.at(i).date);
        for (const auto& version : pack.versions) {
            QCOMPARE(version.hashFormat, QStringLiteral("sha1"));
            // A SHA-1 digest is 20 bytes, hence 40 hexadecimal digits.
            QCOMPARE(version.hash.size(), 40);
        }
    }

    void realFile()
    {
        const QJsonObject data = QJsonDocument::fromJson(readFixture("curseforge-file-4593548.json")).object().value("data").toObject();
        const auto file = FlameMod::loadIndexedPackVersion(data);
        QCOMPARE(file.addonId, QVariant(238222));
        QCOMPARE(file.fileId, QVariant(4593548));
        QCOMPARE(file.name, QStringLiteral("jei-1.18.2-forge-10.2.1.1005.jar"));
        QCOMPARE(file.fileName, QStringLiteral("jei-1.18.2-forge-10.2.1.1005.jar"));
        QCOMPARE(file.gameVersions, QStringList{"1.18.2"});
        QCOMPARE(file.loaders, ModLoaderTypes(ModLoaderType::Forge));
        QCOMPARE(file.side, ModPlatform::Side::None);
        QCOMPARE(file.releaseType, ModPlatform::IndexedVersionType(ModPlatform::IndexedVersionType::Release));
        QCOMPARE(file.hash, QStringLiteral("95ac179f935376235eb35fa6a854b5051590dcfe"));
        QCOMPARE(file.hashFormat, QStringLiteral("sha1"));
        QCOMPARE(file.fileSize, qint64(1085640));
        QCOMPARE(file.fingerprint, QStringLiteral("1251961014"));
        QCOMPARE(file.date, QStringLiteral("2023-06-17T18:36:36.233Z"));
        QVERIFY(file.dependencies.isEmpty());
    }

    void realSearch()
    {
        const QJsonDocument document = QJsonDocument::fromJson(readFixture("curseforge-search-jei.json"));
        const QJsonArray hits = m_api.documentToArray(document);
        QCOMPARE(hits.size(), 1);
        ModPlatform::IndexedPack pack;
        m_api.loadIndexedPack(pack, hits.first().toObject());
        QCOMPARE(pack.addonId, QVariant(238222));
        // A "data" value that is not an array yields an empty list instead of an exception.
        QVERIFY(m_api.documentToArray(QJsonDocument(QJsonObject{{"data", 5}})).isEmpty());
    }

    void gameVersionTokens_data()
    {
        QTest::addColumn<QJsonArray>("tokens");
        QTest::addColumn<QStringList>("gameVersions");
        QTest::addColumn<int>("loaders");
        QTest::addColumn<int>("side");
        // One token array mixes game versions, loaders and sides, and the reader has to sort them
        // into three fields. Client and Server together make Both.
        QTest::newRow("both sides") << QJsonArray{"1.20.1", "Forge", "NeoForge", "Client", "Server"} << QStringList{"1.20.1"}
                                    << int(ModLoaderType::Forge) + int(ModLoaderType::NeoForge) << int(ModPlatform::Side::Both);
        QTest::newRow("server") << QJsonArray{"1.19.2", "Fabric", "Server"} << QStringList{"1.19.2"} << int(ModLoaderType::Fabric)
                                << int(ModPlatform::Side::Server);
        // A repeated Client must stay Client; merely counting side tokens would wrongly give Both.
        QTest::newRow("client twice") << QJsonArray{"1.19.2", "Client", "Client"} << QStringList{"1.19.2"} << 0
                                      << int(ModPlatform::Side::Client);
        // "Java 17" and the number 5 are dropped, "1.18-Snapshot" counts as a version, and "quilt"
        // is recognised despite its lower case. Without a side token the result is None.
        QTest::newRow("no side, other tokens") << QJsonArray{"Java 17", "1.18-Snapshot", "quilt", 5} << QStringList{"1.18-Snapshot"}
                                               << int(ModLoaderType::Quilt) << int(ModPlatform::Side::None);
    }

    void gameVersionTokens()
    {
        QFETCH(QJsonArray, tokens);
        QFETCH(QStringList, gameVersions);
        QFETCH(int, loaders);
        QFETCH(int, side);
        const auto file = FlameMod::loadIndexedPackVersion(fileObject(tokens));
        QCOMPARE(file.gameVersions, gameVersions);
        QCOMPARE(file.loaders.toInt(), loaders);
        QCOMPARE(int(file.side), side);
    }

    void fileFields_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("hashFormat");
        QTest::addColumn<int>("releaseType");
        QTest::addColumn<QString>("downloadUrl");
        // The first hash listed wins: algo 2 gives md5 with "abc", although an entry with algo 1
        // follows.
        QTest::newRow("md5 first") << QJsonObject{{"hashes", QJsonArray{QJsonObject{{"value", "abc"}, {"algo", 2}},
                                                                        QJsonObject{{"value", "def"}, {"algo", 1}}}}}
                                   << "abc"
                                   << "md5" << 1 << "https://edge.forgecdn.net/files/4593/548/jei.jar";
        // A hash without an algo is taken as sha1.
        QTest::newRow("no algo") << QJsonObject{{"hashes", QJsonArray{QJsonObject{{"value", "abc"}}}}} << "abc"
                                 << "sha1" << 1 << "https://edge.forgecdn.net/files/4593/548/jei.jar";
        // With no hash, the format is empty too. Release type 4 is not accepted as given and reads
        // as 0, whereas 3 in the next row is kept.
        QTest::newRow("no hashes") << QJsonObject{{"hashes", QJsonArray{}}, {"releaseType", 4}} << ""
                                   << "" << 0 << "https://edge.forgecdn.net/files/4593/548/jei.jar";
        // A null address is no error: the file loads with an empty downloadUrl, and its id stays
        // valid.
        QTest::newRow("null download") << QJsonObject{{"downloadUrl", QJsonValue::Null}, {"releaseType", 3}} << ""
                                       << "" << 3 << "";
    }

    void fileFields()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(QString, hash);
        QFETCH(QString, hashFormat);
        QFETCH(int, releaseType);
        QFETCH(QString, downloadUrl);
        QJsonObject object = fileObject();
        // Overwrites only the keys a row names; the others keep the fileObject() values, which is
        // why the hash rows expect release type 1.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            object.insert(it.key(), it.value());
        const auto file = FlameMod::loadIndexedPackVersion(object);
        QCOMPARE(file.hash, hash);
        QCOMPARE(file.hashFormat, hashFormat);
        QCOMPARE(int(file.releaseType.type()), releaseType);
        QCOMPARE(file.downloadUrl, downloadUrl);
        QVERIFY(file.fileId.isValid());
    }

    void dependencies()
    {
        QJsonObject object = fileObject();
        object.insert("dependencies",
                      QJsonArray{QJsonObject{{"modId", 1}, {"relationType", 3}}, QJsonObject{{"modId", 2}, {"relationType", 2}},
                                 QJsonObject{{"modId", 3}, {"relationType", 7}}});
        const auto file = FlameMod::loadIndexedPackVersion(object);
        // Relation 3 becomes REQUIRED and 2 OPTIONAL, while 7 becomes UNKNOWN but keeps its place
        // in the list.
        QCOMPARE(file.dependencies.size(), 3);
        QCOMPARE(file.dependencies.at(0).type, ModPlatform::DependencyType::REQUIRED);
        QCOMPARE(file.dependencies.at(1).type, ModPlatform::DependencyType::OPTIONAL);
        QCOMPARE(file.dependencies.at(2).type, ModPlatform::DependencyType::UNKNOWN);
        QCOMPARE(file.dependencies.at(0).addonId, QVariant(1));
        QVERIFY(file.dependencies.at(0).version.isEmpty());
        // Replaces the whole list. A dependency without a relationType makes the reading of the
        // file fail, unlike a relation it does not know.
        object.insert("dependencies", QJsonArray{QJsonObject{{"modId", 1}}});
        QVERIFY_THROWS_EXCEPTION(Json::JsonException, FlameMod::loadIndexedPackVersion(object));
    }

    // The name is kept as given, so that whoever places the file can tell a path from a name.
    void fileNamesAreKeptAsGiven()
    {
        QJsonObject object = fileObject();
        object.insert("fileName", "../../config/evil.jar");
        QCOMPARE(FlameMod::loadIndexedPackVersion(object).fileName, QStringLiteral("../../config/evil.jar"));
        object.insert("fileName", "..");
        const ModPlatform::IndexedVersion dots = FlameMod::loadIndexedPackVersion(object);
        QVERIFY(dots.fileId.isValid());
        QCOMPARE(dots.fileName, QStringLiteral(".."));
        // A missing fileName is an error, unlike a missing hash. The version list test uses the
        // same gap to produce a broken file.
        object.remove("fileName");
        QVERIFY_THROWS_EXCEPTION(Json::JsonException, FlameMod::loadIndexedPackVersion(object));
    }

    void projectFields()
    {
        QJsonObject object = projectObject();
        // An empty thumbnail falls back to the full image. The title becomes a single name by
        // turning its slash into a dash: "../logo.png" gives "..-logo.png".
        object.insert("logo", QJsonObject{{"title", "../logo.png"}, {"thumbnailUrl", ""}, {"url", "https://media/full.png"}});
        // Just one trailing slash is removed: "a/b/" becomes "a/b", but "a/b//" becomes "a/b/". A
        // null link reads as an empty string.
        object.insert("links", QJsonObject{{"issuesUrl", "a/b/"}, {"sourceUrl", "a/b//"}, {"wikiUrl", QJsonValue::Null}});
        object.insert("summary", QJsonValue::Null);
        ModPlatform::IndexedPack pack;
        // Set before reading, to show that an object without "authors" leaves the existing list
        // alone.
        pack.authors.append(ModPlatform::ModpackAuthor{"kept", "https://kept"});
        FlameMod::loadIndexedPack(pack, object);
        QCOMPARE(pack.logoUrl, QStringLiteral("https://media/full.png"));
        QCOMPARE(pack.logoName, QStringLiteral("..-logo.png"));
        QCOMPARE(pack.issuesUrl, QStringLiteral("a/b"));
        QCOMPARE(pack.sourceUrl, QStringLiteral("a/b/"));
        QCOMPARE(pack.wikiUrl, QString());
        QCOMPARE(pack.description, QString());
        QCOMPARE(pack.authors.size(), 1);
        QCOMPARE(pack.authors.first().name, QStringLiteral("kept"));

        ModPlatform::IndexedPack noLogo;
        FlameMod::loadIndexedPack(noLogo, projectObject());
        QCOMPARE(noLogo.logoName, QString());
        QCOMPARE(noLogo.logoUrl, QString());

        // Authors may be missing altogether, but an author entry that has only a name is refused.
        object.insert("authors", QJsonArray{QJsonObject{{"name", "mezz"}}});
        QVERIFY_THROWS_EXCEPTION(Json::JsonException, FlameMod::loadIndexedPack(pack, object));
        object.remove("slug");
        QVERIFY_THROWS_EXCEPTION(Json::JsonException, FlameMod::loadIndexedPack(pack, object));
    }

    void bodyMarksExtraDataLoaded()
    {
        ModPlatform::IndexedPack pack;
        // The body is set on the pack beforehand, and the reader marks the extra data as loaded on
        // finding it there, though the JSON has no description.
        pack.body = QStringLiteral("<p>described</p>");
        FlameMod::loadIndexedPack(pack, projectObject());
        QVERIFY(pack.extraDataLoaded);

        ModPlatform::IndexedPack plain;
        FlameMod::loadIndexedPack(plain, projectObject());
        // With neither a body nor links on the pack, the call leaves the flag false. A wiki link
        // alone is enough to set it on the second call.
        m_api.loadExtraPackInfo(plain, {});
        QVERIFY(!plain.extraDataLoaded);
        plain.wikiUrl = QStringLiteral("https://wiki");
        m_api.loadExtraPackInfo(plain, {});
        QVERIFY(plain.extraDataLoaded);
    }

    void versionListSortsAndKeepsOldOnFailure()
    {
        ModPlatform::IndexedPack pack;
        QJsonArray files;
        int id = 1;
        // Deliberately out of order: the second date is the newest and must come first, while the
        // first is the oldest and must end up last.
        for (const char* date : {"2023-01-02T00:00:00Z", "2024-05-01T10:00:00Z", "2023-12-31T23:59:59Z"}) {
            QJsonObject file = fileObject();
            file.insert("fileDate", date);
            file.insert("id", id++);
            files.append(file);
        }
        FlameMod::loadIndexedPackVersions(pack, files);
        QCOMPARE(pack.versions.size(), 3);
        QCOMPARE(pack.versions.at(0).date, QStringLiteral("2024-05-01T10:00:00Z"));
        QCOMPARE(pack.versions.at(2).date, QStringLiteral("2023-01-02T00:00:00Z"));

        // The broken file comes after three good ones, so a reader that filled the pack as it went
        // would leave entries behind. Both the list and the flag must stay untouched when reading
        // throws.
        QJsonObject broken = fileObject();
        broken.remove("fileName");
        files.append(broken);
        ModPlatform::IndexedPack untouched;
        QVERIFY_THROWS_EXCEPTION(Json::JsonException, FlameMod::loadIndexedPackVersions(untouched, files));
        QVERIFY(untouched.versions.isEmpty());
        QVERIFY(!untouched.versionsLoaded);
    }

    void texturePacksAreOldFiles()
    {
        // The same reader judges a file by the requested type. As a texture pack, 1.5.2 is
        // accepted, while 1.7.10 gives an empty version with invalid ids instead of an exception;
        // as a resource pack, 1.7.10 is accepted. Callers must therefore check fileId.
        const auto old = m_api.loadIndexedPackVersion(fileObject(QJsonArray{"1.5.2"}), ModPlatform::ResourceType::TexturePack);
        QVERIFY(old.fileId.isValid());
        const auto newer = m_api.loadIndexedPackVersion(fileObject(QJsonArray{"1.7.10"}), ModPlatform::ResourceType::TexturePack);
        QVERIFY(!newer.fileId.isValid());
        QVERIFY(!newer.addonId.isValid());
        QVERIFY(m_api.loadIndexedPackVersion(fileObject(QJsonArray{"1.7.10"}), ModPlatform::ResourceType::ResourcePack).fileId.isValid());
    }

    void categories()
    {
        const auto real = FlameAPI::loadModCategories(readFixture("curseforge-categories.json"));
        QVERIFY(real.size() > 3);
        QCOMPARE(real.at(0).name, QStringLiteral("Customization"));
        QCOMPARE(real.at(0).id, QStringLiteral("4546"));
        QCOMPARE(real.at(1).id, QStringLiteral("4471"));

        // Each ignoreMessage() call absorbs one matching message, and the test fails if that
        // message never arrives. Two calls mean that this one read must log two critical messages
        // mentioning "data".
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("data"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("data"));
        QVERIFY(FlameAPI::loadModCategories("{\"pagination\": {}}").isEmpty());

        // The third element has no name. The two before it are still returned, so an error here
        // yields a partial list, not an empty one.
        const QJsonArray elements{QJsonObject{{"id", 1}, {"name", "a"}}, QJsonObject{{"id", 2}, {"name", "b"}}, QJsonObject{{"id", 3}}};
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("name"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("name"));
        const auto partial = FlameAPI::loadModCategories(QJsonDocument(QJsonObject{{"data", elements}}).toJson());
        QCOMPARE(partial.size(), 2);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Error while parsing JSON response from categories at"));
        // Given as plain text, not as a pattern, so the second warning must consist of exactly the
        // unparsable answer.
        QTest::ignoreMessage(QtWarningMsg, "<html>");
        QVERIFY(FlameAPI::loadModCategories("<html>").isEmpty());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(FlameAPITest)
#include "tst_FlameAPI.moc"
