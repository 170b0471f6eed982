#include <QTest>

#include "versionfile/GradleSpecifier.h"

class GradleSpecifierTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("artifact");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("classifier");
        QTest::addColumn<QString>("extension");  // "<none>" when absent
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("storagePath");

        const QString none = QStringLiteral("<none>");
        QTest::newRow("classifier") << "org.lwjgl:lwjgl:3.3.1:natives-linux" << true << "org.lwjgl"
                                    << "lwjgl"
                                    << "3.3.1"
                                    << "natives-linux" << none << "lwjgl-3.3.1-natives-linux.jar"
                                    << "org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-linux.jar";
        QTest::newRow("extension") << "a.b:c:1.0@zip" << true << "a.b"
                                   << "c"
                                   << "1.0"
                                   << ""
                                   << "zip"
                                   << "c-1.0.zip"
                                   << "a/b/c/1.0/c-1.0.zip";
        QTest::newRow("both") << "a:b:1:x@y" << true << "a"
                              << "b"
                              << "1"
                              << "x"
                              << "y"
                              << "b-1-x.y"
                              << "a/b/1/b-1-x.y";
        QTest::newRow("leading blank") << " a:b:1" << true << " a"
                                       << "b"
                                       << "1"
                                       << "" << none << "b-1.jar"
                                       << " a/b/1/b-1.jar";
        for (const char* bad : {"a:b", "a:b:1:x:y", "a::1", "a:b:1:", "a:b:1@", "a:b:1@e:f", "a:b:1@e@f", ""})
            QTest::newRow(bad[0] ? bad : "empty") << QString::fromLatin1(bad) << false << ""
                                                  << ""
                                                  << ""
                                                  << "" << none << ""
                                                  << "";
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const GradleSpecifier spec(text);
        QCOMPARE(spec.isValid(), valid);
        QTEST(spec.groupId(), "group");
        QTEST(spec.artifactId(), "artifact");
        QTEST(spec.version(), "version");
        QTEST(spec.classifier(), "classifier");
        QTEST(spec.extension().value_or(QStringLiteral("<none>")), "extension");
        QTEST(spec.getFileName(), "fileName");
        QTEST(spec.storagePath(), "storagePath");
        // Invalid texts are written back exactly as they came.
        QCOMPARE(spec.serialize(), text);
        if (!valid)
            QVERIFY(spec.getFileName().isNull());
    }

    void storagePathOverride()
    {
        const GradleSpecifier spec(QStringLiteral("g.h:a:1"));
        QCOMPARE(spec.storagePath(QStringLiteral("custom.jar")), QStringLiteral("g/h/a/1/custom.jar"));
        QCOMPARE(spec.storagePath(QString()), QStringLiteral("g/h/a/1/a-1.jar"));
    }

    void copiesKeepTheExtension()
    {
        const GradleSpecifier withExtension(QStringLiteral("a:b:1@zip"));
        GradleSpecifier copy(withExtension);
        QCOMPARE(copy.extension(), std::optional<QString>(QStringLiteral("zip")));
        copy = GradleSpecifier(QStringLiteral("a:b:1"));
        QVERIFY(!copy.extension().has_value());

        GradleSpecifier native(QStringLiteral("org.lwjgl:lwjgl:3.3.1"));
        native.setClassifier(QStringLiteral("natives-linux"));
        QCOMPARE(native.serialize(), QStringLiteral("org.lwjgl:lwjgl:3.3.1:natives-linux"));
    }

    void matchesIgnoringVersion()
    {
        const GradleSpecifier a(QStringLiteral("g:a:1"));
        QVERIFY(a.matchesIgnoringVersion(GradleSpecifier(QStringLiteral("g:a:2@zip"))));
        QVERIFY(!a.matchesIgnoringVersion(GradleSpecifier(QStringLiteral("g:a:1:natives-linux"))));
        QVERIFY(!a.matchesIgnoringVersion(GradleSpecifier(QStringLiteral("G:a:1"))));
    }

    void safeParts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "org.lwjgl:lwjgl:3.3.1:natives-linux@jar" << true;
        QTest::newRow("invalid names no path") << "not a coordinate" << true;
        QTest::newRow("dotdot version") << "g:a:..:x" << false;
        QTest::newRow("slash artifact") << "g:../../x:1" << false;
        QTest::newRow("backslash classifier") << "g:a:1:..\\..\\x" << false;
        QTest::newRow("slash extension") << "g:a:1@x/y" << false;
        QTest::newRow("doubled dots in group") << "org..evil:a:1" << false;
        QTest::newRow("leading dot in group") << ".org:a:1" << false;
        QTest::newRow("slash in group") << "/etc:a:1" << false;
    }

    void safeParts()
    {
        QFETCH(QString, text);
        QTEST(GradleSpecifier(text).hasSafeParts(), "safe");
    }
};

QTEST_GUILESS_MAIN(GradleSpecifierTest)
#include "tst_GradleSpecifier.moc"
