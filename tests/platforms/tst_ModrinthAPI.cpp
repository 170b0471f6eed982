/*
 * Checks how ModrinthAPI builds addresses and how the Modrinth readers turn JSON into pack and
 * version records. The address tests fill an argument struct, take the address apart again with
 * the small helpers at the top, and compare decoded parts, so escaping and parameter order are
 * tested together. The reader tests feed recorded answers or small handmade objects through the
 * Modrinth functions and look at the resulting fields. Slots ending in _data supply the rows for
 * the slot of the same name. The expected values are the contract: a change to an address, a
 * fallback or a file choice shows up here as a failed comparison.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include "Json.h"
#include "PlatformTestServices.h"
#include "modrinth/ModrinthAPI.h"
#include "modrinth/ModrinthPackIndex.h"

using ModPlatform::ModLoaderType;
using ModPlatform::ModLoaderTypes;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Returns the query's items in the order they stand in the address, duplicates included, so a test
// can compare the whole list and notice an extra or missing parameter.
QList<std::pair<QString, QString>> queryOf(const QString& address)
{
    QList<std::pair<QString, QString>> items;
    // The query is split while still percent-encoded. With the search text a&b sent as a%26b,
    // splitting first gives one item; decoding first would turn the & into a separator and give
    // two.
    const QUrlQuery query(QUrl(address).query(QUrl::FullyEncoded));
    // Decoding comes after the split. QUrlQuery does not read a plus sign as a space, so a space
    // sent as + would come back as + and fail a comparison.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
        items.append({key, value});
    return items;
}

// A missing key and an empty value both come back as an empty string. A test that must tell them
// apart also has to count the items from queryOf().
QString queryValue(const QString& address, const QString& key)
{
    return QUrlQuery(QUrl(address).query(QUrl::FullyEncoded)).queryItemValue(key, QUrl::FullyDecoded);
}

// Text that is not valid JSON, or no facets at all, gives an empty array here. The comparisons
// with a filled array then fail as they should, but a comparison with an empty one would not
// notice.
QJsonArray facetsOf(const QString& address)
{
    return QJsonDocument::fromJson(queryValue(address, QStringLiteral("facets")).toUtf8()).array();
}

// Builds the nested form the search takes: the inner lists are alternatives, the outer list is a
// set of conditions that must hold together. Arrays compare element by element, so the order of
// groups and of entries inside a group is part of what is tested.
QJsonArray facets(std::initializer_list<QStringList> groups)
{
    QJsonArray array;
    for (const QStringList& group : groups)
        array.append(QJsonArray::fromStringList(group));
    return array;
}

// A version that reads successfully when given a usable file. Tests replace single keys with
// insert(), so that a rejection or a changed field can be put down to that one key.
QJsonObject versionObject(const QJsonArray& files)
{
    QJsonObject object{
        {"project_id", "proj"},
        {"id", "ver"},
        {"date_published", "2024-01-01T00:00:00Z"},
        {"game_versions", QJsonArray{"1.20.1"}},
        {"loaders", QJsonArray{"fabric"}},
        {"name", "Example"},
        {"version_number", "1.0"},
        {"version_type", "release"},
        {"files", files},
    };
    return object;
}

// The default carries both digests, so a reader has to prefer one of them. The name also goes
// unescaped into the address; tests with odd names therefore look at the stored name and not at
// the address.
QJsonObject fileObject(const QString& name, bool primary, const QJsonObject& hashes = QJsonObject{{"sha512", "aa"}, {"sha1", "bb"}})
{
    return QJsonObject{
        {"filename", name}, {"primary", primary}, {"url", QString("https://cdn.modrinth.com/data/x/" + name)}, {"hashes", hashes}};
}

}  // namespace

// Modrinth's addresses, sort orders and readers, against the real answers recorded from the API.
class ModrinthAPITest : public QObject {
    Q_OBJECT

    PlatformTestServices m_services;
    // Members are built in the order they are declared, so m_services exists before m_api and
    // outlives it. Keep this order. One m_api serves the whole run, shared by the slots.
    ModrinthAPI m_api;
    const QString m_base = QStringLiteral("https://api.modrinth.com/v2");

private Q_SLOTS:
    // Other tests pick a method by position: searchTextKeepsTheOtherFilters() takes at(1) and
    // expects downloads, so a reordered list breaks it too.
    void sortingMethods()
    {
        const auto methods = m_api.getSortingMethods();
        QCOMPARE(methods.size(), 5);
        QCOMPARE(methods.first().name, QStringLiteral("relevance"));
        // The index counts from 1: the fifth and last method has index 5, not 4.
        QCOMPARE(methods.last().index, 5);
        QCOMPARE(methods.last().displayName, QStringLiteral("Sort by Last Updated"));
    }

    // Pins the defaults of an untouched argument struct: the first 25 results, mods as the type,
    // and no query or index parameter.
    void plainSearch()
    {
        ResourceAPI::SearchArgs args;
        const auto url = m_api.getSearchURL(args);
        QVERIFY(url);
        // Compared on the raw address, this fixes the parameter order, with facets after the
        // paging values.
        QVERIFY(url->startsWith(m_base + QStringLiteral("/search?offset=0&limit=25&facets=")));
        // Comparing the complete list proves that nothing else is sent for arguments left unset.
        const QList<std::pair<QString, QString>> expected = {{"offset", "0"}, {"limit", "25"}, {"facets", "[[\"project_type:mod\"]]"}};
        QCOMPARE(queryOf(*url), expected);
    }

    // Rows are texts with characters that mean something in an address. Unescaped, the # of C#
    // would begin the fragment and cut off what follows, and a&b would start a new parameter
    // called b.
    void searchTextKeepsTheOtherFilters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("hash") << "C#";
        QTest::newRow("ampersand") << "a&b";
        QTest::newRow("plus") << "C++ mods";
        QTest::newRow("equals and percent") << "x=1%";
        // Text shaped like the end of one facet group and the start of another. It must come back
        // as plain search text while the facets still name mods.
        QTest::newRow("facet look-alike") << "\"]],[[\"project_type:modpack";
        // A search text that is set but empty still sends its parameter: the test expects five
        // items for this row as well.
        QTest::newRow("empty") << "";
    }

    void searchTextKeepsTheOtherFilters()
    {
        QFETCH(QString, text);
        ResourceAPI::SearchArgs args;
        // An offset other than the default shows that the value is carried over and not just the 0
        // of plainSearch().
        args.offset = 25;
        args.search = text;
        args.sorting = m_api.getSortingMethods().at(1);
        const auto url = m_api.getSearchURL(args);
        QVERIFY(url);
        const auto items = queryOf(*url);
        // The three items of a plain search (offset, limit, facets) plus query and index. A text
        // that split into two parameters would make six.
        QCOMPARE(items.size(), 5);
        QCOMPARE(queryValue(*url, "query"), text);
        QCOMPARE(queryValue(*url, "index"), QStringLiteral("downloads"));
        QCOMPARE(queryValue(*url, "offset"), QStringLiteral("25"));
        QCOMPARE(facetsOf(*url), facets({{"project_type:mod"}}));
        // An unescaped # would move the rest of the address into the fragment, where a server does
        // not see it.
        QVERIFY(!QUrl(*url).hasFragment());
    }

    // Loaders travel as an int because the rows combine flags by adding them, which equals a
    // bitwise OR as long as no flag is added twice. The expected group has a fixed order: fabric,
    // then quilt, then liteloader.
    void searchLoaders_data()
    {
        QTest::addColumn<int>("loaders");
        QTest::addColumn<QStringList>("group");
        // A loader Modrinth does not list is dropped when another one remains. On its own it leads
        // to no search at all, see cauldronAloneGivesNoSearch().
        QTest::newRow("cauldron and fabric") << int(ModLoaderType::Cauldron) + int(ModLoaderType::Fabric)
                                             << QStringList{"categories:fabric"};
        QTest::newRow("fabric before quilt") << int(ModLoaderType::Quilt) + int(ModLoaderType::Fabric)
                                             << QStringList{"categories:fabric", "categories:quilt"};
        QTest::newRow("liteloader after both") << int(ModLoaderType::LiteLoader) + int(ModLoaderType::Quilt) + int(ModLoaderType::Fabric)
                                               << QStringList{"categories:fabric", "categories:quilt", "categories:liteloader"};
        QTest::newRow("data packs") << int(ModLoaderType::DataPack) << QStringList{"categories:datapack"};
    }

    void searchLoaders()
    {
        QFETCH(int, loaders);
        QFETCH(QStringList, group);
        ResourceAPI::SearchArgs args;
        args.loaders = ModLoaderTypes::fromInt(loaders);
        const auto url = m_api.getSearchURL(args);
        QVERIFY(url);
        // The loader group stands ahead of the project type group, which comes last here as in
        // searchGroupsInOrder().
        QCOMPARE(facetsOf(*url), facets({group, {"project_type:mod"}}));
    }

    // When loaders were asked for but none can be expressed, the result is an empty optional.
    // Leaving the loader filter out instead would return mods for other loaders.
    void cauldronAloneGivesNoSearch()
    {
        ResourceAPI::SearchArgs args;
        args.loaders = ModLoaderTypes(ModLoaderType::Cauldron);
        // The expectation has to be registered before the call that logs. QTest fails the test
        // when the message does not arrive, so this line checks the warning as well as silencing
        // it.
        QTest::ignoreMessage(QtWarningMsg, "Modrinth - or our interface - does not support any the provided mod loaders!");
        QVERIFY(!m_api.getSearchURL(args));
    }

    // Sets every filter of this test at once to fix the order of the groups: versions, server
    // side, client side, categories, open source, type. The second version also shows that
    // launcher names are translated on the way: 1.20 Pre-Release 1 is sent as 1.20-pre1.
    void searchGroupsInOrder()
    {
        ResourceAPI::SearchArgs args;
        args.type = ModPlatform::ResourceType::ShaderPack;
        args.versions = QList<Version>{Version("1.20.1"), Version("1.20 Pre-Release 1")};
        // A server search becomes two groups that must both hold: the server side is required or
        // optional, and the client side is optional or unsupported. A project that clients must
        // have too is thus left out.
        args.side = ModPlatform::Side::Server;
        args.categoryIds = QStringList{"adventure", "tech"};
        args.openSource = true;
        const auto url = m_api.getSearchURL(args);
        QVERIFY(url);
        QCOMPARE(facetsOf(*url), facets({
                                     {"versions:1.20.1", "versions:1.20-pre1"},
                                     {"server_side:required", "server_side:optional"},
                                     {"client_side:optional", "client_side:unsupported"},
                                     {"categories:adventure", "categories:tech"},
                                     {"open_source:true"},
                                     {"project_type:shader"},
                                 }));
    }

    // Values that are set but empty must behave like values not set. An empty group in the facets
    // would be a condition without alternatives.
    void emptyListsAddNoGroup()
    {
        ResourceAPI::SearchArgs args;
        args.versions = QList<Version>{};
        args.categoryIds = QStringList{};
        args.side = ModPlatform::Side::None;
        // An empty set of loaders means no filter and still gives an address, unlike a set that
        // holds just a loader Modrinth does not know.
        args.loaders = ModLoaderTypes();
        QCOMPARE(facetsOf(*m_api.getSearchURL(args)), facets({{"project_type:mod"}}));
        // The other arguments stay as they were. Both sides give two separate groups, so a project
        // has to be required on the client and on the server, not on one of them.
        args.side = ModPlatform::Side::Both;
        QCOMPARE(facetsOf(*m_api.getSearchURL(args)), facets({{"client_side:required"}, {"server_side:required"}, {"project_type:mod"}}));
    }

    // A type without a Modrinth counterpart still yields an address, with an empty value after
    // project_type:, and a warning tells of it.
    void typesWithoutAProjectType()
    {
        for (auto type : {ModPlatform::ResourceType::World, ModPlatform::ResourceType::TexturePack}) {
            ResourceAPI::SearchArgs args;
            args.type = type;
            // Registered inside the loop because one expectation is used up by one matching
            // message, and each of the two types logs its own.
            QTest::ignoreMessage(QtWarningMsg, "Invalid resource type for Modrinth API!");
            QCOMPARE(facetsOf(*m_api.getSearchURL(args)), facets({{"project_type:"}}));
        }
    }

    // The query column is written decoded for easy reading. Together the rows fix the order
    // game_versions, loaders, include_changelog, and show that include_changelog is sent whether
    // it is true or false.
    void versionsAddress_data()
    {
        QTest::addColumn<std::optional<QList<Version>>>("gameVersions");
        QTest::addColumn<int>("loaders");  // -1: not given
        QTest::addColumn<bool>("changelog");
        QTest::addColumn<QString>("query");
        QTest::newRow("nothing given") << std::optional<QList<Version>>() << -1 << false << "include_changelog=false";
        QTest::newRow("everything") << std::optional<QList<Version>>(QList<Version>{Version("1.20.1"), Version("1.20 Pre-Release 1")})
                                    << int(ModLoaderType::Quilt) + int(ModLoaderType::Fabric) << true
                                    << "game_versions=[\"1.20.1\",\"1.20-pre1\"]&loaders=[\"fabric\",\"quilt\"]&include_changelog=true";
        // A list that is given but empty is sent as [], whereas a list not given leaves the
        // parameter out. The search treats the two alike, see emptyListsAddNoGroup().
        QTest::newRow("empty game version list")
            << std::optional<QList<Version>>(QList<Version>{}) << -1 << false << "game_versions=[]&include_changelog=false";
        // Here an unknown loader does not cancel the request as it does for a search: it is sent
        // as a list holding one empty name.
        QTest::newRow("no loader Modrinth knows")
            << std::optional<QList<Version>>() << int(ModLoaderType::Cauldron) << false << "loaders=[\"\"]&include_changelog=false";
    }

    void versionsAddress()
    {
        QFETCH(std::optional<QList<Version>>, gameVersions);
        QFETCH(int, loaders);
        QFETCH(bool, changelog);
        QFETCH(QString, query);
        ResourceAPI::VersionSearchArgs args;
        args.pack = std::make_shared<ModPlatform::IndexedPack>();
        args.pack->addonId = QStringLiteral("AANobbMI");
        args.gameVersions = gameVersions;
        // For -1 the loaders stay unset, which differs from setting an empty collection of flags.
        if (loaders >= 0)
            args.loaders = ModLoaderTypes::fromInt(loaders);
        args.includeChangelog = changelog;
        const QUrl url(*m_api.getVersionsURL(args));
        QCOMPARE(url.path(), QStringLiteral("/v2/project/AANobbMI/version"));
        // Decoding the whole query in one go is good enough here because no value in the rows
        // contains an & or = of its own.
        QCOMPARE(QUrl::fromPercentEncoding(url.query(QUrl::FullyEncoded).toUtf8()), query);
    }

    // An id is data and must stay a single path segment, whatever characters it holds. Otherwise
    // its slashes would lead to another address and its ? or # would end the path early.
    void idsStayOnePathSegment()
    {
        ResourceAPI::VersionSearchArgs args;
        args.pack = std::make_shared<ModPlatform::IndexedPack>();
        args.pack->addonId = QStringLiteral("../../user?x=1#y");
        const QUrl url(*m_api.getVersionsURL(args));
        // The encoded path is compared because a slash inside the id shows as %2F there and can be
        // told from a separator; decoded, both would look the same.
        QCOMPARE(url.path(QUrl::FullyEncoded), QStringLiteral("/v2/project/..%2F..%2Fuser%3Fx%3D1%23y/version"));
        // The x=1 inside the id did not become a parameter: the query holds just what the address
        // builder adds.
        QCOMPARE(url.query(), QStringLiteral("include_changelog=false"));
        QCOMPARE(QUrl(*m_api.getInfoURL(QStringLiteral("a/b"))).path(QUrl::FullyEncoded), QStringLiteral("/v2/project/a%2Fb"));
    }

    // There are two forms of address. Without a version id, the project's versions are listed,
    // filtered by game version and loader; with one, that version is asked for directly.
    void dependencyAddress()
    {
        ResourceAPI::DependencySearchArgs args;
        args.dependency.addonId = QStringLiteral("P7dR8mSH");
        args.gameVersion = Version("1.21.1");
        args.loader = ModLoaderTypes(ModLoaderType::Fabric);
        const QUrl list(*m_api.getDependencyURL(args));
        QCOMPARE(list.path(), QStringLiteral("/v2/project/P7dR8mSH/version"));
        QCOMPARE(QUrl::fromPercentEncoding(list.query(QUrl::FullyEncoded).toUtf8()),
                 QStringLiteral("game_versions=[\"1.21.1\"]&loaders=[\"fabric\"]&include_changelog=false"));

        // The game version and loader are still set from above, so the exact comparison shows that
        // a known version id makes them irrelevant.
        args.dependency.version = QStringLiteral("dPliWter");
        QCOMPARE(*m_api.getDependencyURL(args), m_base + QStringLiteral("/version/dPliWter"));
    }

    // The rows pin a narrow rule: the launcher's Pre-Release wording becomes -pre followed by the
    // number, a blank elsewhere becomes a hyphen, and a plain release is unchanged.
    void gameVersionNames_data()
    {
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<QString>("modrinth");
        QTest::newRow("pre-release") << "1.20 Pre-Release 1"
                                     << "1.20-pre1";
        QTest::newRow("release") << "1.14.4"
                                 << "1.14.4";
        QTest::newRow("release candidate") << "1.19.3 Release Candidate 2"
                                           << "1.19.3-Release-Candidate-2";
        // The wording is matched with its capitals. In lower case it gets just the general
        // treatment of blanks, giving 1.20-pre-release-1 and not 1.20-pre1.
        QTest::newRow("lower case") << "1.20 pre-release 1"
                                    << "1.20-pre-release-1";
    }

    void gameVersionNames()
    {
        QFETCH(QString, launcher);
        QFETCH(QString, modrinth);
        QCOMPARE(m_api.mapMCVersionToModrinth(Version(launcher)), modrinth);
    }

    // The way back is no full inverse. 1.14.4-pre1 regains its launcher name, but 1.20-rc1 merely
    // turns its hyphen into a blank, so a release candidate does not return to its long launcher
    // spelling.
    void gameVersionNamesBack()
    {
        QCOMPARE(ModrinthAPI::mapMCVersionFromModrinth("1.14.4-pre1"), QStringLiteral("1.14.4 Pre-Release 1"));
        QCOMPARE(ModrinthAPI::mapMCVersionFromModrinth("1.20-rc1"), QStringLiteral("1.20 rc1"));
        QCOMPARE(ModrinthAPI::mapMCVersionFromModrinth("1.20.1"), QStringLiteral("1.20.1"));
    }

    // The positions used below follow the order of the recorded array, so replacing the fixture
    // means checking the indices again.
    void realProjects()
    {
        const QJsonArray projects = QJsonDocument::fromJson(readFixture("modrinth-projects.json")).array();
        QCOMPARE(projects.size(), 6);
        QList<ModPlatform::IndexedPack> packs;
        for (const QJsonValue& value : projects) {
            ModPlatform::IndexedPack pack;
            Modrinth::loadIndexedPack(pack, value.toObject());
            packs.append(pack);
        }
        const auto& fabricApi = packs.at(0);
        QCOMPARE(fabricApi.addonId, QVariant(QStringLiteral("P7dR8mSH")));
        QCOMPARE(fabricApi.provider, ModPlatform::ResourceProvider::Modrinth);
        QCOMPARE(fabricApi.name, QStringLiteral("Fabric API"));
        QCOMPARE(fabricApi.websiteUrl, QStringLiteral("https://modrinth.com/mod/fabric-api"));
        QCOMPARE(fabricApi.logoUrl, QStringLiteral("https://cdn.modrinth.com/data/P7dR8mSH/icon.png"));
        // The logo's name joins the project's short name with the extension of its icon:
        // fabric-api and icon.png give fabric-api.png. With neither present, just the dot remains,
        // as projectIds() shows.
        QCOMPARE(fabricApi.logoName, QStringLiteral("fabric-api.png"));
        QCOMPARE(fabricApi.side, ModPlatform::Side::Both);
        // The first reader leaves this flag false. It turns true in loadExtraPackData(), so a
        // caller can tell whether the longer details have been filled in.
        QVERIFY(!fabricApi.extraDataLoaded);
        QVERIFY(fabricApi.authors.isEmpty());
        QCOMPARE(packs.at(1).side, ModPlatform::Side::Client);  // sodium: required on clients, unsupported on servers
        QCOMPARE(packs.at(2).logoName, QStringLiteral("iris.png"));
    }

    // The same object goes through both readers one after the other, adding the links, status and
    // body to the basic fields.
    void realProjectExtraData()
    {
        const QJsonObject object = QJsonDocument::fromJson(readFixture("modrinth-project-fabric-api.json")).object();
        ModPlatform::IndexedPack pack;
        Modrinth::loadIndexedPack(pack, object);
        Modrinth::loadExtraPackData(pack, object);
        QVERIFY(pack.extraDataLoaded);
        QCOMPARE(pack.issuesUrl, QStringLiteral("https://github.com/FabricMC/fabric/issues"));
        QCOMPARE(pack.wikiUrl, QStringLiteral("https://fabricmc.net/wiki"));
        QCOMPARE(pack.discordUrl, QStringLiteral("https://discord.gg/v6v4pMv"));
        QCOMPARE(pack.status, QStringLiteral("approved"));
        QVERIFY(pack.body.startsWith(QStringLiteral("# Fabric API")));
        QVERIFY(pack.donationUrls.isEmpty());
    }

    // Two shapes of answer feed one reader. A search hit has its id in project_id and names an
    // author, while a project answer uses id.
    void projectIds()
    {
        ModPlatform::IndexedPack hit;
        Modrinth::loadIndexedPack(hit, QJsonObject{{"project_id", "abc"}, {"title", "T"}, {"author", "jellysquid3"}});
        QCOMPARE(hit.addonId, QVariant(QStringLiteral("abc")));
        QCOMPARE(hit.authors.size(), 1);
        QCOMPARE(hit.authors.first().url, QStringLiteral("https://modrinth.com/user/jellysquid3"));
        QCOMPARE(hit.websiteUrl, QString());
        QCOMPARE(hit.logoName, QStringLiteral("."));

        // A null counts as absent: the id is then taken from the other key and no author is added,
        // rather than an author with an empty name.
        ModPlatform::IndexedPack answer;
        Modrinth::loadIndexedPack(
            answer, QJsonObject{{"id", "def"}, {"title", "T"}, {"project_id", QJsonValue::Null}, {"author", QJsonValue::Null}});
        QCOMPARE(answer.addonId, QVariant(QStringLiteral("def")));
        QVERIFY(answer.authors.isEmpty());

        // Without an id of either kind a pack could not be referred to later, so the reader throws
        // instead of returning a half-filled pack.
        ModPlatform::IndexedPack neither;
        QVERIFY_THROWS_EXCEPTION(Json::JsonException, Modrinth::loadIndexedPack(neither, QJsonObject{{"title", "T"}}));
    }

    // Optional support counts as support: optional on both sides gives Both, just as required
    // would for that side.
    void projectSides_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("side");
        QTest::newRow("server only") << "unsupported"
                                     << "required" << int(ModPlatform::Side::Server);
        QTest::newRow("both optional") << "optional"
                                       << "optional" << int(ModPlatform::Side::Both);
        QTest::newRow("neither keeps the old side") << "unsupported"
                                                    << "unsupported" << int(ModPlatform::Side::Client);
    }

    void projectSides()
    {
        QFETCH(QString, client);
        QFETCH(QString, server);
        QFETCH(int, side);
        ModPlatform::IndexedPack pack;
        // Starting from Client makes an untouched field visible. The row unsupported on both sides
        // expects Client again, so the reader must not assign a side when neither is supported.
        pack.side = ModPlatform::Side::Client;
        Modrinth::loadIndexedPack(pack, QJsonObject{{"id", "x"}, {"title", "T"}, {"client_side", client}, {"server_side", server}});
        QCOMPARE(int(pack.side), side);
    }

    // Covers the small clean-ups of the extra data. One trailing slash is cut from a project link,
    // so b// becomes b/, while a donation link keeps its slash. A null link reads as empty. In the
    // body, lower-case <br> is removed and <BR> stays: a<br>b<BR>c<br> becomes ab<BR>c.
    void extraDataEdges()
    {
        ModPlatform::IndexedPack pack;
        Modrinth::loadExtraPackData(
            pack, QJsonObject{
                      {"issues_url", "https://a/b//"},
                      {"source_url", QJsonValue::Null},
                      {"donation_urls", QJsonArray{QJsonObject{{"id", "patreon"}, {"platform", "Patreon"}, {"url", "https://p/x/"}}}},
                      {"body", "a<br>b<BR>c<br>"},
                  });
        QCOMPARE(pack.issuesUrl, QStringLiteral("https://a/b/"));
        QCOMPARE(pack.sourceUrl, QString());
        QCOMPARE(pack.donationUrls.size(), 1);
        QCOMPARE(pack.donationUrls.first().url, QStringLiteral("https://p/x/"));
        QCOMPARE(pack.body, QStringLiteral("ab<BR>c"));
        // A list with an entry of the wrong type raises an exception; such an entry is not
        // skipped.
        QVERIFY_THROWS_EXCEPTION(Json::JsonException, Modrinth::loadExtraPackData(pack, QJsonObject{{"donation_urls", QJsonArray{1}}}));
    }

    void realVersions()
    {
        const QJsonArray versions = QJsonDocument::fromJson(readFixture("modrinth-lithium-versions.json")).array();
        QCOMPARE(versions.size(), 43);
        for (const QJsonValue& value : versions) {
            // Every recorded version must give a usable record with the preferred digest. A
            // SHA-512 is 512 bits at 4 bits a hex digit, hence the length of 128.
            const auto version = Modrinth::loadIndexedPackVersion(value.toObject(), QStringLiteral("sha512"), QString());
            QVERIFY(version.fileId.isValid());
            QVERIFY(!version.downloadUrl.isEmpty());
            QCOMPARE(version.hashFormat, QStringLiteral("sha512"));
            QCOMPARE(version.hash.size(), 128);
        }
        const auto newest = Modrinth::loadIndexedPackVersion(versions.first().toObject());
        QCOMPARE(newest.addonId, QVariant(QStringLiteral("gvQqBUqZ")));
        QCOMPARE(newest.fileId, QVariant(QStringLiteral("nMhjKWVE")));
        QCOMPARE(newest.name, QStringLiteral("Lithium 0.12.1"));
        QCOMPARE(newest.versionNumber, QStringLiteral("mc1.20.4-0.12.1"));
        QCOMPARE(newest.releaseType, ModPlatform::IndexedVersionType(ModPlatform::IndexedVersionType::Release));
        // The one game version appears twice because both the launcher's name and Modrinth's own
        // are stored, and for a release they are equal. See gameVersionsBothWays().
        QCOMPARE(newest.gameVersions, (QStringList{"1.20.4", "1.20.4"}));
        QCOMPARE(newest.loaders, ModLoaderTypes(ModLoaderType::Fabric) | ModLoaderType::Quilt);
        QCOMPARE(newest.fileName, QStringLiteral("lithium-fabric-mc1.20.4-0.12.1.jar"));
        QCOMPARE(newest.fileSize, qint64(716022));
        QVERIFY(newest.fingerprint.isEmpty());
        QVERIFY(newest.primary);
        QVERIFY(newest.changelog.startsWith(QStringLiteral("Lithium 0.12.1 is the first release")));
        QCOMPARE(newest.date, QStringLiteral("2023-12-20T22:19:35.442632Z"));
    }

    // A dependency may name a project without a particular version. The missing version reads as
    // an empty string, and the project's id must still be there, since it is what is left to look
    // the dependency up by.
    void dependenciesWithoutVersions()
    {
        for (const char* name : {"modrinth-chunky-versions.json", "modrinth-entityculling-versions.json"}) {
            const QJsonArray versions = QJsonDocument::fromJson(readFixture(name)).array();
            const auto version = Modrinth::loadIndexedPackVersion(versions.first().toObject());
            QVERIFY(version.fileId.isValid());
            QCOMPARE(version.dependencies.size(), 1);
            const auto& dependency = version.dependencies.first();
            QCOMPARE(dependency.version, QString());
            QCOMPARE(dependency.type, ModPlatform::DependencyType::REQUIRED);
            QVERIFY(!dependency.addonId.toString().isEmpty());
        }
    }

    // A null changelog is an ordinary empty one, but a value of another type is an error. insert()
    // replaces the existing key, so the rest of the recorded version stays as it was.
    void nullChangelogReadsAsEmpty()
    {
        QJsonObject object = QJsonDocument::fromJson(readFixture("modrinth-chunky-versions.json")).array().first().toObject();
        object.insert("changelog", QJsonValue::Null);
        const auto version = Modrinth::loadIndexedPackVersion(object);
        QVERIFY(version.fileId.isValid());
        QCOMPARE(version.changelog, QString());
        object.insert("changelog", 5);
        QVERIFY_THROWS_EXCEPTION(Json::JsonException, Modrinth::loadIndexedPackVersion(object));
    }

    // Each game version is stored as a pair, the launcher's name first: 1.20-pre2 gives 1.20
    // Pre-Release 2 and then 1.20-pre2. A loader without a flag, here paper, is passed over
    // without rejecting the version.
    void gameVersionsBothWays()
    {
        QJsonObject object = versionObject(QJsonArray{fileObject("a.jar", true)});
        object.insert("game_versions", QJsonArray{"1.20.1", "1.20-pre2"});
        object.insert("loaders", QJsonArray{"fabric", "quilt", "paper"});
        const auto version = Modrinth::loadIndexedPackVersion(object);
        QCOMPARE(version.gameVersions, (QStringList{"1.20.1", "1.20.1", "1.20 Pre-Release 2", "1.20-pre2"}));
        QCOMPARE(version.loaders, ModLoaderTypes(ModLoaderType::Fabric) | ModLoaderType::Quilt);
    }

    // The rows describe a walk through the files in order. It stops at the first file that is
    // primary or whose name contains the preferred text; if nothing stops it, the last file is
    // what remains.
    void fileChoice_data()
    {
        QTest::addColumn<QJsonArray>("files");
        QTest::addColumn<QString>("preferredName");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("primary");
        QTest::newRow("second is primary") << QJsonArray{fileObject("a.jar", false), fileObject("b.jar", true)} << ""
                                           << "b.jar" << true;
        // The second entry lacks what a file needs. The row passes because the walk has ended at
        // the primary before reading it.
        QTest::newRow("first is primary") << QJsonArray{fileObject("a.jar", true), QJsonObject{{"broken", true}}} << ""
                                          << "a.jar" << true;
        // With no primary and no preferred name the walk runs to the end, so b.jar is chosen and
        // reported as not primary.
        QTest::newRow("none primary") << QJsonArray{fileObject("a.jar", false), fileObject("b.jar", false)} << ""
                                      << "b.jar" << false;
        // Written out by hand because fileObject() would add a primary key. A sole file counts as
        // the primary even when the answer does not say so.
        QTest::newRow("single") << QJsonArray{QJsonObject{{"filename", "a.jar"}, {"url", "https://x/a.jar"}, {"hashes", QJsonObject{}}}}
                                << ""
                                << "a.jar" << true;
        // The preferred name does not win over an earlier primary: a.jar ends the walk before
        // b-sources.jar is looked at.
        QTest::newRow("the walk stops at the primary first")
            << QJsonArray{fileObject("a.jar", true), fileObject("b-sources.jar", false)} << "sources"
            << "a.jar" << true;
        // Here the preferred name comes before the primary and wins, which is why the result is
        // not marked primary.
        QTest::newRow("preferred name") << QJsonArray{fileObject("a.jar", false), fileObject("b-dev.jar", false), fileObject("c.jar", true)}
                                        << "dev"
                                        << "b-dev.jar" << false;
    }

    void fileChoice()
    {
        QFETCH(QJsonArray, files);
        QFETCH(QString, preferredName);
        QFETCH(QString, chosen);
        QFETCH(bool, primary);
        const auto version = Modrinth::loadIndexedPackVersion(versionObject(files), QStringLiteral("sha512"), preferredName);
        QCOMPARE(version.fileName, chosen);
        QCOMPARE(version.primary, primary);
    }

    // A SHA-1 passed as the last argument selects the file and outranks the primary mark. Upper
    // and lower case do not matter, in either direction: CD34 finds cd34, and ab12 finds AB12.
    void fileByItsHash()
    {
        const QJsonArray files{fileObject("main.jar", true, QJsonObject{{"sha512", "11"}, {"sha1", "AB12"}}),
                               fileObject("extra.jar", false, QJsonObject{{"sha512", "22"}, {"sha1", "cd34"}})};
        const auto extra =
            Modrinth::loadIndexedPackVersion(versionObject(files), QStringLiteral("sha512"), QString(), QStringLiteral("CD34"));
        QCOMPARE(extra.fileName, QStringLiteral("extra.jar"));
        QCOMPARE(extra.downloadUrl, QStringLiteral("https://cdn.modrinth.com/data/x/extra.jar"));
        // The digest used for the search does not become the stored one: the record still holds
        // the SHA-512 of the file found.
        QCOMPARE(extra.hash, QStringLiteral("22"));
        const auto main =
            Modrinth::loadIndexedPackVersion(versionObject(files), QStringLiteral("sha512"), QString(), QStringLiteral("ab12"));
        QCOMPARE(main.fileName, QStringLiteral("main.jar"));
        // When no file has the digest the result is an invalid version. Falling back to the
        // primary would hand the caller a different file from the one asked for.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("has no file with the hash"));
        QVERIFY(!Modrinth::loadIndexedPackVersion(versionObject(files), QStringLiteral("sha512"), QString(), QStringLiteral("ffff"))
                     .fileId.isValid());
    }

    // With default arguments a missing or null SHA-512 gives way to SHA-1. A file with neither
    // still makes a valid version, with an empty format, so callers must allow for a version that
    // has no digest.
    void hashChoice()
    {
        const auto sha1Only =
            Modrinth::loadIndexedPackVersion(versionObject(QJsonArray{fileObject("a.jar", true, QJsonObject{{"sha1", "bb"}})}));
        QCOMPARE(sha1Only.hashFormat, QStringLiteral("sha1"));
        QCOMPARE(sha1Only.hash, QStringLiteral("bb"));
        const auto nullHash = Modrinth::loadIndexedPackVersion(
            versionObject(QJsonArray{fileObject("a.jar", true, QJsonObject{{"sha512", QJsonValue::Null}, {"sha1", "bb"}})}));
        QCOMPARE(nullHash.hashFormat, QStringLiteral("sha1"));
        const auto none =
            Modrinth::loadIndexedPackVersion(versionObject(QJsonArray{fileObject("a.jar", true, QJsonObject{{"md5", "cc"}})}));
        QCOMPARE(none.hashFormat, QString());
        QVERIFY(none.fileId.isValid());
    }

    void rejectedVersions_data()
    {
        QTest::addColumn<QJsonObject>("object");
        // Says whether a warning is expected. It needs a column of its own because QTest fails a
        // test whose expected message never comes.
        QTest::addColumn<bool>("warns");
        QJsonObject noGameVersions = versionObject(QJsonArray{fileObject("a.jar", true)});
        noGameVersions.insert("game_versions", QJsonArray{});
        QTest::newRow("no game versions") << noGameVersions << false;
        QTest::newRow("no files") << versionObject(QJsonArray{}) << true;
        QTest::newRow("no address") << versionObject(
                                           QJsonArray{QJsonObject{{"filename", "a.jar"}, {"primary", true}, {"hashes", QJsonObject{}}}})
                                    << false;
        QTest::newRow("path as file name") << versionObject(QJsonArray{fileObject("..", true)}) << true;
    }

    void rejectedVersions()
    {
        QFETCH(QJsonObject, object);
        QFETCH(bool, warns);
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        const auto version = Modrinth::loadIndexedPackVersion(object);
        QVERIFY(!version.fileId.isValid());
        // Besides the invalid id, the address has to be empty, so a caller that skips the id check
        // finds nothing to download.
        QVERIFY(version.downloadUrl.isEmpty());
    }

    // A file's name is stored by the rule every platform follows: one that is no plain file name
    // (a path, a hidden name) makes no version, a character a path may not hold becomes "-", and
    // the load-order mark "!" stays.
    void fileNamesAreBare_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");  // empty: no version
        QTest::newRow("climbing path") << "../../mods/evil.jar"
                                       << "";
        QTest::newRow("name with a folder") << "a/b.jar"
                                            << "";
        QTest::newRow("name with a backslash") << "a\\b.jar"
                                               << "";
        QTest::newRow("hidden name") << ".b.jar"
                                     << "";
        QTest::newRow("name with a colon") << "a:b.jar"
                                           << "a-b.jar";
        QTest::newRow("load-order mark") << "!a.jar"
                                         << "!a.jar";
    }

    void fileNamesAreBare()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        // The empty string in the stored column does double duty: it asks for the warning here,
        // and below it stands for both an empty file name and an invalid version.
        if (stored.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("has a file without a usable name"));
        const auto version = Modrinth::loadIndexedPackVersion(versionObject(QJsonArray{fileObject(name, true)}));
        QCOMPARE(version.fileName, stored);
        QCOMPARE(version.fileId.isValid(), !stored.isEmpty());
    }

    void categories()
    {
        const auto tag = [](const QString& name, const QString& type) {
            QJsonObject object{{"icon", "<svg/>"}, {"project_type", type}, {"header", "categories"}};
            // An empty name leaves the key out altogether, which makes that entry malformed
            // instead of giving it an empty name.
            if (!name.isEmpty())
                object.insert("name", name);
            return object;
        };
        const QByteArray tags = QJsonDocument(QJsonArray{tag("adventure", "mod"), tag("kitchen-sink", "modpack"), tag("technology", "mod"),
                                                         tag("", "mod"), tag("late", "mod")})
                                    .toJson();
        // Reading stops at the malformed fourth entry but keeps what came before it. Of the five,
        // adventure and technology remain: kitchen-sink belongs to modpacks and late follows the
        // broken entry.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("category response"));
        const auto mods = ModrinthAPI::loadCategories(tags, QStringLiteral("mod"));
        QCOMPARE(mods.size(), 2);
        QCOMPARE(mods.at(1).id, QStringLiteral("technology"));
        QCOMPARE(mods.at(1).name, QStringLiteral("technology"));

        // Text that is not JSON logs two warnings in turn, the parse error and then the raw
        // answer, and gives an empty list.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Error while parsing JSON response from categories at"));
        QTest::ignoreMessage(QtWarningMsg, "{");
        QVERIFY(ModrinthAPI::loadCategories("{", QStringLiteral("mod")).isEmpty());
    }

    // Calls the readers through the API object, the way in that takes a resource type or a whole
    // document, and checks that they give results like the free functions.
    void readerSlotsForward()
    {
        const QJsonObject object = QJsonDocument::fromJson(readFixture("modrinth-chunky-versions.json")).array().first().toObject();
        const auto version = m_api.loadIndexedPackVersion(object, ModPlatform::ResourceType::TexturePack);
        QCOMPARE(version.hashFormat, QStringLiteral("sha512"));
        // Search results are wrapped in an object, and the entries are under hits. A document
        // without that key reads as no results.
        QCOMPARE(m_api.documentToArray(QJsonDocument(QJsonObject{{"hits", QJsonArray{1, 2}}})).size(), 2);
        QVERIFY(m_api.documentToArray(QJsonDocument(QJsonObject{})).isEmpty());
    }
};

// Runs the tests with a core application, without a GUI. The generated .moc has to be included
// below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(ModrinthAPITest)
#include "tst_ModrinthAPI.moc"
