/*
 * Checks the plain value types behind Java selection: what a version number implies, how installs
 * are ordered, and which flags a preset gives for a Java major. No process, file or network is
 * used. Most tests are table-driven: a function ending in _data fills the rows, and the function
 * of the same name runs once per row. The column names fetched there must match the ones added in
 * the table.
 */
#include <QTest>

#include "JavaInstall.h"
#include "JavaPresets.h"
#include "MetaVersion.h"

namespace {

// Marks every install as 64-bit, so that field cannot influence the comparisons below.
JavaInstall install(const QString& version, const QString& arch, const QString& path)
{
    return JavaInstall(JavaVersion(version), arch, path, true);
}

}  // namespace

class JavaRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows sit on both sides of each change: the permanent generation is gone at 8, modules
    // arrive at 9 and UTF-8 becomes the default at 18. The old "1.7.0_80" form must be read as
    // major 7, not 1.
    void versionFacts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("permGen");
        QTest::addColumn<bool>("modules");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("7") << "1.7.0_80" << true << false << false;
        QTest::newRow("8") << "1.8.0_392" << false << false << false;
        QTest::newRow("9") << "9.0.4" << false << true << false;
        QTest::newRow("17") << "17.0.2" << false << true << false;
        QTest::newRow("18") << "18" << false << true << true;
        // Text without a number is treated like a very old Java: it needs the permanent generation
        // and has none of the newer features.
        QTest::newRow("unparseable") << "java" << true << false << false;
    }

    void versionFacts()
    {
        QFETCH(QString, text);
        const JavaVersion version(text);
        QTEST(version.needsPermGen(), "permGen");
        QTEST(version.hasModuleSystem(), "modules");
        QTEST(version.utf8ByDefault(), "utf8");
    }

    // Assigning text replaces the numbers, 21.0.3 becoming 17.0.2, but leaves the name given at
    // construction in place.
    void assigningTextKeepsTheName()
    {
        JavaVersion version(21, 0, 3, 0, QStringLiteral("jre-legacy"));
        version = QStringLiteral("17.0.2");
        QCOMPARE(version.name(), QStringLiteral("jre-legacy"));
        QCOMPARE(version.major(), 17);
        QCOMPARE(version.toString(), QStringLiteral("17.0.2"));
    }

    void installFields()
    {
        // A default install has an empty path and a version that does not parse, so callers can
        // tell it from a probed one.
        const JavaInstall fresh;
        QCOMPARE(fresh.path, QString());
        QVERIFY(!fresh.is64Bit);
        QVERIFY(!fresh.version.isParseable());

        const JavaInstall java = install(QStringLiteral("17.0.2"), QStringLiteral("amd64"), QStringLiteral("/usr/bin/java"));
        QCOMPARE(java.descriptor(), QStringLiteral("17.0.2"));
        QCOMPARE(java.name(), QStringLiteral("17.0.2"));
        QCOMPARE(java.typeString(), QStringLiteral("amd64"));
    }

    // Each row isolates one step of the comparison by making the later steps point the other way
    // or tie.
    void installOrder_data()
    {
        QTest::addColumn<QString>("leftVersion");
        QTest::addColumn<QString>("leftArch");
        QTest::addColumn<QString>("leftPath");
        QTest::addColumn<QString>("rightVersion");
        QTest::addColumn<QString>("rightArch");
        QTest::addColumn<QString>("rightPath");
        QTest::addColumn<int>("order");  // -1 left first, 0 equivalent, 1 right first
        // The left side has the newer version and the later path, yet comes first, so architecture
        // outweighs both.
        QTest::newRow("architecture decides first") << "21"
                                                    << "aarch64"
                                                    << "/b"
                                                    << "8"
                                                    << "amd64"
                                                    << "/a" << -1;
        QTest::newRow("then version") << "1.8.0_392"
                                      << "amd64"
                                      << "/z"
                                      << "17.0.2"
                                      << "amd64"
                                      << "/a" << -1;
        // Parts compare as numbers: 10 is greater than 2, while as text "10" would come before
        // "2".
        QTest::newRow("newer security") << "17.0.10"
                                        << "amd64"
                                        << "/a"
                                        << "17.0.2"
                                        << "amd64"
                                        << "/a" << 1;
        // Digits inside a path also compare as numbers, so jdk9 comes before jdk10. Plain text
        // order would reverse them.
        QTest::newRow("then path, naturally") << "17"
                                              << "amd64"
                                              << "/jdk9/java"
                                              << "17"
                                              << "amd64"
                                              << "/jdk10/java" << -1;
        // Neither side is less or greater when only the case differs, even though the strings are
        // not equal.
        QTest::newRow("letter case does not count") << "17"
                                                    << "AMD64"
                                                    << "/Java"
                                                    << "17"
                                                    << "amd64"
                                                    << "/java" << 0;
    }

    void installOrder()
    {
        QFETCH(QString, leftVersion);
        QFETCH(QString, leftArch);
        QFETCH(QString, leftPath);
        QFETCH(QString, rightVersion);
        QFETCH(QString, rightArch);
        QFETCH(QString, rightPath);
        QFETCH(int, order);
        JavaInstall left = install(leftVersion, leftArch, leftPath);
        JavaInstall right = install(rightVersion, rightArch, rightPath);
        // The other operand is passed as a BaseVersion, so the comparison itself has to find out
        // that it is a JavaInstall before it can use architecture and path.
        BaseVersion& leftItem = left;
        BaseVersion& rightItem = right;
        QCOMPARE(left < rightItem, order < 0);
        QCOMPARE(left > rightItem, order > 0);
        // The same pair is compared again with the sides swapped, so an order that disagrees with
        // itself fails even if the first two checks pass.
        QCOMPARE(right<leftItem, order> 0);
        QCOMPARE(right > leftItem, order < 0);
    }

    void installAgainstAnotherKindComparesNames()
    {
        // An install's name is its version text, here "17.0.2", and the digit "1" sorts before the
        // letter "n".
        JavaInstall java = install(QStringLiteral("17.0.2"), QStringLiteral("amd64"), QStringLiteral("/usr/bin/java"));
        Meta::Version other(QStringLiteral("net.minecraft"), QStringLiteral("1.0"));
        // The other item's name is its uid until its file is loaded: "17.0.2" < "net.minecraft".
        QVERIFY(java < other);
        QVERIFY(!(java > other));
    }

    // A major of 0 stands for an unknown Java. The presets treat it differently: latency still
    // gives its flag, while debug falls back to the old logging flags.
    void presetFlags_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("major");
        QTest::addColumn<QStringList>("flags");
        // Expected for Java 8 and for an unknown major; on 17 a single -Xlog flag takes their
        // place.
        const QStringList oldDebug = {QStringLiteral("-verbose:gc"), QStringLiteral("-XX:+PrintGCDetails"),
                                      QStringLiteral("-XX:+PrintGCDateStamps")};
        QTest::newRow("none") << "none" << 17 << QStringList();
        QTest::newRow("empty id") << "" << 17 << QStringList();
        // Below its minimum major a preset gives no flags at all, not a substitute. The same holds
        // for balanced on 7.
        QTest::newRow("latency on 11") << "latency" << 11 << QStringList();
        QTest::newRow("latency on 17") << "latency" << 17 << QStringList{QStringLiteral("-XX:+UseZGC")};
        QTest::newRow("latency on 21") << "latency" << 21 << QStringList{QStringLiteral("-XX:+UseZGC")};
        QTest::newRow("latency, major unknown") << "latency" << 0 << QStringList{QStringLiteral("-XX:+UseZGC")};
        QTest::newRow("debug on 8") << "debug" << 8 << oldDebug;
        QTest::newRow("debug on 17") << "debug" << 17 << QStringList{QStringLiteral("-Xlog:gc*")};
        QTest::newRow("debug, major unknown") << "debug" << 0 << oldDebug;
        QTest::newRow("balanced on 7") << "balanced" << 7 << QStringList();
        QTest::newRow("lowmem") << "lowmem" << 8 << QStringList{QStringLiteral("-XX:+UseSerialGC")};
        QTest::newRow("throughput") << "throughput" << 21 << QStringList{QStringLiteral("-XX:+UseParallelGC")};
        // Ids match by exact case, so "Balanced" is handled like an unknown id and gives an empty
        // list.
        QTest::newRow("capital letter") << "Balanced" << 17 << QStringList();
        QTest::newRow("unknown") << "turbo" << 17 << QStringList();
    }

    void presetFlags()
    {
        QFETCH(QString, id);
        QFETCH(int, major);
        QTEST(JavaPresets::flags(id, major), "flags");
    }

    void balancedFlagsInOrder()
    {
        const QStringList flags = JavaPresets::flags(QStringLiteral("balanced"), 8);
        // The size together with the first, ninth and last entries catches added, dropped or moved
        // flags without repeating the whole list.
        QCOMPARE(flags.size(), 18);
        QCOMPARE(flags.first(), QStringLiteral("-XX:+UseG1GC"));
        QCOMPARE(flags.at(8), QStringLiteral("-XX:G1HeapRegionSize=8M"));
        QCOMPARE(flags.last(), QStringLiteral("-XX:MaxTenuringThreshold=1"));
    }

    void presetList()
    {
        const auto& presets = JavaPresets::all();
        // Compares addresses, not contents: both calls must return the same list, so a reference
        // to a preset does not depend on which call produced it.
        QCOMPARE(&presets, &JavaPresets::all());
        QStringList ids;
        for (const auto& preset : presets)
            ids.append(preset.id);
        // A failed comparison leaves the function, so the fixed positions below are read only when
        // all six ids are in place.
        QCOMPARE(ids, (QStringList{"none", "balanced", "lowmem", "throughput", "latency", "debug"}));
        // Position 4 is latency. Its minimum of 17 agrees with the flag table, where 11 gives
        // nothing and 17 gives a flag.
        QCOMPARE(presets.at(4).minimumJavaMajor, 17);
        QCOMPARE(presets.at(0).minimumJavaMajor, 0);
    }
};

QTEST_GUILESS_MAIN(JavaRecordsTest)
#include "tst_JavaRecords.moc"
