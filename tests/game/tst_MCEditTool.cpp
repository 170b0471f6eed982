/*
 * Checks how MCEditTool finds a start script: each row fills a temporary folder, sets it as the
 * tool's path and compares the resulting program path and the verdict of check().
 */
#include <QTemporaryDir>
#include <QTest>

#include "FileSystem.h"
#include "MCEditTool.h"
#include "MemorySettingsObject.h"

class MCEditToolTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findsTheStartScript_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("valid");
        QTest::newRow("shell script") << QStringList{QStringLiteral("mcedit.sh")} << QStringLiteral("mcedit.sh") << true;
        QTest::newRow("python script") << QStringList{QStringLiteral("mcedit.py")} << QStringLiteral("mcedit.py") << true;
        QTest::newRow("both: shell first") << QStringList{QStringLiteral("mcedit.py"), QStringLiteral("mcedit.sh")}
                                           << QStringLiteral("mcedit.sh") << true;
        // An .exe is not accepted as a start script, so the folder counts as invalid.
        QTest::newRow("neither") << QStringList{QStringLiteral("mcedit.exe")} << QString() << false;
    }
    void findsTheStartScript()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        QFETCH(bool, valid);
        QTemporaryDir dir;
        for (const QString& file : files)
            FS::write(dir.filePath(file), "#!/bin/sh\n");
        auto settings = std::make_shared<MemorySettingsObject>();
        MCEditTool tool(settings);
        // Nothing in the test registers this setting; constructing the tool does.
        QVERIFY(settings->getSetting(QStringLiteral("MCEditPath")));
        tool.setPath(dir.path());
        // filePath("") would give the folder's own path, so the case without a script is compared
        // with an empty string.
        QCOMPARE(tool.getProgramPath(), expected.isEmpty() ? QString() : dir.filePath(expected));
        QString error;
        QCOMPARE(tool.check(dir.path(), error), valid);
        // An error text is expected exactly when the check fails.
        QCOMPARE(error.isEmpty(), valid);
    }
};

QTEST_GUILESS_MAIN(MCEditToolTest)
#include "tst_MCEditTool.moc"
