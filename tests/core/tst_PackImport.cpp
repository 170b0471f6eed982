/*
 * Builds unpacked packages in temporary folders and checks what inspectStagedPack() makes of them:
 * the kind of pack, the folder that holds it, or the message for a refusal. The table covers where
 * manifests may lie and what they must contain; the other tests cover the limits on files and
 * bytes, links, and the folder search of subdirCandidates(). Both limits are tried at the exact
 * value and one above it.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "PackImport.h"

using namespace Tarvel::PackImport;

namespace {

// Creates missing parent folders, so a row can name a nested path directly. A failed QVERIFY
// leaves only this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& data = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// The smallest manifests the inspection accepts. The image named as default need not exist: the
// "cat pack in one folder" row has no a.png and still passes.
const QByteArray Cat = R"({"name": "Cats", "default": "a.png"})";
const QByteArray Theme = R"({"name": "Look", "widgets": "Fusion"})";

}  // namespace

class PackImportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void inspection_data()
    {
        QTest::addColumn<QStringList>("files");  // path=content, content "cat" or "theme" for the manifests
        QTest::addColumn<bool>("ok");
        // 1 stands for a cat pack and 0 for a theme. In failing rows the value is compared only
        // when the manifest is found but invalid.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("subdir");
        QTest::addColumn<QString>("error");
        QTest::newRow("cat pack at the top") << QStringList{"catpack.json=cat", "a.png"} << true << 1 << QString() << QString();
        QTest::newRow("theme at the top") << QStringList{"theme.json=theme", "themeStyle.css"} << true << 0 << QString() << QString();
        QTest::newRow("cat pack in one folder") << QStringList{"autumn/catpack.json=cat"} << true << 1 << "autumn" << QString();
        // Other files beside the folder, such as readme.txt, do not keep it from being the pack.
        QTest::newRow("theme in one folder") << QStringList{"Look/theme.json=theme", "readme.txt"} << true << 0 << "Look" << QString();
        QTest::newRow("both at the top")
            << QStringList{"catpack.json=cat", "theme.json=theme"} << false << 0 << QString()
            << "This package contains both a theme and a cat pack manifest at the top level; only one pack is supported per import.";
        QTest::newRow("two theme folders")
            << QStringList{"a/theme.json=theme", "b/theme.json=theme"} << false << 0 << QString()
            << "This package contains more than one candidate theme folder; only one pack is supported per import.";
        QTest::newRow("two cat folders")
            << QStringList{"a/catpack.json=cat", "b/catpack.json=cat"} << false << 0 << QString()
            << "This package contains more than one candidate cat pack folder; only one pack is supported per import.";
        QTest::newRow("both in folders")
            << QStringList{"a/theme.json=theme", "b/catpack.json=cat"} << false << 0 << QString()
            << "This package contains both a theme and a cat pack manifest in different subfolders; only one pack is supported per import.";
        // A manifest two folders down is not used, but it is noticed, and the message differs from
        // the one for a package without a manifest.
        QTest::newRow("nested too deep") << QStringList{"a/b/catpack.json=cat"} << false << 0 << QString()
                                         << "Found a theme.json or catpack.json, but it's nested too deep. It must be at the top level of "
                                            "the zip, or inside a single top-level folder.";
        QTest::newRow("images only") << QStringList{"a.png", "b/c.png"} << false << 0 << QString()
                                     << "This doesn't look like a valid theme or cat pack package (no theme.json or catpack.json found).";
        QTest::newRow("capital manifest")
            << QStringList{"Theme.json=theme"} << false << 0 << QString()
            << "This doesn't look like a valid theme or cat pack package (no theme.json or catpack.json found).";
        QTest::newRow("cat pack without default") << QStringList{"catpack.json={\"name\": \"x\"}"} << false << 1 << QString()
                                                  << "This cat pack package's manifest is invalid: Default image";
        // Only the start of the message is given, as the parser's own text follows it.
        QTest::newRow("theme manifest not json") << QStringList{"theme.json={nope"} << false << 0 << QString()
                                                 << "This theme package's manifest is invalid: Manifest: Error parsing JSON:";
    }
    void inspection()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, ok);
        QFETCH(int, kind);
        QFETCH(QString, subdir);
        QFETCH(QString, error);
        QTemporaryDir temp;
        for (const QString& entry : files) {
            // Splits at the first "=" only: the path is before it and everything behind it is
            // content, even with further "=" signs. An entry without "=", such as "a.png", has
            // empty content and is written as "x".
            const QString path = entry.section(QLatin1Char('='), 0, 0);
            QByteArray content = entry.section(QLatin1Char('='), 1).toUtf8();
            if (content == "cat")
                content = Cat;
            else if (content == "theme")
                content = Theme;
            writeFile(temp.filePath(path), content.isEmpty() ? "x" : content);
        }
        const StagedPackInfo info = inspectStagedPack(temp.path());
        QCOMPARE(info.ok, ok);
        // Each string starts with the empty string, so for rows that expect no error this check
        // passes whatever the message is. The comparison of isEmpty() below catches an unexpected
        // one.
        QVERIFY2(info.error.startsWith(error), qPrintable(info.error));
        QCOMPARE(info.error.isEmpty(), error.isEmpty());
        if (!ok && error.contains(QLatin1String("manifest is invalid")))
            QCOMPARE(info.kind, kind);
        if (ok) {
            QCOMPARE(info.kind, kind);
            QCOMPARE(info.subdirName, subdir);
            // For a pack at the top, packDir is the staged folder itself; otherwise it is the
            // subfolder, as an absolute path.
            QCOMPARE(info.packDir, subdir.isEmpty() ? QDir(temp.path()).absolutePath() : QDir(temp.path()).absoluteFilePath(subdir));
        }
    }

    void fileLimits()
    {
        QTemporaryDir temp;
        writeFile(temp.filePath(QStringLiteral("catpack.json")), Cat);
        // Starting at 1 leaves room for the manifest: with kMaxFiles - 1 images the package holds
        // exactly kMaxFiles files, which is still allowed. The hidden file added later is the one
        // too many.
        for (int i = 1; i < kMaxFiles; ++i)
            writeFile(temp.filePath(QStringLiteral("img/%1.png").arg(i)));
        QVERIFY(inspectStagedPack(temp.path()).ok);
        // Hidden files count too.
        writeFile(temp.filePath(QStringLiteral("img/.hidden")));
        const StagedPackInfo info = inspectStagedPack(temp.path());
        QVERIFY(!info.ok);
        QCOMPARE(info.error, QStringLiteral("This package is too large or contains too many files to import safely."));
    }

    void byteLimit()
    {
        QTemporaryDir temp;
        writeFile(temp.filePath(QStringLiteral("catpack.json")), Cat);
        QFile big(temp.filePath(QStringLiteral("big.png")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // resize() sets the length without writing the data. The manifest's bytes are subtracted
        // because they count too, so the total is exactly kMaxBytes, and the resize after the
        // close goes one byte beyond.
        QVERIFY(big.resize(kMaxBytes - Cat.size()));
        big.close();
        QVERIFY(inspectStagedPack(temp.path()).ok);
        QVERIFY(big.resize(kMaxBytes - Cat.size() + 1));
        QVERIFY(!inspectStagedPack(temp.path()).ok);
    }

    void linksAreRefused()
    {
        QTemporaryDir outside;
        writeFile(outside.filePath(QStringLiteral("secret.txt")));
        QTemporaryDir temp;
        writeFile(temp.filePath(QStringLiteral("catpack.json")), Cat);
        // The link points out of the package and bears the name of the default image. The manifest
        // is valid, so the link is the sole reason for the refusal.
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("secret.txt")), temp.filePath(QStringLiteral("a.png"))));
        const StagedPackInfo info = inspectStagedPack(temp.path());
        QVERIFY(!info.ok);
        QVERIFY(!info.error.isEmpty());
    }

    void candidatesAreSortedIgnoringCase()
    {
        QTemporaryDir temp;
        for (const char* name : {"b", "A", "c"})
            writeFile(temp.filePath(QLatin1String(name) + QStringLiteral("/theme.json")), Theme);
        // The content is a proper theme manifest, but the name is not, so "d" must not be listed.
        writeFile(temp.filePath(QStringLiteral("d/other.json")), Theme);
        QCOMPARE(subdirCandidates(QDir(temp.path()), kThemeManifest), (QStringList{"A", "b", "c"}));
    }
};

QTEST_GUILESS_MAIN(PackImportTest)
#include "tst_PackImport.moc"
