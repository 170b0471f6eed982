/*
 * Tests the model that offers downloadable Java runtimes for the current platform. Most tests fill
 * a version's data by hand and call sortVersions themselves, which filters the runtimes by
 * platform and puts the greatest first. The last one goes through the real path: a local HTTP
 * server publishes metadata, the version loads it and the list rebuilds itself. The tests need a
 * platform name for this machine and are skipped without one.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "Index.h"
#include "JavaMetaServer.h"
#include "JavaTestServices.h"
#include "JavaVersionList.h"
#include "MessageCapture.h"
#include "SysInfo.h"
#include "TestHttpServer.h"

namespace {

// Entries share one release time unless a test passes its own, so equal versions with the default
// time are separated by name alone.
Java::Metadata::Ptr entry(const QString& name,
                          const QString& os,
                          JavaVersion version,
                          const QString& time = QStringLiteral("2024-01-01T00:00:00Z"))
{
    auto meta = std::make_shared<Java::Metadata>();
    meta->m_name = name;
    meta->runtimeOS = os;
    meta->version = std::move(version);
    meta->releaseTime = QDateTime::fromString(time, Qt::ISODate);
    meta->packageType = QStringLiteral("jre");
    meta->vendor = QStringLiteral("Vendor");
    return meta;
}

// Attaches the runtimes directly, without a load. The data is there but the version does not count
// as loaded, which is why lists made from it start empty until sortVersions is called.
Meta::Version::Ptr versionWith(const QList<Java::Metadata::Ptr>& runtimes)
{
    auto version = std::make_shared<Meta::Version>(QStringLiteral("net.minecraft.java"), QStringLiteral("java17"));
    auto data = std::make_shared<VersionFile>();
    data->runtimes = runtimes;
    version->setData(data);
    return version;
}

// Reads through the model's data() in row order, so it shows what a view would show and not the
// internal storage.
QStringList names(const Java::VersionList& list)
{
    QStringList result;
    for (int row = 0; row < list.count(); ++row)
        result.append(list.data(list.index(row), BaseVersionList::JavaNameRole).toString());
    return result;
}

}  // namespace

class JavaVersionListTest : public QObject {
    Q_OBJECT

    QString m_platform;

private Q_SLOTS:
    // A skip here skips every test in the class; without a platform name no runtime could match.
    void initTestCase()
    {
        m_platform = SysInfo::getSupportedJavaArchitecture();
        if (m_platform.isEmpty())
            QSKIP("This machine has no Java platform name");
    }

    void listsTheRuntimesOfThisPlatformGreatestFirst()
    {
        // Picks a platform that is certain to differ from this one, also when the tests run on
        // linux-arm64.
        const QString other = m_platform == QLatin1String("linux-arm64") ? QStringLiteral("linux-x64") : QStringLiteral("linux-arm64");
        // Eight entries go in and six come out. "elsewhere" has another platform, and "case"
        // differs only in letter case. The latter carries the highest version, 22, so a match that
        // ignored case would put it at the top.
        Java::VersionList list(versionWith({
            entry(QStringLiteral("b7"), m_platform, JavaVersion(17, 0, 9, 7)),
            entry(QStringLiteral("elsewhere"), other, JavaVersion(21, 0, 3, 0)),
            entry(QStringLiteral("b11"), m_platform, JavaVersion(17, 0, 9, 11)),
            entry(QStringLiteral("older build"), m_platform, JavaVersion(21, 0, 3, 0), QStringLiteral("2024-01-01T00:00:00Z")),
            entry(QStringLiteral("later build"), m_platform, JavaVersion(21, 0, 3, 0), QStringLiteral("2024-06-01T00:00:00Z")),
            entry(QStringLiteral("jre-2"), m_platform, JavaVersion(8, 0, 0, 0)),
            entry(QStringLiteral("jre-10"), m_platform, JavaVersion(8, 0, 0, 0)),
            entry(QStringLiteral("case"), m_platform.toUpper(), JavaVersion(22, 0, 0, 0)),
        }));
        // The version is not loaded from the server yet: nothing until the list is sorted.
        QCOMPARE(list.count(), 0);
        QVERIFY(!list.isLoaded());
        list.sortVersions();
        // Version decides first, with 21.0.3 above 17.0.9 and build 11 above build 7. Equal
        // versions go by release time, the later one first. If that ties too, names compare in
        // descending natural order, so jre-10 precedes jre-2 although plain text would rank
        // "jre-2" higher.
        QCOMPARE(names(list), (QStringList{"later build", "older build", "b11", "b7", "jre-10", "jre-2"}));

        const QModelIndex first = list.index(0);
        QCOMPARE(list.data(first, BaseVersionList::VersionRole).toString(), QStringLiteral("21.0.3"));
        QCOMPARE(list.data(first, BaseVersionList::VersionIdRole).toString(), QStringLiteral("21.0.3"));
        QCOMPARE(list.data(first, BaseVersionList::RecommendedRole).toBool(), false);
        QCOMPARE(list.data(first, BaseVersionList::TypeRole).toString(), QStringLiteral("jre"));
        // Despite the role's name, the value is the full version text and not just 21.
        QCOMPARE(list.data(first, BaseVersionList::JavaMajorRole).toString(), QStringLiteral("21.0.3"));
        QCOMPARE(list.data(first, Meta::VersionList::TimeRole).toDateTime(), QDateTime::fromString("2024-06-01T00:00:00Z", Qt::ISODate));
        QCOMPARE(list.data(list.index(3), BaseVersionList::SortRole).toInt(), -3);
        QVERIFY(list.data(first, BaseVersionList::VersionItemRole).value<BaseVersion::Ptr>());
        // The row equal to count() is one past the end and must give an invalid value, not read
        // beyond the list.
        QVERIFY(!list.data(list.index(list.count()), BaseVersionList::VersionRole).isValid());
        QVERIFY(!list.data(first, BaseVersionList::PathRole).isValid());
        // The roles are written as numbers on purpose of this check: it fails when a role's value
        // changes as well as when the order does.
        QCOMPARE(list.providesRoles(), (BaseVersionList::RoleList{256, 258, 257, 260, 265, 262, 357}));
        // A build number other than zero appears as a fourth part. The 21.0.3 entries above have
        // build 0 and show only three.
        QCOMPARE(list.at(2)->descriptor(), QStringLiteral("17.0.9.11"));
    }

    void emptyListsAndTheirWarning()
    {
        MessageCapture capture;
        Java::VersionList none(versionWith({}));
        none.sortVersions();
        QCOMPARE(none.count(), 0);
        // Scans the messages captured so far at each call, so after capture.clear() it reports
        // only later warnings. Matching the beginning of the text leaves the rest of the platform
        // name open.
        const auto warned = [&capture] {
            for (const auto& message : capture.messages()) {
                if (message.type == QtWarningMsg &&
                    message.text.startsWith(QStringLiteral("No Java versions found for your operating system: linux")))
                    return true;
            }
            return false;
        };
        QVERIFY(warned());

        // Runtimes for other platforms only: empty, and no warning.
        capture.clear();
        Java::VersionList foreign(versionWith({entry(QStringLiteral("x"), QStringLiteral("windows-x64"), JavaVersion(21, 0, 0, 0))}));
        foreign.sortVersions();
        QCOMPARE(foreign.count(), 0);
        QVERIFY(!warned());

        // A list without a version must survive sorting, stay empty and report that it is not
        // loaded.
        Java::VersionList nothing(nullptr);
        nothing.sortVersions();
        QCOMPARE(nothing.count(), 0);
        QVERIFY(!nothing.isLoaded());
    }

    // The function answers whether the left item belongs before the right one. It must be false
    // for an item against itself, because sorting algorithms such as std::sort require a strict
    // order.
    void sortJavasPutsTheGreatestFirst()
    {
        const BaseVersion::Ptr older = entry(QStringLiteral("a"), m_platform, JavaVersion(17, 0, 9, 7));
        const BaseVersion::Ptr newer = entry(QStringLiteral("b"), m_platform, JavaVersion(17, 0, 9, 11));
        QVERIFY(Java::sortJavas(newer, older));
        QVERIFY(!Java::sortJavas(older, newer));
        QVERIFY(!Java::sortJavas(older, older));
    }

    // An id of the form java8 becomes "Java 8"; one that does not fit, such as jre-legacy, passes
    // through unchanged. The order of the input list is kept.
    void recommendedNames()
    {
        auto list = std::make_shared<Meta::VersionList>(QStringLiteral("net.minecraft.java"));
        list->setVersions({
            std::make_shared<Meta::Version>(QStringLiteral("net.minecraft.java"), QStringLiteral("java8")),
            std::make_shared<Meta::Version>(QStringLiteral("net.minecraft.java"), QStringLiteral("java21")),
            std::make_shared<Meta::Version>(QStringLiteral("net.minecraft.java"), QStringLiteral("jre-legacy")),
        });
        QCOMPARE(Java::getRecommendedJavaVersionsFromVersionList(list), (QStringList{"Java 8", "Java 21", "jre-legacy"}));
    }

    void rebuildsAfterItsLoad()
    {
        QTemporaryDir dir;
        JavaTestServices services(dir.path());
        TestHttpServer server;
        QVERIFY(server.listen());
        JavaMetaServer meta(server);
        // Publishes one runtime for this platform and one for Windows, so the loaded list also
        // shows the platform filter at work.
        meta.addVersion(
            17, QJsonArray{
                    JavaMetaServer::runtime("java-runtime-gamma", m_platform, QJsonObject{{"major", 17}, {"minor", 0}, {"security", 8}},
                                            "manifest", "http://127.0.0.1/m.json", "sha1", QString(40, QLatin1Char('0'))),
                    JavaMetaServer::runtime("other-os", "windows-x64", QJsonObject{{"major", 17}}, "archive", "http://127.0.0.1/a.zip",
                                            "sha256", QString(64, QLatin1Char('0'))),
                });
        meta.publish();
        // Set before the version is requested and loaded, so the load reads from the local server.
        services.set(QStringLiteral("MetaURLOverride"), meta.baseUrl());

        const Meta::Version::Ptr version = services.metadataIndex()->get(QStringLiteral("net.minecraft.java"), QStringLiteral("java17"));
        Java::VersionList list(version);
        // Attached before the load, since a spy misses signals emitted earlier. It shows that the
        // list tells its views about the new rows.
        QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
        const Task::Ptr task = list.getLoadTask(false);
        QVERIFY(task);
        // This task is started by the caller. The spy comes before start() so that a quick finish
        // is still counted.
        QSignalSpy finished(task.get(), &Task::finished);
        task->start();
        QVERIFY(finished.wait(10000));
        QVERIFY(list.isLoaded());
        QCOMPARE(names(list), QStringList{"java-runtime-gamma"});
        QVERIFY(!reset.isEmpty());
        // Major 17, minor 0 and security 8 from the JSON give 17.0.8; no build was sent, so no
        // fourth part appears.
        QCOMPARE(list.data(list.index(0), BaseVersionList::VersionRole).toString(), QStringLiteral("17.0.8"));

        // Made on a loaded version, a list is filled at once.
        Java::VersionList again(version);
        // The one matching runtime is present without a call to sortVersions, unlike the lists
        // made from unloaded versions above.
        QCOMPARE(again.count(), 1);
    }
};

// No GUI is needed, but the load test relies on the application's event loop for its network
// traffic and signal waits.
QTEST_GUILESS_MAIN(JavaVersionListTest)
#include "tst_JavaVersionList.moc"
