/*
 * Checks how Config derives its channel, printable version and updater flag from raw build values.
 * The tests copy the global BuildConfig, overwrite fields and call deriveFromBuildValues, which
 * must be called again after a change because the results are stored in fields. Working on copies
 * leaves the global as built for versionString.
 */
#include <QTest>

#include "BuildConfig.h"

class BuildConfigTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void derivation_data()
    {
        QTest::addColumn<QString>("refspec");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("commit");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("printable");

        const QString commit = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
        QTest::newRow("no repository") << "GITDIR-NOTFOUND" << "v" << commit << "stable" << "1.3.1";
        QTest::newRow("no tag") << "refs/heads/main" << "GIT-NOTFOUND" << commit << "stable" << "1.3.1";
        QTest::newRow("empty refspec") << "" << "x" << commit << "stable" << "1.3.1";
        // This tag value does not turn the build into a stable one, unlike GIT-NOTFOUND above.
        QTest::newRow("branch") << "refs/heads/develop" << "-128-NOTFOUND" << commit << "develop" << "1.3.1-develop";
        QTest::newRow("every prefix removed")
            << "refs/heads/feature/refs/heads/x" << "t" << commit << "feature/x" << "1.3.1-feature/x";
        // A ref outside refs/heads/ takes the first eight characters of the commit as its channel,
        // or unknown if the commit is empty.
        QTest::newRow("tag ref with commit") << "refs/tags/release" << "t" << commit << "01234567" << "1.3.1-01234567";
        QTest::newRow("tag ref without commit") << "refs/tags/release" << "t" << "" << "unknown" << "1.3.1-unknown";
        // When the tag equals the version the channel is still derived, but the printable version
        // leaves it out.
        QTest::newRow("tag equals version") << "refs/heads/develop" << "1.3.1" << commit << "develop" << "1.3.1";
        QTest::newRow("Stable is not stable") << "refs/heads/Stable" << "t" << commit << "Stable" << "1.3.1-Stable";
    }

    void derivation()
    {
        QFETCH(QString, refspec);
        QFETCH(QString, tag);
        QFETCH(QString, commit);
        QFETCH(QString, channel);
        QFETCH(QString, printable);

        Config config = BuildConfig;
        config.versionMajor = 1;
        config.versionMinor = 3;
        config.versionPatch = 1;
        config.gitRefspec = refspec;
        config.gitTag = tag;
        config.gitCommit = commit;
        config.deriveFromBuildValues();

        QCOMPARE(config.versionChannel, channel);
        QCOMPARE(config.printableVersionString(), printable);
    }

    // The first alternative value alone is not enough. With the second one empty the flag depends
    // on the fallback, so clearing buildArtifact turns it off, and setting the second value turns
    // it on again without an artifact.
    void updaterRule()
    {
        Config config = BuildConfig;
        config.altUpdaterValue1 = QStringLiteral("a");
        config.altUpdaterValue2.clear();
        config.deriveFromBuildValues();
        QVERIFY(config.updaterSupported);  // falls back to the source page and artifact

        config.buildArtifact.clear();
        config.deriveFromBuildValues();
        QVERIFY(!config.updaterSupported);

        config.altUpdaterValue2 = QStringLiteral("b");
        config.deriveFromBuildValues();
        QVERIFY(config.updaterSupported);
    }

    void versionString() { QCOMPARE(BuildConfig.versionString(), QStringLiteral("1.3.1")); }
};

QTEST_GUILESS_MAIN(BuildConfigTest)
#include "tst_BuildConfig.moc"
