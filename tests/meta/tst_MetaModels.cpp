/*
 * Checks how the metadata models read JSON: format version, package index, version list and single
 * version. The free helpers build the JSON in memory, a test parses it into a model local to that
 * test, and the result is read back through getters, item roles and signal spies. Several tests
 * parse twice or look an id up first, because a parse merges into the rows already there; the
 * order of steps within a test is therefore part of what it checks. The service fixture is rebuilt
 * around each test, while the temporary directory beneath it is shared by the whole run.
 */
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include "BuildConfig.h"
#include "Index.h"
#include "Json.h"
#include "JsonFormat.h"
#include "MetaTestServices.h"
#include "ParseException.h"

#include <QTemporaryDir>

namespace {

// Aborts the whole run on malformed text, because a typo in a test literal must not pass for a
// parser result. QFAIL would not compile here, as it expands to a plain return and this function
// returns a value. A top-level array would pass the check and come back as an empty object.
QJsonObject json(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s", qPrintable(error.errorString()));
    return document.object();
}

// Keeps the order of the rows, so comparing the result checks sorting as well as content.
QStringList ids(const Meta::VersionList& list)
{
    QStringList result;
    for (const auto& version : list.versions())
        result.append(version->version());
    return result;
}

// Builds one entry of a "versions" array. The arguments are pasted in unescaped, so a quote or
// backslash in them would break the JSON. To get a "suggests" requirement, pass nullptr for mc and
// the version for mcSuggest.
QByteArray versionEntry(const char* id,
                        const char* time,
                        const char* type,
                        bool recommended = false,
                        const char* mc = nullptr,
                        const char* mcSuggest = nullptr)
{
    // Starting from a QByteArray makes each + a concatenation; two bare literals cannot be added.
    QByteArray entry = QByteArray("{\"version\": \"") + id + "\", \"releaseTime\": \"" + time + "\", \"type\": \"" + type + '"';
    if (recommended)
        entry += ", \"recommended\": true";
    // At most one requirement is written: when both arguments are given, mc wins and mcSuggest is
    // dropped.
    if (mc)
        entry += QByteArray(", \"requires\": [{\"uid\": \"net.minecraft\", \"equals\": \"") + mc + "\"}]";
    else if (mcSuggest)
        entry += QByteArray(", \"requires\": [{\"uid\": \"net.minecraft\", \"suggests\": \"") + mcSuggest + "\"}]";
    return entry + '}';
}

// The uid in the file is fixed, whatever uid the list under test was built with. Some tests parse
// this into a list called "x", so they also rely on parse accepting a different uid.
QJsonObject listFile(const QList<QByteArray>& entries, const char* name = "Forge")
{
    QByteArray text = QByteArray("{\"formatVersion\": 1, \"uid\": \"net.minecraftforge\", \"name\": \"") + name + "\", \"versions\": [";
    // The comma goes before every entry but the first, since JSON allows no trailing comma. With
    // no entries the array is simply [].
    for (int i = 0; i < entries.size(); ++i)
        text += (i ? "," : "") + entries.at(i);
    return json(text + "]}");
}

}  // namespace

class MetaModelsTest : public QObject {
    Q_OBJECT

private:
    // Declared before m_services so that it is destroyed after it; the directory is still there
    // while the services shut down. The path stays the same for all tests, so anything written
    // below it outlives a single test.
    QTemporaryDir m_dir;
    std::unique_ptr<MetaTestServices> m_services;

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row, so each row
    // of formatVersion starts with new services too.
    void init() { m_services = std::make_unique<MetaTestServices>(m_dir.path()); }
    // Runs after a failed test as well, so the services do not stay alive into the next one.
    void cleanup() { m_services.reset(); }

