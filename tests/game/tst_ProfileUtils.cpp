/*
 * Checks how ProfileUtils reads a component file from disk and which strings it accepts as
 * component uids. The parsing tests put a file into one temporary folder, or leave it out, and
 * inspect the object that comes back. A failure to open or parse still yields an object, named
 * after the file and carrying the failure as a problem.
 */
#include <QDir>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTemporaryDir>
#include <QTest>

#include "FileSystem.h"
#include "profile/ProfileUtils.h"

class ProfileUtilsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The folder lives as long as the test object, so a name used twice means the same file: each
    // row of brokenFiles relies on its content replacing the previous row's.
    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        FS::write(path, content);
        return path;
    }

private Q_SLOTS:
    void readsComponentFile()
    {
        const QString path = write(QStringLiteral("org.example.json"),
                                   R"({"formatVersion": 1, "uid": "org.example", "name": "Example", "version": "2", "mainClass": "a.B"})");
        const auto file = ProfileUtils::parseJsonFile(QFileInfo(path));
        // The uid matches the file's base name, which is also what a failed parse yields;
        // mainClass is what proves the content was read.
        QCOMPARE(file->uid, QStringLiteral("org.example"));
        QCOMPARE(file->mainClass, QStringLiteral("a.B"));
        QCOMPARE(file->getProblemSeverity(), ProblemSeverity::None);
    }

    void brokenFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("syntax error on the third line")
            << QByteArray("[\n  1,\n     x\n]") << QStringLiteral("Unable to process the version file broken.json: %1 at line 3 column 5.");
        QTest::newRow("syntax error on the first line")
            << QByteArray("x") << QStringLiteral("Unable to process the version file broken.json: %1 at line 1 column 1.");
        // This is valid JSON, so there is no syntax error to quote; the empty message limits the
        // check to a non-empty description.
        QTest::newRow("not a component") << QByteArray("[1, 2]") << QString();
    }

    void brokenFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = write(QStringLiteral("broken.json"), content);
        const auto file = ProfileUtils::parseJsonFile(QFileInfo(path));
        QCOMPARE(file->uid, QStringLiteral("broken"));
        QCOMPARE(file->name, QStringLiteral("broken"));
        QCOMPARE(file->getProblemSeverity(), ProblemSeverity::Error);
        // QCOMPARE leaves the function on a mismatch, so first() below never meets an empty list.
        QCOMPARE(file->getProblems().size(), 1);
        const QString text = file->getProblems().first().description;
        QVERIFY(!text.isEmpty());
        if (!message.isEmpty()) {
            // Parsing the same bytes again takes the wording from Qt itself, so the test doesn't
            // depend on the phrasing of one Qt release.
            QJsonParseError error;
            QJsonDocument::fromJson(content, &error);
            QCOMPARE(text, message.arg(error.errorString()));
        }
    }

    void unreadableFile()
    {
        const auto file = ProfileUtils::parseJsonFile(QFileInfo(m_dir.filePath(QStringLiteral("missing.file.json"))));
        // Only the last suffix is dropped: missing.file.json gives missing.file, not missing.
        QCOMPARE(file->uid, QStringLiteral("missing.file"));
        QVERIFY(file->getProblems().first().description.startsWith(QStringLiteral("Unable to open the version file missing.file.json: ")));
    }

    void componentUids_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("valid");
        QTest::newRow("game") << QStringLiteral("net.minecraft") << true;
        QTest::newRow("jar mod") << QStringLiteral("custom.jarmod.0b6f0e2c-3f50-4a2b-9d47-1ad0a8b8c4e1") << true;
        QTest::newRow("underscore") << QStringLiteral("a_b.c-d") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("parent") << QStringLiteral("../x") << false;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        // Single dots between other characters pass in the rows above; two in a row do not.
        QTest::newRow("double dot") << QStringLiteral("a..b") << false;
        QTest::newRow("leading dot") << QStringLiteral(".a") << false;
        QTest::newRow("placeholder") << QStringLiteral("%1") << false;
        QTest::newRow("space") << QStringLiteral("a b") << false;
    }

    void componentUids()
    {
        QFETCH(QString, uid);
        QFETCH(bool, valid);
        QCOMPARE(ProfileUtils::isValidComponentUid(uid), valid);
    }
};

QTEST_GUILESS_MAIN(ProfileUtilsTest)
#include "tst_ProfileUtils.moc"
