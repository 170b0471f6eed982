/*
 * Checks that folders, files and web addresses are handed to the desktop as the right URL, without
 * starting a real program. Each test creates a UrlCatcher before its call; the catcher takes the
 * place of the desktop for file, http and https and records what arrives.
 */
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "DesktopServices.h"
#include "MessageCapture.h"
#include "ScopedCurrentFolder.h"
#include "TestLogging.h"

// Catches what would go to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher()
    {
        // Qt keeps one handler per scheme for the whole process and calls the slot by its name, so
        // "open" must stay a slot that takes one URL.
        for (const char* scheme : {"file", "https", "http"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~UrlCatcher() override
    {
        // Without this Qt would keep a destroyed object as its handler.
        for (const char* scheme : {"file", "https", "http"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

class DesktopServicesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The messages checked here are debug lines, which the test environment hides.
        TestLogging::enableDebugOutput();
    }

    void missingFolderIsCreatedAndOpened()
    {
        QTemporaryDir temp;
        UrlCatcher catcher;
        const QString path = temp.filePath(QStringLiteral("a/b/screenshots"));
        QVERIFY(DesktopServices::openPath(path, true));
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    }

    void relativePathResolvesAgainstTheWorkingFolder()
    {
        QTemporaryDir temp;
        // Declared after the temporary folder, so it is destroyed before that folder is removed.
        ScopedCurrentFolder here(temp.path());
        UrlCatcher catcher;
        QVERIFY(DesktopServices::openPath(QStringLiteral("themes"), true));
        QVERIFY(QFileInfo(temp.filePath(QStringLiteral("themes"))).isDir());
        // With nothing caught, value(0) is an empty URL, so the comparison fails cleanly.
        QCOMPARE(catcher.opened.value(0).toLocalFile(), QDir(temp.path()).absoluteFilePath(QStringLiteral("themes")));
    }

    void existingFileIsHandedOverUntouched()
    {
        QTemporaryDir temp;
        const QString path = temp.filePath(QStringLiteral("notes.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        UrlCatcher catcher;
        // A file must not be replaced by a folder, even with creation asked for.
        QVERIFY(DesktopServices::openPath(QFileInfo(path), true));
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(catcher.opened.value(0), QUrl::fromLocalFile(path));
    }

    void urlWithFragmentPassesUnchangedAndIsLogged()
    {
        UrlCatcher catcher;
        MessageCapture log;
        const QUrl url(QStringLiteral("https://example.org/help/page?lang=de#java"));
        QVERIFY(DesktopServices::openUrl(url));
        QCOMPARE(catcher.opened.value(0), url);
        QCOMPARE(log.countContaining(QtDebugMsg, QStringLiteral("Opening URL")), 1);
        QCOMPARE(log.countContaining(QtDebugMsg, url.toString()), 1);
    }
};

QTEST_MAIN(DesktopServicesTest)
#include "tst_DesktopServices.moc"
