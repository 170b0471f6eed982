#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "DialogAnswers.h"
#include "ShownText.h"
#include "TestServices.h"
#include "UiShots.h"
#include "dialogs/BlockedModsDialog.h"

namespace {

QString sha1(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

QString md5(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

BlockedMod blocked(const QString& name, const QString& websiteUrl, const QString& hash)
{
    BlockedMod mod;
    mod.name = name;
    mod.websiteUrl = websiteUrl;
    mod.hash = hash;
    mod.targetFolder = QStringLiteral("mods");
    return mod;
}

bool write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder()
    {
        for (const char* scheme : {"http", "https", "file", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlRecorder() override
    {
        for (const char* scheme : {"http", "https", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

}  // namespace

class BlockedModsDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TestServices> services;

    QString downloads() const { return dir->filePath(QStringLiteral("Downloads")); }
    QString centralMods() const { return dir->filePath(QStringLiteral("central")); }

    static QPushButton* okButton(BlockedModsDialog& dialog)
    {
        return dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
    }

    static std::unique_ptr<BlockedModsDialog> open(QList<BlockedMod>& mods, const QString& hashType = QStringLiteral("sha1"))
    {
        auto dialog = std::make_unique<BlockedModsDialog>(nullptr, QStringLiteral("Blocked mods found"),
                                                          QStringLiteral("The following files are not available for download in third "
                                                                         "party launchers.<br/>You will need to manually download them "
                                                                         "and add them to the instance."),
                                                          mods, hashType);
        dialog->setModal(true);
        dialog->show();
        return dialog;
    }

    // Waits until the dialog has scanned its folders and hashed what it queued.
    static void settle(int ms = 400) { QTest::qWait(ms); }

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        services = std::make_unique<TestServices>(dir->path());
        QDir().mkpath(downloads());
        QDir().mkpath(centralMods());
        services->set(QStringLiteral("DownloadsDir"), downloads());
        services->set(QStringLiteral("CentralModsDir"), centralMods());
        services->set(QStringLiteral("MoveModsFromDownloadsDir"), false);
        services->set(QStringLiteral("DownloadsDirWatchRecursive"), false);
    }

    void cleanup()
    {
        services.reset();
        dir.reset();
    }

    void matching_data()
    {
        QTest::addColumn<QString>("recordName");
        QTest::addColumn<QString>("recordHash");  // "right", "wrong", "" or "RIGHT" (upper case)
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("matched");
        QTest::newRow("exact name, other case, no digest") << "CoolMod-1.0.jar"
                                                           << ""
                                                           << "coolmod-1.0.JAR" << true;
        QTest::newRow("exact name, right digest") << "CoolMod-1.0.jar"
                                                  << "right"
                                                  << "CoolMod-1.0.jar" << true;
        QTest::newRow("exact name, digest in upper case") << "CoolMod-1.0.jar"
                                                          << "RIGHT"
                                                          << "coolmod-1.0.jar" << true;
        QTest::newRow("exact name, wrong digest") << "CoolMod-1.0.jar"
                                                  << "wrong"
                                                  << "CoolMod-1.0.jar" << false;
        QTest::newRow("loose name, right digest") << "cool mod 1.0.jar"
                                                  << "right"
                                                  << "Cool_Mod-1.0.jar" << true;
        QTest::newRow("loose name, wrong digest") << "cool mod 1.0.jar"
                                                  << "wrong"
                                                  << "Cool_Mod-1.0.jar" << false;
        QTest::newRow("loose name, no digest") << "cool mod 1.0.jar"
                                               << ""
                                               << "Cool_Mod-1.0.jar" << false;
        QTest::newRow("other name, right digest") << "CoolMod-1.0.jar"
                                                  << "right"
                                                  << "unrelated.jar" << false;
    }

    void matching()
    {
        QFETCH(QString, recordName);
        QFETCH(QString, recordHash);
        QFETCH(QString, fileName);
        QFETCH(bool, matched);

        const QByteArray content = "the mod's bytes";
        QString hash;
        if (recordHash == QLatin1String("right"))
            hash = sha1(content);
        else if (recordHash == QLatin1String("RIGHT"))
            hash = sha1(content).toUpper();
        else if (recordHash == QLatin1String("wrong"))
            hash = sha1("something else");
        QVERIFY(write(downloads() + QLatin1Char('/') + fileName, content));

        QList<BlockedMod> mods{blocked(recordName, QStringLiteral("https://www.curseforge.com/minecraft/mc-mods/cool/download/1"), hash)};
        auto dialog = open(mods);
        if (matched)
            QTRY_COMPARE(okButton(*dialog)->text(), QStringLiteral("OK"));
        else
            settle();
        QCOMPARE(mods.first().matched, matched);
        QCOMPARE(mods.first().localPath, matched ? downloads() + QLatin1Char('/') + fileName : QString());
        QVERIFY(!mods.first().move);
        QCOMPARE(okButton(*dialog)->text(), matched ? QStringLiteral("OK") : QStringLiteral("Skip"));
        const QString listing = dialog->findChild<QTextBrowser*>(QStringLiteral("textBrowserModsListing"))->toPlainText();
        QVERIFY2(listing.contains(matched ? QStringLiteral("Found at") : QStringLiteral("Not Found")), qPrintable(listing));
        // A file recognised by its name alone says so.
        QCOMPARE(listing.contains(QStringLiteral("not verified")), matched && hash.isEmpty());
    }

    void moveOnlyFromInsideDownloads_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("move");
        QTest::newRow("setting off") << false << "Downloads" << false;
        QTest::newRow("in Downloads") << true << "Downloads" << true;
        QTest::newRow("in a sibling Downloads2") << true << "Downloads2" << false;
        QTest::newRow("in the mods folder") << true << "central" << false;
    }

    void moveOnlyFromInsideDownloads()
    {
        QFETCH(bool, setting);
        QFETCH(QString, folder);
        QFETCH(bool, move);

        services->set(QStringLiteral("MoveModsFromDownloadsDir"), setting);
        const QString path = dir->filePath(folder + QStringLiteral("/blocked.jar"));
        QVERIFY(write(path, "bytes"));
        QList<BlockedMod> mods{blocked(QStringLiteral("blocked.jar"), QStringLiteral("https://example.org/blocked"), QString())};
        auto dialog = open(mods);
        if (folder == QLatin1String("Downloads2")) {
            // Not watched by itself: the user adds it.
            DialogAnswers answers;
            answers.queueFiles({dir->filePath(folder)});
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("downloadFolderButton")), Qt::LeftButton);
        }
        QTRY_VERIFY(mods.first().matched);
        QCOMPARE(mods.first().move, move);
    }

    void droppedFileOfAnyName()
    {
        const QByteArray content = "dropped mod";
        const QString elsewhere = dir->filePath(QStringLiteral("somewhere/renamed by browser (1).jar"));
        QVERIFY(write(elsewhere, content));
        QList<BlockedMod> mods{blocked(QStringLiteral("real-name.jar"), QStringLiteral("https://example.org/real"), md5(content))};
        auto dialog = open(mods, QStringLiteral("md5"));
        settle(100);

        QMimeData data;
        data.setUrls({QUrl(QStringLiteral("http://example.org/real-name.jar")), QUrl::fromLocalFile(elsewhere)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &drop);

        QTRY_VERIFY(mods.first().matched);
        QCOMPARE(mods.first().localPath, elsewhere);
        QVERIFY(dialog->watchedFolders().contains(QFileInfo(elsewhere).absolutePath()));
    }

    void oneDigestMarksOneRecord()
    {
        const QByteArray content = "shared bytes";
        QList<BlockedMod> mods{blocked(QStringLiteral("a.jar"), QStringLiteral("https://example.org/a"), sha1(content)),
                               blocked(QStringLiteral("b.jar"), QStringLiteral("https://example.org/b"), sha1(content))};
        QVERIFY(write(downloads() + QStringLiteral("/a.jar"), content));
        auto dialog = open(mods);
        QTRY_VERIFY(mods.at(0).matched);
        settle();
        QVERIFY(!mods.at(1).matched);

        // A second file with that digest, arriving while the dialog is open, marks the next one.
        QVERIFY(write(downloads() + QStringLiteral("/b.jar"), content));
        QTRY_VERIFY_WITH_TIMEOUT(mods.at(1).matched, 10000);
        QCOMPARE(mods.at(1).localPath, downloads() + QStringLiteral("/b.jar"));
        QCOMPARE(okButton(*dialog)->text(), QStringLiteral("OK"));
        QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("openMissingButton"))->isEnabled());
        UiShots::save(dialog.get(), QStringLiteral("BlockedModsDialog-found"));
    }

    void deletedFileResetsItsRecord()
    {
        const QString path = centralMods() + QStringLiteral("/gone.jar");
        QVERIFY(write(path, "x"));
        QList<BlockedMod> mods{blocked(QStringLiteral("gone.jar"), QStringLiteral("https://example.org/gone"), QString())};
        auto dialog = open(mods);
        QTRY_VERIFY(mods.first().matched);
        QVERIFY(QFile::remove(path));
        QTRY_VERIFY_WITH_TIMEOUT(!mods.first().matched, 10000);
        QVERIFY(mods.first().localPath.isEmpty());
        QCOMPARE(okButton(*dialog)->text(), QStringLiteral("Skip"));
        QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("openMissingButton"))->isEnabled());
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("labelModsFound"))->text().contains(QStringLiteral("Please download")));
        UiShots::save(dialog.get(), QStringLiteral("BlockedModsDialog-missing"));
    }

    void foldersThatCannotBeWatched()
    {
        // A missing downloads folder, a link loop below the mods folder and a file that cannot be read.
        services->set(QStringLiteral("DownloadsDir"), dir->filePath(QStringLiteral("no such folder")));
        QDir().mkpath(centralMods() + QStringLiteral("/sub"));
        QVERIFY(QFile::link(centralMods(), centralMods() + QStringLiteral("/sub/loop")));
        QVERIFY(QFile::link(dir->filePath(QStringLiteral("missing-target")), centralMods() + QStringLiteral("/broken.jar")));
        QList<BlockedMod> mods{blocked(QStringLiteral("broken.jar"), QStringLiteral("https://example.org/broken"), sha1("x"))};
        auto dialog = open(mods);
        QTRY_COMPARE(dialog->watchedFolders().size(), 2);
        QCOMPARE(QSet<QString>(dialog->watchedFolders().cbegin(), dialog->watchedFolders().cend()),
                 (QSet<QString>{QFileInfo(centralMods()).canonicalFilePath(),
                                QFileInfo(centralMods() + QStringLiteral("/sub")).canonicalFilePath()}));
        settle();
        QVERIFY(!mods.first().matched);
    }

    void emptyListIsAllFound()
    {
        QList<BlockedMod> mods;
        auto dialog = open(mods);
        QCOMPARE(okButton(*dialog)->text(), QStringLiteral("OK"));
        QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("openMissingButton"))->isEnabled());
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("labelModsFound"))->text().endsWith(QStringLiteral("All mods found")));
        QCOMPARE(dialog->size(), QSize(974, 725));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Blocked mods found"));
    }

    void openMissingOpensOnlyWebPages()
    {
        UrlRecorder recorder;
        QVERIFY(write(downloads() + QStringLiteral("/have.jar"), "x"));
        QList<BlockedMod> mods{blocked(QStringLiteral("<b>x</b>.jar"), QStringLiteral("https://example.org/one"), QString()),
                               blocked(QStringLiteral("have.jar"), QStringLiteral("https://example.org/have"), QString()),
                               blocked(QStringLiteral("two.jar"), QStringLiteral("javascript:alert(1)"), QString()),
                               blocked(QStringLiteral("three.jar"), QStringLiteral("file:///etc/passwd"), QString())};
        auto dialog = open(mods);
        QTRY_VERIFY(mods.at(1).matched);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("openMissingButton")), Qt::LeftButton);
        QCOMPARE(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/one"))});
        // Names are shown as text, not markup.
        QVERIFY(dialog->findChild<QTextBrowser*>(QStringLiteral("textBrowserModsListing"))
                    ->toPlainText()
                    .contains(QStringLiteral("<b>x</b>.jar")));
    }

    // A quote in the platform's address cannot end the link's target and start another.
    void quotesStayInsideTheLink()
    {
        QList<BlockedMod> mods{
            blocked(QStringLiteral("jei.jar"), QStringLiteral("https://www.curseforge.com/x'href='smb://host/share"), QString()),
            blocked(QStringLiteral("two.jar"), QStringLiteral("https://example.org/a\"href=\"smb://host/share"), QString())};
        auto dialog = open(mods);
        const QStringList links = ShownText::links(dialog->findChild<QTextBrowser*>(QStringLiteral("textBrowserModsListing")));
        QCOMPARE(links.size(), 2);
        QCOMPARE(QUrl(links.at(0)).host(), QStringLiteral("www.curseforge.com"));
        QCOMPARE(QUrl(links.at(1)).host(), QStringLiteral("example.org"));
        for (const QString& link : links)
            QCOMPARE(QUrl(link).scheme(), QStringLiteral("https"));
    }

    void closedDialogStopsWatching()
    {
        QList<BlockedMod> mods{blocked(QStringLiteral("late.jar"), QStringLiteral("https://example.org/late"), QString())};
        auto dialog = open(mods);
        settle(100);
        dialog->reject();
        QVERIFY(write(downloads() + QStringLiteral("/late.jar"), "x"));
        settle(600);
        QVERIFY(!mods.first().matched);
    }
};

QTEST_MAIN(BlockedModsDialogTest)
#include "tst_BlockedModsDialog.moc"