    // "required" and "optional" hold the result expected when the second argument of
    // parseFormatVersion is true or false; -1 stands for a version that is not accepted.
    void formatVersion_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("required");
        QTest::addColumn<int>("optional");
        QTest::newRow("0") << QByteArray("0") << 1 << 1;
        QTest::newRow("1") << QByteArray("1") << 1 << 1;
        QTest::newRow("1.0") << QByteArray("1.0") << 1 << 1;
        // The fraction is dropped, not rejected: 1.5 counts as 1.
        QTest::newRow("1.5") << QByteArray("1.5") << 1 << 1;
        QTest::newRow("2") << QByteArray("2") << -1 << -1;
        // The escaped quotes make this a JSON string, which is refused although its text looks
        // like a valid number.
        QTest::newRow("text") << QByteArray("\"1\"") << -1 << -1;
        // An empty value means the key is left out altogether. It is the one row where the two
        // results differ: -1 when the version is required, 1 when it is optional.
        QTest::newRow("missing") << QByteArray() << -1 << 1;
    }

    void formatVersion()
    {
        QFETCH(QByteArray, value);
        const QJsonObject obj = value.isEmpty() ? QJsonObject{} : json("{\"formatVersion\": " + value + "}");
        QTEST(Meta::parseFormatVersion(obj, true), "required");
        QTEST(Meta::parseFormatVersion(obj, false), "optional");
        // Rows that expect -1 go on to a full Index::parse, which has to refuse them with this
        // exact message. The "missing" row comes here as well, so an index file must state its
        // version. QFAIL returns from the test, so the catch block is reached only by a thrown
        // ParseException.
        if (Meta::parseFormatVersion(obj, true) == -1) {
            Meta::Index index;
            try {
                index.parse(obj);
                QFAIL("accepted");
            } catch (const Meta::ParseException& e) {
                QCOMPARE(e.cause(), QStringLiteral("Unknown format version!"));
            }
        }
    }

    void url()
    {
        Meta::Version version(QStringLiteral("a.b"), QStringLiteral("1.2"));
        QCOMPARE(version.localFilename(), QStringLiteral("a.b/1.2.json"));
        QCOMPARE(version.url(), QUrl(BuildConfig.metaUrl + QStringLiteral("a.b/1.2.json")));
        m_services->set(QStringLiteral("MetaURLOverride"), QStringLiteral("https://mirror.example/meta/"));
        // The same Version object now gives another address, so url() has to look the override up
        // on each call and cannot keep the first result.
        QCOMPARE(version.url(), QUrl(QStringLiteral("https://mirror.example/meta/a.b/1.2.json")));
        // Without a trailing slash the last path segment is replaced, as for any relative reference.
        m_services->set(QStringLiteral("MetaURLOverride"), QStringLiteral("https://mirror.example/meta"));
        QCOMPARE(version.url(), QUrl(QStringLiteral("https://mirror.example/a.b/1.2.json")));
        // An id cannot turn into a scheme or a query.
        Meta::Version odd(QStringLiteral("x:y"), QStringLiteral("1?q"));
        // Pasted in raw, "x:y/1?q.json" would parse as scheme "x" with the query "q.json". The
        // host expected here is that of the override set just above, so these checks depend on it
        // still being in force.
        QCOMPARE(odd.url().host(), QStringLiteral("mirror.example"));
        QVERIFY(odd.url().query().isEmpty());
    }

    void indexFirstAndLaterLoads()
    {
        Meta::Index index;
        // The spies must exist before the first parse, or its signals would go unrecorded.
        QSignalSpy resets(&index, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&index, &QAbstractItemModel::rowsInserted);
        QSignalSpy changes(&index, &QAbstractItemModel::dataChanged);
        index.parse(json(R"({"formatVersion": 1, "packages": [{"uid": "net.minecraft", "name": "Minecraft", "sha256": "aa"},
            {"uid": "org.lwjgl", "name": ""}, {"uid": "net.fabricmc.fabric-loader", "name": "Fabric Loader", "sha256": "cc"}]})"));
        // The first load of an empty index is announced as one model reset, not row by row.
        QCOMPARE(resets.count(), 1);
        QCOMPARE(index.rowCount(), 3);
        QCOMPARE(index.data(index.index(0), Qt::DisplayRole).toString(), QStringLiteral("Minecraft"));
        // An empty name in the file falls back to the uid for display.
        QCOMPARE(index.data(index.index(1), Qt::DisplayRole).toString(), QStringLiteral("org.lwjgl"));
        QCOMPARE(index.data(index.index(2), Meta::Index::UidRole).toString(), QStringLiteral("net.fabricmc.fabric-loader"));
        const Meta::VersionList::Ptr minecraft = index.get(QStringLiteral("net.minecraft"));
        QCOMPARE(index.data(index.index(0), Meta::Index::ListPtrRole).value<Meta::VersionList::Ptr>(), minecraft);
        QCOMPARE(minecraft->getSha256(), QStringLiteral("aa"));

        // Drops what the first load may have emitted, so the counts below belong to the second
        // parse.
        changes.clear();
        // Against the rows already loaded, this file changes only the checksum of net.minecraft,
        // changes the name of org.lwjgl, adds one uid and leaves out fabric-loader.
        index.parse(json(R"({"formatVersion": 1, "packages": [{"uid": "net.minecraft", "name": "Minecraft", "sha256": "bb"},
            {"uid": "org.lwjgl", "name": "LWJGL 2"}, {"uid": "net.fabricmc.intermediary"}]})"));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(inserts.count(), 1);
        // Argument 1 of rowsInserted is the first new row. Rows 0 to 2 are taken, so the new
        // package is appended at 3.
        QCOMPARE(inserts.first().at(1).toInt(), 3);
        QCOMPARE(index.rowCount(), 4);
        // Two known packages differ from before, but one signal is expected: the changed name in
        // row 1. The new checksum of row 0 is taken over without a dataChanged.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().at(0).value<QModelIndex>().row(), 1);
        QCOMPARE(changes.first().at(2).value<QList<int>>(), QList<int>{Qt::DisplayRole});
        // The same list object, with the new checksum; the uid missing from the file stays.
        QCOMPARE(index.get(QStringLiteral("net.minecraft")), minecraft);
        QCOMPARE(minecraft->getSha256(), QStringLiteral("bb"));
        QVERIFY(index.hasUid(QStringLiteral("net.fabricmc.fabric-loader")));
        index.parse(json(R"({"formatVersion": 1, "packages": [{"uid": "net.minecraft"}]})"));
        // The entry just parsed has no sha256, and a missing checksum must not clear the one
        // already known.
        QCOMPARE(minecraft->getSha256(), QStringLiteral("bb"));

        QCOMPARE(index.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Name"));
        QVERIFY(!index.headerData(1, Qt::Horizontal, Qt::DisplayRole).isValid());
        QVERIFY(!index.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
        QVERIFY(!index.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    }

    void indexGetAddsAnnouncedRows()
    {
        Meta::Index index;
        QVERIFY(!index.hasUid(QStringLiteral("com.example")));
        // hasUid is a pure lookup: asking for an unknown uid adds no row, whereas get() below
        // does.
        QCOMPARE(index.rowCount(), 0);
        QSignalSpy inserts(&index, &QAbstractItemModel::rowsInserted);
        const auto list = index.get(QStringLiteral("com.example"));
        QVERIFY(list);
        QCOMPARE(inserts.count(), 1);
        // A second get returns the object created by the first, so callers can hold on to the
        // pointer.
        QCOMPARE(index.get(QStringLiteral("com.example")), list);
        QVERIFY(index.hasUid(QStringLiteral("com.example")));

        // The first file now takes the merge path: the early row stays and the file's rows follow.
        QSignalSpy resets(&index, &QAbstractItemModel::modelReset);
        index.parse(json(R"({"formatVersion": 1, "packages": [{"uid": "net.minecraft"}, {"uid": "com.example", "name": "Example"}]})"));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(index.rowCount(), 2);
        // com.example comes second in the file but keeps row 0, which it took when get() created
        // it; the file only fills in its name.
        QCOMPARE(index.data(index.index(0), Qt::DisplayRole).toString(), QStringLiteral("Example"));
    }

    void indexDuplicateUids()
    {
        Meta::Index index;
        index.parse(json(R"({"formatVersion": 1, "packages": [{"uid": "a", "name": "first"}, {"uid": "a", "name": "second"}]})"));
        // On a first load both entries keep a row of their own, while the lookup by uid ends up at
        // the later one. Row count and number of distinct uids can therefore differ.
        QCOMPARE(index.rowCount(), 2);
        QCOMPARE(index.get(QStringLiteral("a"))->name(), QStringLiteral("second"));
    }

    void indexBrokenFilesChangeNothing()
    {
        Meta::Index index;
        index.parse(json(R"({"formatVersion": 1, "packages": [{"uid": "a"}]})"));
        // The first package, "b", is valid and the second lacks its uid. As the count stays at 1,
        // the whole file has to be read before the model is touched; adding entries while reading
        // would leave "b" behind.
        QVERIFY_THROWS_EXCEPTION(Json::JsonException,
                                 index.parse(json(R"({"formatVersion": 1, "packages": [{"uid": "b"}, {"name": "x"}]})")));
        QVERIFY_THROWS_EXCEPTION(Json::JsonException, index.parse(json(R"({"formatVersion": 1})")));
        QCOMPARE(index.rowCount(), 1);
    }

    void listReadsNewestFirst()
    {
        Meta::VersionList list(QStringLiteral("net.minecraftforge"));
        QSignalSpy names(&list, &Meta::VersionList::nameChanged);
        list.parse(
            listFile({versionEntry("1", "2020-01-01T00:00:00+00:00", "release"), versionEntry("3", "2022-01-01T00:00:00+00:00", "snapshot"),
                      versionEntry("2", "2021-01-01T00:00:00+00:00", "release")}));
        // The file order is 1, 3, 2; the rows are sorted by release time, newest first.
        QCOMPARE(ids(list), (QStringList{"3", "2", "1"}));
        QCOMPARE(list.name(), QStringLiteral("Forge"));
        QCOMPARE(names.count(), 1);
        // The recommended version comes from types and times, not from the flags.
        QCOMPARE(list.getRecommended()->descriptor(), QStringLiteral("2"));
        QVERIFY(list.versions().first()->providesRecommendations());
        QCOMPARE(list.versions().first()->uid(), QStringLiteral("net.minecraftforge"));
    }

    void listDuplicateIds()
    {
        const QJsonObject file =
            listFile({versionEntry("1", "2020-01-01T00:00:00Z", "old"), versionEntry("1", "2019-01-01T00:00:00Z", "new")});
        const Meta::VersionList::Ptr read = Meta::parseVersionListInternal(file);
        QCOMPARE(read->count(), 2);
        // The later entry in the file wins even though its release time, 2019, is older than 2020:
        // position decides here, not time.
        QCOMPARE(read->getVersion(QStringLiteral("1"))->type(), QStringLiteral("new"));
        // Merged into a live list, the later entry updates the first.
        Meta::VersionList list(QStringLiteral("x"));
        list.parse(file);
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.getVersion(QStringLiteral("1"))->type(), QStringLiteral("new"));
    }

    void listMergeKeepsObjects()
    {
        Meta::VersionList list(QStringLiteral("net.minecraftforge"));
        list.parse(listFile({versionEntry("2", "2021-01-01T00:00:00Z", "release"), versionEntry("1", "2020-01-01T00:00:00Z", "release")}));
        // Held across the second parse to prove that merging updates this object instead of
        // replacing it.
        const Meta::Version::Ptr two = list.getVersion(QStringLiteral("2"));
        QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);
        // "0" is new, "2" comes with a later time, and "1" is left out but has to stay, as the
        // order checked below shows.
        list.parse(listFile({versionEntry("0", "2019-01-01T00:00:00Z", "release"), versionEntry("2", "2021-06-01T00:00:00Z", "release")}));
        QCOMPARE(ids(list), (QStringList{"2", "1", "0"}));
        QCOMPARE(list.getVersion(QStringLiteral("2")), two);
        // Row 0's connections still work: its time changed through the merge.
        QVERIFY(changes.count() >= 1);
        QCOMPARE(changes.first().at(0).value<QModelIndex>().row(), 0);
        // Both roles are reported because the sort value is derived from the release time, so a
        // view sorted on it must be told as well.
        QCOMPARE(changes.first().at(2).value<QList<int>>(), (QList<int>{Meta::VersionList::TimeRole, BaseVersionList::SortRole}));
    }

    void listEmptyReload()
    {
        Meta::VersionList list(QStringLiteral("x"));
        list.parse(listFile({versionEntry("1", "2020-01-01T00:00:00Z", "release")}));
        QSignalSpy names(&list, &Meta::VersionList::nameChanged);
        // An empty "versions" array is valid: the name is taken over and the existing row stays.
        // Leaving the key out is an error, as the last check of this test shows.
        list.parse(listFile({}, "Renamed"));
        QCOMPARE(names.count(), 1);
        QCOMPARE(list.name(), QStringLiteral("Renamed"));
        QCOMPARE(list.count(), 1);

        // A failed read changes nothing at all.
        QVERIFY_THROWS_EXCEPTION(Exception, list.parse(json(R"({"formatVersion": 1, "uid": "x", "versions": [{"version": "9"}]})")));
        // Entry "9" has no releaseTime, which makes the whole parse throw before any row is added.
        QCOMPARE(list.count(), 1);
        QVERIFY_THROWS_EXCEPTION(Json::JsonException, list.parse(json(R"({"formatVersion": 1, "versions": []})")));
        QVERIFY_THROWS_EXCEPTION(Json::JsonException, list.parse(json(R"({"formatVersion": 1, "uid": "x"})")));
    }

    void placeholderRowsAreAnnounced()
    {
        Meta::VersionList list(QStringLiteral("net.minecraftforge"));
        list.parse(listFile({versionEntry("2", "2021-01-01T00:00:00Z", "release")}));
        QSignalSpy aboutToInsert(&list, &QAbstractItemModel::rowsAboutToBeInserted);
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QVERIFY(!list.hasVersion(QStringLiteral("9")));
        const Meta::Version::Ptr placeholder = list.getVersion(QStringLiteral("9"));
        // One pair of insert signals stands for getVersion alone, since hasVersion ran while the
        // spies were already watching and must not add a row.
        QCOMPARE(aboutToInsert.count(), 1);
        QCOMPARE(inserted.count(), 1);
        // The new row goes to the end, after "2" in row 0, as nothing is known yet to sort it by.
        QCOMPARE(inserted.first().at(1).toInt(), 1);
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.getVersion(QStringLiteral("9")), placeholder);
        // Looking the id up again finds the placeholder, so the insert count does not move.
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(placeholder->status(), Meta::BaseEntity::LoadStatus::NotLoaded);

        // A later list fills the placeholder in place.
        list.parse(listFile({versionEntry("9", "2023-01-01T00:00:00Z", "beta")}));
        // Read through the pointer taken before the parse: whoever asked for the version early
        // sees the data arrive. The count stays at 2 because "9" is matched by id and "2" is kept.
        QCOMPARE(placeholder->type(), QStringLiteral("beta"));
        QCOMPARE(list.count(), 2);
    }

    void parentLookups()
    {
        Meta::VersionList list(QStringLiteral("net.minecraftforge"));
        // For 1.20 there are two recommended releases, a and b, and a newer snapshot, c. For 1.21,
        // d is recommended but only suggests it, while e requires it exactly but has no flag.
        list.parse(listFile({versionEntry("a", "2020-01-01T00:00:00Z", "release", true, "1.20"),
                             versionEntry("b", "2021-01-01T00:00:00Z", "release", true, "1.20"),
                             versionEntry("c", "2022-01-01T00:00:00Z", "snapshot", false, "1.20"),
                             versionEntry("d", "2023-01-01T00:00:00Z", "release", true, nullptr, "1.21"),
                             versionEntry("e", "2024-01-01T00:00:00Z", "release", false, "1.21")}));
        // a and b both qualify; b wins by its later time, 2021 against 2020.
        QCOMPARE(list.getRecommendedForParent(QStringLiteral("net.minecraft"), QStringLiteral("1.20"))->descriptor(), QStringLiteral("b"));
        // Only "equals" counts, and only recommended versions, whatever the extra ids say.
        list.addExtraRecommendedIds({QStringLiteral("e")});
        QVERIFY(!list.getRecommendedForParent(QStringLiteral("net.minecraft"), QStringLiteral("1.21")));
        QVERIFY(!list.getRecommendedForParent(QStringLiteral("net.minecraft"), QStringLiteral("9")));
        // A release beats a newer snapshot.
        QCOMPARE(list.getLatestForParent(QStringLiteral("net.minecraft"), QStringLiteral("1.20"))->descriptor(), QStringLiteral("b"));
        // The latest lookup ignores the recommended flag, so e is found here although the
        // recommended lookup above gave nothing for 1.21.
        QCOMPARE(list.getLatestForParent(QStringLiteral("net.minecraft"), QStringLiteral("1.21"))->descriptor(), QStringLiteral("e"));
        // The parent uid has to match too: 1.20 is known for net.minecraft, not for net.fabricmc.
        QVERIFY(!list.getLatestForParent(QStringLiteral("net.fabricmc"), QStringLiteral("1.20")));
    }

    void betterVersion()
    {
        using V = Meta::Version;
        QVERIFY(!Meta::getBetterVersion(nullptr, nullptr));
        auto release = std::make_shared<V>(QStringLiteral("u"), QStringLiteral("r"));
        release->setType(QStringLiteral("release"));
        release->setTime(10);
        auto newerSnapshot = std::make_shared<V>(QStringLiteral("u"), QStringLiteral("s"));
        newerSnapshot->setType(QStringLiteral("snapshot"));
        newerSnapshot->setTime(20);
        QCOMPARE(Meta::getBetterVersion(release, newerSnapshot), release);
        // The same pair swapped, to show that the result does not come from the argument order.
        QCOMPARE(Meta::getBetterVersion(newerSnapshot, release), release);
        auto tie = std::make_shared<V>(QStringLiteral("u"), QStringLiteral("t"));
        tie->setType(QStringLiteral("release"));
        tie->setTime(10);
        // With equal type and time the second argument wins, so a loop that passes its current
        // best first ends with the last of equal candidates.
        QCOMPARE(Meta::getBetterVersion(release, tie), tie);
        auto beta = std::make_shared<V>(QStringLiteral("u"), QStringLiteral("b"));
        beta->setType(QStringLiteral("beta"));
        beta->setTime(1);
        // Type is compared before time: a beta at time 1 beats a snapshot at time 20.
        QCOMPARE(Meta::getBetterVersion(newerSnapshot, beta), beta);
    }

    void listRoles()
    {
        Meta::VersionList list(QStringLiteral("net.minecraftforge"));
        // The dates run from newest to oldest, so sorting leaves the entries in this order and
        // rows 0, 1 and 2 are java17, x and y.
        list.parse(listFile({versionEntry("java17", "2020-01-01T00:00:01Z", "release", false, "1.20"),
                             versionEntry("x", "2019-01-01T00:00:00Z", "beta", false, nullptr, "1.19"),
                             R"({"version": "y", "releaseTime": "2018-01-01T00:00:00Z"})"}));
        const QModelIndex first = list.index(0);
        QCOMPARE(list.data(first, BaseVersionList::VersionRole).toString(), QStringLiteral("java17"));
        QCOMPARE(list.data(first, BaseVersionList::ParentGameVersionRole).toString(), QStringLiteral("1.20"));
        // The Java number is taken from the version id: "java17" becomes "Java 17".
        QCOMPARE(list.data(first, BaseVersionList::JavaMajorRole).toString(), QStringLiteral("Java 17"));
        // Seconds since the epoch: 2020-01-01T00:00:00Z is 1577836800, and the entry is one second
        // later.
        QCOMPARE(list.data(first, BaseVersionList::SortRole).toLongLong(), qint64(1577836801));
        QCOMPARE(list.data(first, Meta::VersionList::TimeRole).toDateTime(), QDateTime(QDate(2020, 1, 1), QTime(0, 0, 1), Qt::UTC));
        QCOMPARE(list.data(first, Meta::VersionList::UidRole).toString(), QStringLiteral("net.minecraftforge"));
        QCOMPARE(list.data(first, Meta::VersionList::RequiresRole).value<Meta::RequireSet>().size(), size_t(1));
        QCOMPARE(list.data(first, Meta::VersionList::MetaVersionRole).value<Meta::Version::Ptr>(), list.versions().first());
        // LatestRole is listed by providesRoles, yet data() returns an invalid value for it.
        // Callers must cope with a role that is offered but has no value.
        QVERIFY(!list.data(first, BaseVersionList::LatestRole).isValid());
        QVERIFY(!list.data(first, Qt::DisplayRole).isValid());
        QVERIFY(list.providesRoles().contains(BaseVersionList::LatestRole));
        // Only a suggestion: an empty text; no requirement at all: nothing.
        QCOMPARE(list.data(list.index(1), BaseVersionList::ParentGameVersionRole), QVariant(QString()));
        QVERIFY(!list.data(list.index(2), BaseVersionList::ParentGameVersionRole).isValid());

        QVERIFY(!list.data(list.index(1), BaseVersionList::RecommendedRole).toBool());
        list.addExtraRecommendedIds({QStringLiteral("x")});
        // Extra ids do count for this role, unlike in getRecommendedForParent, and clearing them
        // takes effect at once.
        QVERIFY(list.data(list.index(1), BaseVersionList::RecommendedRole).toBool());
        list.clearExtraRecommendedIds();
        QVERIFY(!list.data(list.index(1), BaseVersionList::RecommendedRole).toBool());

        list.setProvidedRoles({BaseVersionList::VersionRole});
        QCOMPARE(list.providesRoles(), QList<int>{BaseVersionList::VersionRole});
        const auto names = list.roleNames();
        // The literal numbers pin the role values as well as their names, so moving or inserting
        // enum entries that shift them makes this fail.
        QCOMPARE(names.value(356), QByteArray("uid"));
        QCOMPARE(names.value(268), QByteArray("sort"));
        QCOMPARE(names.value(358), QByteArray("requires"));
    }

    void commonVersionKeys()
    {
        const auto version =
            Meta::parseCommonVersion(QStringLiteral("u"), json(R"({"version": "1", "releaseTime": "1970-01-01T00:00:01.900+00:00",
            "type": 5, "recommended": "yes", "volatile": true, "sha256": "abc"})"));
        // The time is 1.9 seconds after the epoch; the fraction is cut off, not rounded up to 2.
        QCOMPARE(version->rawTime(), qint64(1));
        // Optional keys of the wrong type are treated as absent and do not throw: the number 5
        // gives an empty type, and the string "yes" gives false.
        QVERIFY(version->type().isEmpty());
        QVERIFY(!version->isRecommended());
        QVERIFY(version->isVolatile());
        QCOMPARE(version->getSha256(), QStringLiteral("abc"));
        // Unlike those optional keys, releaseTime is mandatory.
        QVERIFY_THROWS_EXCEPTION(Json::JsonException, Meta::parseCommonVersion(QStringLiteral("u"), json(R"({"version": "1"})")));
        QVERIFY_THROWS_EXCEPTION(
            Json::JsonException,
            Meta::parseCommonVersion(QStringLiteral("u"), json(R"({"version": "1", "releaseTime": "x", "requires": {}})")));
    }

    void mergeTakesChangedRequirements()
    {
        auto version = Meta::parseCommonVersion(QStringLiteral("net.fabricmc.intermediary"),
                                                json(R"({"version": "1", "releaseTime": "2020-01-01T00:00:00Z", "recommended": true,
                                                    "requires": [{"uid": "net.minecraft", "equals": "1.20"}]})"));
        // Same uid, other "equals": the newer requirement is taken.
        auto update = Meta::parseCommonVersion(QStringLiteral("net.fabricmc.intermediary"),
                                               json(R"({"version": "1", "releaseTime": "2020-01-01T00:00:00Z", "recommended": false,
                                                   "requires": [{"uid": "net.minecraft", "equals": "1.20.1", "suggests": "x"}],
                                                   "conflicts": [{"uid": "a", "equals": "2"}]})"));
        // Id and time are equal on both sides, so the merge cannot take an equal time to mean that
        // nothing changed.
        version->mergeFromList(update);
        QCOMPARE(version->requiredSet().begin()->equals, QStringLiteral("1.20.1"));
        QCOMPARE(version->requiredSet().begin()->suggests, QStringLiteral("x"));
        QCOMPARE(version->conflictSet().begin()->equals, QStringLiteral("2"));
        // Not from a version list: the recommendation stays.
        QVERIFY(version->isRecommended());
        // This flag on the incoming version decides whether its recommendation is copied. The same
        // update is merged twice: without the flag the value stays true, with it the value becomes
        // false.
        update->setProvidesRecommendations(true);
        version->mergeFromList(update);
        QVERIFY(!version->isRecommended());
    }

    void versionFileParse()
    {
        Meta::Version version(QStringLiteral("net.minecraft"), QStringLiteral("1.21.4"));
        // Set before parsing so that the "recommended": false in the file has something to
        // overwrite; that it is still true afterwards shows that a version file does not decide
        // this.
        version.setRecommended(true);
        // Until a name has been read, name() returns the uid.
        QCOMPARE(version.name(), QStringLiteral("net.minecraft"));
        version.parse(json(R"({"formatVersion": 1, "uid": "net.minecraft", "version": "1.21.4", "name": "Minecraft",
            "releaseTime": "2024-12-03T10:12:57+00:00", "type": "release", "order": -2, "recommended": false,
            "requires": [{"uid": "org.lwjgl3", "suggests": "3.3.3"}], "mainClass": "net.minecraft.client.main.Main"})"));
        // Must come first: QVERIFY leaves the test when there is no data, before the next lines
        // dereference it.
        QVERIFY(version.data());
        QCOMPARE(version.data()->mainClass, QStringLiteral("net.minecraft.client.main.Main"));
        QCOMPARE(version.data()->order, -2);
        QCOMPARE(version.name(), QStringLiteral("Minecraft"));
        QCOMPARE(version.type(), QStringLiteral("release"));
        QCOMPARE(version.requiredSet().begin()->uid, QStringLiteral("org.lwjgl3"));
        QVERIFY(version.isRecommended());
        // The missing format version is reported as a ParseException. The next input has a valid
        // one but lacks the uid, which gives a JsonException, so callers have two error types to
        // handle.
        QVERIFY_THROWS_EXCEPTION(Meta::ParseException, version.parse(json(R"({"uid": "net.minecraft"})")));
        QVERIFY_THROWS_EXCEPTION(Json::JsonException,
                                 version.parse(json(R"({"formatVersion": 1, "version": "1", "releaseTime": "2020-01-01T00:00:00Z"})")));
    }
};

// Creates a QCoreApplication, so the test needs no display. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file; it has to follow the class definition.
QTEST_GUILESS_MAIN(MetaModelsTest)
#include "tst_MetaModels.moc"
