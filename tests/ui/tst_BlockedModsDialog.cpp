/*
 * Runs the blocked mods dialog against real files in a temporary downloads and mods folder. The
 * dialog writes its matches into the caller's list, so a test opens it on its own records, lets
 * the event loop run while folders are scanned and files hashed, then reads the records, the
 * button captions and the listing. Folders and settings must be in place before a dialog is
 * opened, and the list has to outlive it. The listing is compared either as plain text or as lines
 * describing blocks, links and colours, and a recorder stands in for the desktop to show which
 * addresses would be opened.
 */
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
#include <QTextBlock>
#include <QTextBrowser>
#include <QTranslator>

#include "DialogAnswers.h"
#include "ShownText.h"
#include "SizeChecks.h"
#include "TestServices.h"
#include "ThemeContrast.h"
#include "UiShots.h"
#include "dialogs/BlockedModsDialog.h"
#include "themes/StatusColors.h"

namespace {

// Lower-case hex, the digest form the records carry by default, since open() uses "sha1" unless
// told otherwise.
QString sha1(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

QString md5(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// Builds a record with nothing found yet. An empty hash stands for a file whose digest is unknown,
// which changes the matching rules: then the exact name alone has to do.
BlockedMod blocked(const QString& name, const QString& websiteUrl, const QString& hash)
{
    BlockedMod mod;
    mod.name = name;
    mod.websiteUrl = websiteUrl;
    mod.hash = hash;
    mod.targetFolder = QStringLiteral("mods");
    return mod;
}

// Creates missing parent folders and replaces an existing file. A failed mkpath() needs no check
// of its own because open() then fails. The file is closed on return, so its content is complete
// when the caller goes on.
bool write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// While it lives, it receives what QDesktopServices would open for the four schemes, so no browser
// starts and a test can compare the addresses. Handlers are set for the whole process, hence one
// recorder at a time, created before the click.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder()
    {
        // The slot is looked up by its name, so "open" must match the slot below, which takes a
        // QUrl.
        for (const char* scheme : {"http", "https", "file", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlRecorder() override
    {
        // Must name the same schemes as the constructor; a handler left behind would point to a
        // destroyed object.
        for (const char* scheme : {"http", "https", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// The listing as drawn: each block with its spacing, then each run of text (adjacent fragments of one
// format joined) with its link target, colour and underline. Line breaks inside a block show as "<br>".
QStringList drawnListing(const QTextBrowser* browser)
{
    QStringList lines;
    // Turns one run into a line. A link with the text "x" reads: two spaces, "x" in quotes, an
    // arrow with the address, then the colour as #rrggbb and "underlined" where they apply.
    const auto describe = [](const QString& text, const QTextCharFormat& format) {
        // Works on a copy because replace() changes the string in place. A line break inside a
        // block is stored as the line separator character.
        QString line = QStringLiteral("  \"%1\"").arg(QString(text).replace(QChar::LineSeparator, QStringLiteral("<br>")));
        if (format.isAnchor())
            line += QStringLiteral(" -> ") + format.anchorHref();
        // A colour is written just for runs that set one themselves, so text in the default colour
        // yields no colour and does not depend on the palette.
        if (format.hasProperty(QTextFormat::ForegroundBrush))
            line += QLatin1Char(' ') + format.foreground().color().name();
        if (format.fontUnderline())
            line += QStringLiteral(" underlined");
        return line;
    };
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        // Top margin, then bottom margin: a paragraph with 12 above and below gives "block 12 12".
        lines.append(QStringLiteral("block %1 %2").arg(block.blockFormat().topMargin()).arg(block.blockFormat().bottomMargin()));
        QString text;
        QTextCharFormat format;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // A run is closed when the format changes. The text is still empty at a block's first
            // fragment, so the unset format is not compared against it there.
            if (!text.isEmpty() && it.fragment().charFormat() != format) {
                lines.append(describe(text, format));
                text.clear();
            }
            text += it.fragment().text();
            format = it.fragment().charFormat();
        }
        // The last run has no successor to close it. An empty block contributes its margin line
        // and nothing more.
        if (!text.isEmpty())
            lines.append(describe(text, format));
    }
    return lines;
}

// Translates one text of the dialog, as a user's language catalogue would.
class OneTextTranslator : public QTranslator {
public:
    OneTextTranslator(QString source, QString translation) : m_source(std::move(source)), m_translation(std::move(translation)) {}
    // installTranslator() returns false for a translator that calls itself empty, and the tests
    // verify that result. No catalogue is loaded here, so this has to be overridden.
    bool isEmpty() const override { return false; }
    // Answers for one exact source text in the dialog's context. A null string means "no
    // translation", so every other text keeps its source wording.
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        return QLatin1String(context) == QLatin1String("BlockedModsDialog") && QString::fromUtf8(sourceText) == m_source ? m_translation
                                                                                                                         : QString();
    }

private:
    QString m_source;
    QString m_translation;
};

}  // namespace

// Each test gets its own temporary folder and services, so neither files nor settings carry over
// to the next. Tests that end in _data supply the rows for the test of the same name.
class BlockedModsDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Built on the folder's path and declared after it, so it also goes first if the members are
    // destroyed implicitly.
    std::unique_ptr<TestServices> services;

    // Lies in the temporary directory, so the user's real downloads are not scanned.
    QString downloads() const { return dir->filePath(QStringLiteral("Downloads")); }
    QString centralMods() const { return dir->filePath(QStringLiteral("central")); }

    // The caption tells the state: "OK" once every record is matched, "Skip" while something is
    // missing.
    static QPushButton* okButton(BlockedModsDialog& dialog)
    {
        return dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
    }

    // Takes the list by reference since the dialog marks the records in it. Declare the list
    // before the dialog, so that it is destroyed after it. The dialog is shown and not executed:
    // control comes straight back, and scanning goes on while the test waits.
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
        // Moving and recursive watching start switched off; a test that needs another value sets
        // it before it opens the dialog.
        services->set(QStringLiteral("MoveModsFromDownloadsDir"), false);
        services->set(QStringLiteral("DownloadsDirWatchRecursive"), false);
    }

    void cleanup()
    {
        // The services go first, while the folder they were given still exists.
        services.reset();
        dir.reset();
    }

    // The rules in short: a name equal but for letter case is enough without a digest; a known
    // digest must agree, whatever the name; a loosely equal name counts only with the right
    // digest; an unrelated name does not count in the folder scan even then.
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
        // Covers two things at once: the digest is compared without regard to letter case, and so
        // is the name.
        QTest::newRow("exact name, digest in upper case") << "CoolMod-1.0.jar"
                                                          << "RIGHT"
                                                          << "coolmod-1.0.jar" << true;
        QTest::newRow("exact name, wrong digest") << "CoolMod-1.0.jar"
                                                  << "wrong"
                                                  << "CoolMod-1.0.jar" << false;
        // "cool mod 1.0.jar" and "Cool_Mod-1.0.jar" differ in case and in space, underscore and
        // hyphen; such a difference is bridged when the digest confirms the file.
        QTest::newRow("loose name, right digest") << "cool mod 1.0.jar"
                                                  << "right"
                                                  << "Cool_Mod-1.0.jar" << true;
        QTest::newRow("loose name, wrong digest") << "cool mod 1.0.jar"
                                                  << "wrong"
                                                  << "Cool_Mod-1.0.jar" << false;
        // The same pair without a digest: nothing confirms the guess, so the record stays open.
        QTest::newRow("loose name, no digest") << "cool mod 1.0.jar"
                                               << ""
                                               << "Cool_Mod-1.0.jar" << false;
        // Right bytes under a foreign name are not picked up from a watched folder. A dropped file
        // is treated otherwise, as droppedFileOfAnyName() shows.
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
        // Stays empty for the rows without a digest. The "wrong" value is a well-formed digest of
        // other bytes, so the mismatch lies in the content and not in the format.
        QString hash;
        if (recordHash == QLatin1String("right"))
            hash = sha1(content);
        else if (recordHash == QLatin1String("RIGHT"))
            hash = sha1(content).toUpper();
        else if (recordHash == QLatin1String("wrong"))
            hash = sha1("something else");
        // Written before the dialog opens, so its first scan already meets the file.
        QVERIFY(write(downloads() + QLatin1Char('/') + fileName, content));

        QList<BlockedMod> mods{blocked(recordName, QStringLiteral("https://www.curseforge.com/minecraft/mc-mods/cool/download/1"), hash)};
        auto dialog = open(mods);
        // A match can be awaited, but the absence of one cannot, so the negative rows give the
        // dialog a fixed time in which it might go wrong.
        if (matched)
            QTRY_COMPARE(okButton(*dialog)->text(), QStringLiteral("OK"));
        else
            settle();
        QCOMPARE(mods.first().matched, matched);
        // The path carries the file's name as it is on disk, not the record's: "CoolMod-1.0.jar"
        // may end up with ".../coolmod-1.0.JAR". Without a match it stays empty.
        QCOMPARE(mods.first().localPath, matched ? downloads() + QLatin1Char('/') + fileName : QString());
        // The setting for moving is off here, so a match in the downloads folder must not ask for
        // a move.
        QVERIFY(!mods.first().move);
        QCOMPARE(okButton(*dialog)->text(), matched ? QStringLiteral("OK") : QStringLiteral("Skip"));
        const QString listing = dialog->findChild<QTextBrowser*>(QStringLiteral("textBrowserModsListing"))->toPlainText();
        QVERIFY2(listing.contains(matched ? QStringLiteral("Found at") : QStringLiteral("Not Found")), qPrintable(listing));
        // A file recognised by its name alone says so.
        QCOMPARE(listing.contains(QStringLiteral("not verified")), matched && hash.isEmpty());
    }

    // The scan looks at the files of a folder, hidden ones and links to files too, never at folders.
    void scanLooksAtFilesOnly_data()
    {
        // Rows name what lies in the downloads folder under the blocked file's name; the record
        // has no digest, so the name alone would be enough to match.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("matched");
        QTest::newRow("file") << "file" << true;
        QTest::newRow("hidden file") << "hidden file" << true;
        QTest::newRow("link to a file") << "link to a file" << true;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("link to a folder") << "link to a folder" << false;
    }

    void scanLooksAtFilesOnly()
    {
        QFETCH(QString, kind);
        QFETCH(bool, matched);
        // The leading dot belongs to the record's name too, so the hidden file is an exact match.
        const QString name = kind == QLatin1String("hidden file") ? QStringLiteral(".blocked.jar") : QStringLiteral("blocked.jar");
        const QString path = downloads() + QLatin1Char('/') + name;
        const QString elsewhere = dir->filePath(QStringLiteral("elsewhere"));
        QVERIFY(write(downloads() + QStringLiteral("/unrelated.zip"), "x"));
        // "file" and "hidden file" end in "file", but so does "link to a file", which the second
        // condition keeps out for the next branch.
        if (kind.endsWith(QLatin1String("file")) && !kind.startsWith(QLatin1String("link"))) {
            QVERIFY(write(path, "bytes"));
        } else if (kind == QLatin1String("link to a file")) {
            // The target has another name and lies outside the watched folders, so a match must
            // come from the link's own name.
            QVERIFY(write(elsewhere + QStringLiteral("/real.bin"), "bytes"));
            QVERIFY(QFile::link(elsewhere + QStringLiteral("/real.bin"), path));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QVERIFY(QDir().mkpath(elsewhere + QStringLiteral("/sub")));
            // A link named like the mod but leading to a folder has to be passed over just as a
            // folder is.
            QVERIFY(QFile::link(elsewhere + QStringLiteral("/sub"), path));
        }
        QList<BlockedMod> mods{blocked(name, QStringLiteral("https://example.org/blocked"), QString())};
        auto dialog = open(mods);
        if (matched)
            QTRY_VERIFY(mods.first().matched);
        else
            settle();
        QCOMPARE(mods.first().matched, matched);
        // For a link this is the path of the link itself, not that of its target.
        QCOMPARE(mods.first().localPath, matched ? path : QString());
    }

    // Of files whose names differ only in letter case, a record gets the first as the folder lists them.
    void caseVariantsInListingOrder()
    {
        // Every way of writing "mod.jar" in upper and lower case letters.
        QStringList variants;
        // "mod.jar" has six letters, hence 2^6 = 64 spellings, one bit per letter from the left:
        // bits 1 gives "Mod.jar", bits 9 gives "Mod.Jar".
        for (int bits = 0; bits < 64; ++bits) {
            QString name = QStringLiteral("mod.jar");
            int letter = 0;
            for (QChar& c : name) {
                // The counter moves on for letters alone, because && skips its right side at the
                // dot. Otherwise the dot would use up a bit and some spellings would repeat.
                if (c.isLetter() && (bits >> letter++) & 1)
                    c = c.toUpper();
            }
            variants.append(name);
            QVERIFY(write(downloads() + QLatin1Char('/') + name, name.toUtf8()));
        }
        // Other files among the variants, so that the folder holds more than candidates.
        for (int i = 0; i < 50; ++i)
            QVERIFY(write(downloads() + QStringLiteral("/m%1.jar").arg(i), "x"));
        QString first;
        // The expected winner is read from the folder's listing and not fixed in the test. This
        // also works where the file system ignores case and all the spellings are a single file.
        for (const QString& name : QDir(downloads()).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (variants.contains(name)) {
                first = name;
                break;
            }
        }
        QList<BlockedMod> mods{blocked(QStringLiteral("mod.jar"), QStringLiteral("https://example.org/mod"), QString())};
        auto dialog = open(mods);
        QTRY_VERIFY(mods.first().matched);
        QCOMPARE(mods.first().localPath, downloads() + QLatin1Char('/') + first);
    }

    // A move needs both the setting and a file inside the downloads folder; the rows take away one
    // of the two at a time.
    void moveOnlyFromInsideDownloads_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("move");
        QTest::newRow("setting off") << false << "Downloads" << false;
        QTest::newRow("in Downloads") << true << "Downloads" << true;
        // "Downloads2" begins with the whole path of "Downloads", so a plain comparison of path
        // beginnings would wrongly count it as inside.
        QTest::newRow("in a sibling Downloads2") << true << "Downloads2" << false;
        QTest::newRow("in the mods folder") << true << "central" << false;
    }

    void moveOnlyFromInsideDownloads()
    {
        QFETCH(bool, setting);
        QFETCH(QString, folder);
        QFETCH(bool, move);

        // Set before the dialog opens, replacing the default from init().
        services->set(QStringLiteral("MoveModsFromDownloadsDir"), setting);
        const QString path = dir->filePath(folder + QStringLiteral("/blocked.jar"));
        QVERIFY(write(path, "bytes"));
        QList<BlockedMod> mods{blocked(QStringLiteral("blocked.jar"), QStringLiteral("https://example.org/blocked"), QString())};
        auto dialog = open(mods);
        if (folder == QLatin1String("Downloads2")) {
            // Not watched by itself: the user adds it.
            DialogAnswers answers;
            // Queued before the click, because the folder chooser is answered while the click is
            // being handled.
            answers.queueFiles({dir->filePath(folder)});
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("downloadFolderButton")), Qt::LeftButton);
        }
        QTRY_VERIFY(mods.first().matched);
        // The file is matched in every row; just the wish to move it differs.
        QCOMPARE(mods.first().move, move);
    }

    // A file dropped by hand is recognised by its digest whatever it is called. The digest is MD5
    // here, so the dialog must be opened with that type.
    void droppedFileOfAnyName()
    {
        const QByteArray content = "dropped mod";
        const QString elsewhere = dir->filePath(QStringLiteral("somewhere/renamed by browser (1).jar"));
        QVERIFY(write(elsewhere, content));
        QList<BlockedMod> mods{blocked(QStringLiteral("real-name.jar"), QStringLiteral("https://example.org/real"), md5(content))};
        auto dialog = open(mods, QStringLiteral("md5"));
        // Lets the first scan pass, so that the match below comes from the drop.
        settle(100);

        QMimeData data;
        // The first address fits the record's name but is no local file, and it must not get in
        // the way of the second, which is.
        data.setUrls({QUrl(QStringLiteral("http://example.org/real-name.jar")), QUrl::fromLocalFile(elsewhere)});
        // The enter event has to be accepted first, as in a real drag, where a widget that refuses
        // it gets no drop.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &drop);

        // The match is awaited and not read at once, since the digest of the dropped file has to
        // be computed first.
        QTRY_VERIFY(mods.first().matched);
        QCOMPARE(mods.first().localPath, elsewhere);
        // The folder the file came from is watched from now on.
        QVERIFY(dialog->watchedFolders().contains(QFileInfo(elsewhere).absolutePath()));
    }

    // Two records share a digest. One file may satisfy one of them, so a user who has fetched a
    // single file is still asked for the other.
    void oneDigestMarksOneRecord()
    {
        const QByteArray content = "shared bytes";
        QList<BlockedMod> mods{blocked(QStringLiteral("a.jar"), QStringLiteral("https://example.org/a"), sha1(content)),
                               blocked(QStringLiteral("b.jar"), QStringLiteral("https://example.org/b"), sha1(content))};
        QVERIFY(write(downloads() + QStringLiteral("/a.jar"), content));
        auto dialog = open(mods);
        QTRY_VERIFY(mods.at(0).matched);
        // Time in which the second record could be marked by mistake.
        settle();
        QVERIFY(!mods.at(1).matched);

        // A second file with that digest, arriving while the dialog is open, marks the next one.
        QVERIFY(write(downloads() + QStringLiteral("/b.jar"), content));
        // Depends on the dialog noticing a new file in a watched folder, so it gets more time than
        // the scan at opening.
        QTRY_VERIFY_WITH_TIMEOUT(mods.at(1).matched, 10000);
        QCOMPARE(mods.at(1).localPath, downloads() + QStringLiteral("/b.jar"));
        QCOMPARE(okButton(*dialog)->text(), QStringLiteral("OK"));
        // With nothing missing there is no page left to open.
        QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("openMissingButton"))->isEnabled());
        UiShots::save(dialog.get(), QStringLiteral("BlockedModsDialog-found"));
    }

    // A match is not final: when the file disappears, the record loses both its mark and its path,
    // and the captions return to the state of something missing.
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
        // The link leads from "sub" back to the folder above it, so a walk that followed it
        // blindly would not end.
        QVERIFY(QFile::link(centralMods(), centralMods() + QStringLiteral("/sub/loop")));
        // The link bears the record's name but its target does not exist. The record has a digest,
        // so the file would have to be read to match.
        QVERIFY(QFile::link(dir->filePath(QStringLiteral("missing-target")), centralMods() + QStringLiteral("/broken.jar")));
        QList<BlockedMod> mods{blocked(QStringLiteral("broken.jar"), QStringLiteral("https://example.org/broken"), sha1("x"))};
        auto dialog = open(mods);
        // Two remain: the mods folder and its "sub". The missing downloads folder is left out, and
        // the loop resolves to a folder already listed. "sub" is there although recursive watching
        // is off for the downloads folder.
        QTRY_COMPARE(dialog->watchedFolders().size(), 2);
        // Compared as a set, so the order does not matter, and by canonical path, since the
        // temporary directory may itself be reached through a link.
        QCOMPARE(QSet<QString>(dialog->watchedFolders().cbegin(), dialog->watchedFolders().cend()),
                 (QSet<QString>{QFileInfo(centralMods()).canonicalFilePath(),
                                QFileInfo(centralMods() + QStringLiteral("/sub")).canonicalFilePath()}));
        settle();
        QVERIFY(!mods.first().matched);
    }

    // With no records nothing is missing, so the dialog opens in its finished state and the
    // captions can be read without waiting.
    void emptyListIsAllFound()
    {
        QList<BlockedMod> mods;
        auto dialog = open(mods);
        QCOMPARE(okButton(*dialog)->text(), QStringLiteral("OK"));
        QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("openMissingButton"))->isEnabled());
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("labelModsFound"))->text().endsWith(QStringLiteral("All mods found")));
        // The size check needs the layout of a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QVERIFY2(SizeChecks::contentFault(dialog.get()).isEmpty(), qPrintable(SizeChecks::contentFault(dialog.get())));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Blocked mods found"));
    }

    void openMissingOpensOnlyWebPages()
    {
        UrlRecorder recorder;
        QVERIFY(write(downloads() + QStringLiteral("/have.jar"), "x"));
        // One missing file with a web page, one that is found, and two whose addresses are a
        // script and a local file. A single address may be opened, the first. Its name looks like
        // markup for the check at the end.
        QList<BlockedMod> mods{blocked(QStringLiteral("<b>x</b>.jar"), QStringLiteral("https://example.org/one"), QString()),
                               blocked(QStringLiteral("have.jar"), QStringLiteral("https://example.org/have"), QString()),
                               blocked(QStringLiteral("two.jar"), QStringLiteral("javascript:alert(1)"), QString()),
                               blocked(QStringLiteral("three.jar"), QStringLiteral("file:///etc/passwd"), QString())};
        auto dialog = open(mods);
        // Until the scan has found this file its page counts as missing and would be opened too.
        QTRY_VERIFY(mods.at(1).matched);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("openMissingButton")), Qt::LeftButton);
        QCOMPARE(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/one"))});
        // Names are shown as text, not markup.
        QVERIFY(dialog->findChild<QTextBrowser*>(QStringLiteral("textBrowserModsListing"))
                    ->toPlainText()
                    .contains(QStringLiteral("<b>x</b>.jar")));
    }

    // Names, digests and places are shown as text, white space as a browser shows it; each link goes
    // to the record's page; the marks are green and red.
    void listingShowsTextLinksAndMarks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("drawn");  // that record's entry; LINK, OK and ERROR stand for colours, HASH for its digest
        // What follows the name in an entry: the address with space and quote encoded as %20 and
        // %22 in both text and target, a blank, the paragraph with digest and mark, and the start
        // of the next block.
        const QStringList rest{QStringLiteral("  \"https://example.org/a%20%22b%22\" -> https://example.org/a%20%22b%22 LINK underlined"),
                               QStringLiteral("  \" \""),
                               QStringLiteral("block 12 12"),
                               QStringLiteral("  \"Hash: HASH \""),
                               QStringLiteral("  \"✘ Not Found \" ERROR"),
                               QStringLiteral("block 0 0")};
        // The leading "<br>" is the break that closes the entry before, as this record comes
        // third.
        QTest::newRow("plain name") << "missing.jar" << QStringList{QStringLiteral("  \"<br>missing.jar: \"")} + rest;
        // Tabs, line breaks and repeated spaces shrink to one space, and the space at the start
        // disappears, while the tags remain readable as text.
        QTest::newRow("markup and runs of white space")
            << " <b>odd</b>\t\tname\n .jar " << QStringList{QStringLiteral("  \"<br><b>odd</b> name .jar : \"")} + rest;
        // This character ends a paragraph in a text document, so the name goes on in a block of
        // its own.
        QTest::newRow("paragraph separator") << QStringLiteral("two\u2029parts.jar")
                                             << QStringList{QStringLiteral("  \"<br>two\""), QStringLiteral("block 0 0"),
                                                            QStringLiteral("  \"parts.jar: \"")} +
                                                    rest;
    }

    void listingShowsTextLinksAndMarks()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, drawn);

        const QByteArray content = "found bytes";
        QVERIFY(write(downloads() + QStringLiteral("/found.jar"), content));
        QVERIFY(write(downloads() + QStringLiteral("/byname.jar"), "other bytes"));
        const QString missingHash = sha1("not here");
        // The first record is confirmed by digest, the second by name alone, the third takes the
        // row's name and stays missing, and the last shows how the listing ends.
        QList<BlockedMod> mods{blocked(QStringLiteral("found.jar"),
                                       QStringLiteral("https://www.curseforge.com/minecraft/mc-mods/found/download/1"), sha1(content)),
                               blocked(QStringLiteral("byname.jar"), QStringLiteral("https://example.org/byname"), QString()),
                               blocked(name, QStringLiteral("https://example.org/a \"b\""), missingHash),
                               blocked(QStringLiteral("last.jar"), QStringLiteral("https://example.org/last"), QString())};
        auto dialog = open(mods);
        auto* listing = dialog->findChild<QTextBrowser*>(QStringLiteral("textBrowserModsListing"));
        // Read right after opening: all four entries are there as missing before any folder has
        // been looked at.
        QCOMPARE(listing->toPlainText().count(QStringLiteral("Not Found")), 4);

        // Links take the application's palette colour, unlike the marks, which are worked out from
        // the listing's own palette.
        const QString link = QGuiApplication::palette().color(QPalette::Link).name();
        // The first entry has no "<br>" before it. For the second, the note about the name is a
        // run of its own, because it does not carry the colour of the mark.
        QStringList expected{QStringLiteral("block 0 0"),
                             QStringLiteral("  \"found.jar: \""),
                             QStringLiteral("  \"https://www.curseforge.com/minecraft/mc-mods/found/download/1\" -> "
                                            "https://www.curseforge.com/minecraft/mc-mods/found/download/1 LINK underlined"),
                             QStringLiteral("  \" \""),
                             QStringLiteral("block 12 12"),
                             QStringLiteral("  \"Hash: %1 \"").arg(sha1(content)),
                             QStringLiteral("  \"✔ Found at %1/found.jar \" OK").arg(downloads()),
                             QStringLiteral("block 0 0"),
                             QStringLiteral("  \"<br>byname.jar: \""),
                             QStringLiteral("  \"https://example.org/byname\" -> https://example.org/byname LINK underlined"),
                             QStringLiteral("  \" \""),
                             QStringLiteral("block 12 12"),
                             QStringLiteral("  \"Hash: \""),
                             QStringLiteral("  \"✔ Found at %1/byname.jar \" OK").arg(downloads()),
                             QStringLiteral("  \"(by name only, not verified) \""),
                             QStringLiteral("block 0 0")};
        // Works on copies, since the row's lines are constant; HASH becomes the digest of the
        // third record.
        for (const QString& line : std::as_const(drawn))
            expected.append(QString(line).replace(QStringLiteral("HASH"), missingHash));
        // After the last entry its closing break is left over and forms the final line.
        expected += QStringList{QStringLiteral("  \"<br>last.jar: \""),
                                QStringLiteral("  \"https://example.org/last\" -> https://example.org/last LINK underlined"),
                                QStringLiteral("  \" \""),
                                QStringLiteral("block 12 12"),
                                QStringLiteral("  \"Hash: \""),
                                QStringLiteral("  \"✘ Not Found \" ERROR"),
                                QStringLiteral("block 0 0"),
                                QStringLiteral("  \"<br>\"")};
        // The marks take the hues that read on the listing's palette.
        const QPalette palette = listing->palette();
        // Puts real colours in place of the words. OK and ERROR are replaced only at the end of a
        // line, by cutting off the last 2 or 5 characters, so the same letters inside a text would
        // stay.
        for (QString& line : expected) {
            line.replace(QStringLiteral("LINK"), link);
            if (line.endsWith(QLatin1String(" OK")))
                line.replace(line.size() - 2, 2, StatusColors::readable(StatusColors::Kind::Ok, palette).name());
            if (line.endsWith(QLatin1String(" ERROR")))
                line.replace(line.size() - 5, 5, StatusColors::readable(StatusColors::Kind::Error, palette).name());
        }

        // Both matches must be in before the comparison; until then the first two entries show as
        // missing.
        QTRY_VERIFY(mods.at(0).matched && mods.at(1).matched);
        QTRY_COMPARE(drawnListing(listing), expected);
        QCOMPARE(ShownText::links(listing),
                 (QStringList{QStringLiteral("https://www.curseforge.com/minecraft/mc-mods/found/download/1"),
                              QStringLiteral("https://example.org/byname"), QStringLiteral("https://example.org/a%20%22b%22"),
                              QStringLiteral("https://example.org/last")}));
    }

    // Each entry follows its record as files come and go; the others stay as they were.
    void listingFollowsFilesComingAndGoing()
    {
        // The digest of this content is known to the second record, so b.jar is shown as found
        // without the note about its name.
        const QByteArray content = "b's bytes";
        const QString aPath = centralMods() + QStringLiteral("/a.jar");
        QVERIFY(write(aPath, "a's bytes"));
        QList<BlockedMod> mods{blocked(QStringLiteral("a.jar"), QStringLiteral("https://example.org/a"), QString()),
                               blocked(QStringLiteral("b.jar"), QStringLiteral("https://example.org/b"), sha1(content)),
                               blocked(QStringLiteral("c.jar"), QStringLiteral("https://example.org/c"), QString())};
        const QString notFound = QStringLiteral("✘ Not Found ");
        const QString aFound = QStringLiteral("✔ Found at %1 (by name only, not verified) ").arg(aPath);
        const QString bFound = QStringLiteral("✔ Found at %1/b.jar ").arg(downloads());
        // Builds the whole text of the listing from the state of a and b; c stays missing
        // throughout. Comparing all of it shows that a change to one entry leaves the others
        // alone.
        const auto shown = [&](const QString& a, const QString& b) {
            // One call fills all four places in a single pass, so a percent sign in an inserted
            // path is not taken for a place marker.
            return QStringLiteral(
                       "a.jar: https://example.org/a \nHash: %1\n\nb.jar: https://example.org/b \nHash: %2 %3\n\n"
                       "c.jar: https://example.org/c \nHash: %4\n\n")
                .arg(a, sha1(content), b, notFound);
        };
        auto dialog = open(mods);
        auto* listing = dialog->findChild<QTextBrowser*>(QStringLiteral("textBrowserModsListing"));
        // Filled before the folders are looked at.
        QCOMPARE(listing->toPlainText(), shown(notFound, notFound));
        // a.jar lay in the mods folder beforehand and turns up with the first scan.
        QTRY_COMPARE(listing->toPlainText(), shown(aFound, notFound));

        // From here on the files change while the dialog is open, so its folder watching has to
        // notice, and the waits are longer.
        QVERIFY(write(downloads() + QStringLiteral("/b.jar"), content));
        QTRY_COMPARE_WITH_TIMEOUT(listing->toPlainText(), shown(aFound, bFound), 10000);
        QVERIFY(QFile::remove(aPath));
        QTRY_COMPARE_WITH_TIMEOUT(listing->toPlainText(), shown(notFound, bFound), 10000);
        // The links are still in the order of the records and none was lost or doubled by the
        // updates.
        QCOMPARE(ShownText::links(listing), (QStringList{QStringLiteral("https://example.org/a"), QStringLiteral("https://example.org/b"),
                                                         QStringLiteral("https://example.org/c")}));
    }

    // The same limits as for the button that opens missing pages, here for a click on the address
    // in the listing.
    void clickedLinkOpensOnlyWebPages_data()
    {
        QTest::addColumn<QString>("websiteUrl");
        QTest::addColumn<bool>("opened");
        QTest::newRow("web page") << "https://www.curseforge.com/minecraft/mc-mods/jei/download/42" << true;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
    }

    void clickedLinkOpensOnlyWebPages()
    {
        QFETCH(QString, websiteUrl);
        QFETCH(bool, opened);
        UrlRecorder recorder;
        // The tested address belongs to the second record, so opening the first one by mistake
        // would show up.
        QList<BlockedMod> mods{blocked(QStringLiteral("first.jar"), QStringLiteral("https://example.org/first"), QString()),
                               blocked(QStringLiteral("jei.jar"), websiteUrl, QString())};
        auto dialog = open(mods);
        // The click is aimed at the place where the text is drawn, which needs a window on screen.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* listing = dialog->findChild<QTextBrowser*>(QStringLiteral("textBrowserModsListing"));
        QVERIFY(ShownText::clickText(listing, websiteUrl));
        // For the refused addresses the list must be empty, so nothing else may be opened in their
        // place.
        QCOMPARE(recorder.opened, opened ? QList<QUrl>{QUrl(websiteUrl)} : QList<QUrl>{});
    }

    // The found and missing marks and the all-found tick read under every built-in theme, in the
    // listing as drawn and in one made from its markup, measured on the pixels of their hues.
    void marksReadUnderEveryTheme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("markup");
        // Two rows per theme: the listing as the dialog draws it, and the listing made from
        // translated markup.
        for (const QString& theme : ThemeContrast::builtInThemes()) {
            QTest::addRow("%s, drawn", qPrintable(theme)) << theme << false;
            QTest::addRow("%s, markup", qPrintable(theme)) << theme << true;
        }
    }
    void marksReadUnderEveryTheme()
    {
        QFETCH(QString, theme);
        QFETCH(bool, markup);
        // Set up before the dialogs, so both are built under the theme being tested.
        ThemeContrast::ThemeScope scope(theme);
        // Changes the wording of the mark but keeps its red span. A text that differs from the
        // source is what makes the listing use the markup.
        OneTextTranslator translator(QStringLiteral("<span style=\"color:red\"> &#x2718; Not Found </span>"),
                                     QStringLiteral("<span style=\"color:red\"> &#x2718; Nicht gefunden </span>"));
        if (markup)
            QVERIFY(QCoreApplication::installTranslator(&translator));
        const QByteArray content = "found bytes";
        QVERIFY(write(downloads() + QStringLiteral("/found.jar"), content));
        QList<BlockedMod> mods{blocked(QStringLiteral("found.jar"), QStringLiteral("https://example.org/found"), sha1(content)),
                               blocked(QStringLiteral("missing.jar"), QStringLiteral("https://example.org/missing"), sha1("not here"))};
        auto dialog = open(mods);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* listing = dialog->findChild<QTextBrowser*>(QStringLiteral("textBrowserModsListing"));
        // The picture is taken after the match, because it needs a found mark and a missing mark
        // together.
        QTRY_VERIFY(listing->toPlainText().contains(QStringLiteral("Found at")));
        const QImage drawn = ThemeContrast::shown(listing->viewport());
        // The marks are measured against the colour of the listing's background.
        const QColor base = listing->viewport()->palette().color(QPalette::Base);
        // Green and red name the hue to look for, not the exact colour, since a theme may use a
        // lighter or darker shade.
        const double found = ThemeContrast::strongestOfHue(drawn, base, QColor(0x00, 0x80, 0x00));
        const double missing = ThemeContrast::strongestOfHue(drawn, base, QColor(0xff, 0x00, 0x00));
        // A mark has to reach a ratio of 4.5 to 1 against the background; the message gives the
        // measured value with one decimal.
        QVERIFY2(found >= 4.5, qPrintable(QStringLiteral("found at %1:1").arg(found, 0, 'f', 1)));
        QVERIFY2(missing >= 4.5, qPrintable(QStringLiteral("missing at %1:1").arg(missing, 0, 'f', 1)));
        // The second dialog is then built with untranslated texts. If a check returns earlier, the
        // destructor of QTranslator removes it as well.
        QCoreApplication::removeTranslator(&translator);

        QList<BlockedMod> none;
        // An empty list brings up the all-found label at once.
        auto allFound = open(none);
        QVERIFY(QTest::qWaitForWindowExposed(allFound.get()));
        auto* label = allFound->findChild<QLabel*>(QStringLiteral("labelModsFound"));
        // The label stands on the window and not on the listing, so the window colour is the one
        // to compare with.
        const double tick =
            ThemeContrast::strongestOfHue(ThemeContrast::shown(label), label->palette().color(QPalette::Window), QColor(0x00, 0x80, 0x00));
        QVERIFY2(tick >= 4.5, qPrintable(QStringLiteral("all found at %1:1").arg(tick, 0, 'f', 1)));
    }

    // Under the themes with square corners the dialog's tabs and buttons keep their frames and its
    // listing's scroll bar its handle, as drawn.
    void dialogIsWholeUnderSquareCorners_data() { ThemeContrast::addSquareCornerThemeRows(); }
    void dialogIsWholeUnderSquareCorners()
    {
        QFETCH(QString, theme);
        ThemeContrast::ThemeScope scope(theme);
        // Forty missing records make the listing long enough to need its scroll bar, whose handle
        // is among the things looked at.
        QList<BlockedMod> mods;
        for (int i = 0; i < 40; ++i)
            mods.append(blocked(QStringLiteral("mod%1.jar").arg(i), QStringLiteral("https://example.org/%1").arg(i), sha1("x")));
        auto dialog = open(mods);
        // Returns a description of what is broken, which doubles as the failure message; empty
        // means whole.
        const QString broken = ThemeContrast::brokenAsShown(dialog.get(), QStringLiteral("BlockedModsDialog-") + theme);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    // A user's language catalogue changes the entries and marks as before.
    void translatedListing_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("shown");
        // Only the mark is translated; the entry around it keeps its wording.
        QTest::newRow("mark") << "<span style=\"color:red\"> &#x2718; Not Found </span>"
                              << "<span style=\"color:red\"> &#x2718; Nicht gefunden </span>"
                              << "one.jar: https://example.org/one \nHash: ✘ Nicht gefunden \n\n";
        // In the entry %1 is the name, %2 the address, %3 the digest and %4 the mark. This
        // translation uses the address as a target alone, so it no longer appears in the text.
        QTest::newRow("entry") << "%1: <a href='%2'>%2</a> <p>Hash: %3 %4</p> <br/>"
                               << "%1 (<a href='%2'>Seite</a>) <p>Prüfsumme: %3 %4</p> <br/>"
                               << "one.jar (Seite) \nPrüfsumme: ✘ Not Found \n\n";
    }

    void translatedListing()
    {
        QFETCH(QString, source);
        QFETCH(QString, translation);
        QFETCH(QString, shown);
        OneTextTranslator translator(source, translation);
        // Installed before the dialog is built, so that the first filling of the listing already
        // uses it.
        QVERIFY(QCoreApplication::installTranslator(&translator));
        QList<BlockedMod> mods{blocked(QStringLiteral("one.jar"), QStringLiteral("https://example.org/one"), QString())};
        auto dialog = open(mods);
        auto* listing = dialog->findChild<QTextBrowser*>(QStringLiteral("textBrowserModsListing"));
        QCOMPARE(listing->toPlainText(), shown);
        // The text is compared a second time once the scan has had time to run, so an update must
        // not bring the untranslated wording back.
        settle(100);
        QCOMPARE(listing->toPlainText(), shown);
        QCOMPARE(ShownText::links(listing), QStringList{QStringLiteral("https://example.org/one")});
    }

    // A line break in the first name does not turn the listing into its markup.
    void lineBreakInFirstName()
    {
        QList<BlockedMod> mods{blocked(QStringLiteral("two\nlines.jar"), QStringLiteral("https://example.org/x"), QString())};
        auto dialog = open(mods);
        auto* listing = dialog->findChild<QTextBrowser*>(QStringLiteral("textBrowserModsListing"));
        // The line break in the name has become a single space, and the entry looks like any
        // other. The record has no digest, so the mark follows "Hash:" directly.
        QCOMPARE(listing->toPlainText(), QStringLiteral("two lines.jar: https://example.org/x \nHash: ✘ Not Found \n\n"));
        QCOMPARE(ShownText::links(listing), QStringList{QStringLiteral("https://example.org/x")});
    }

    // A quote in the platform's address cannot end the link's target and start another, neither in
    // the listing as drawn nor in one a language catalogue made from the entry's markup.
    void quotesStayInsideTheLink_data()
    {
        // An empty translation means that no translator is installed and the listing is drawn as
        // usual.
        QTest::addColumn<QString>("translation");
        QTest::newRow("drawn") << QString();
        QTest::newRow("translated") << "%1 (<a href='%2'>Seite</a>) <p>Prüfsumme: %3 %4</p> <br/>";
    }
    void quotesStayInsideTheLink()
    {
        QFETCH(QString, translation);
        OneTextTranslator translator(QStringLiteral("%1: <a href='%2'>%2</a> <p>Hash: %3 %4</p> <br/>"), translation);
        if (!translation.isEmpty())
            QVERIFY(QCoreApplication::installTranslator(&translator));
        // The first address contains the single quote that also encloses the target in the markup,
        // the second a double quote. Each goes on with a second target of another scheme.
        QList<BlockedMod> mods{
            blocked(QStringLiteral("jei.jar"), QStringLiteral("https://www.curseforge.com/x'href='smb://host/share"), QString()),
            blocked(QStringLiteral("two.jar"), QStringLiteral("https://example.org/a\"href=\"smb://host/share"), QString())};
        auto dialog = open(mods);
        auto* listing = dialog->findChild<QTextBrowser*>(QStringLiteral("textBrowserModsListing"));
        // One "Seite" per record proves that the translated markup is in use, and none that the
        // listing was drawn.
        QCOMPARE(listing->toPlainText().count(QStringLiteral("Seite")), translation.isEmpty() ? 0 : 2);
        const QStringList links = ShownText::links(listing);
        // One link for each record: the text after the quote has not become a link of its own.
        QCOMPARE(links.size(), 2);
        // The host before the quote is still the host of the whole address, and the scheme is
        // https, so a click leads to the same site.
        QCOMPARE(QUrl(links.at(0)).host(), QStringLiteral("www.curseforge.com"));
        QCOMPARE(QUrl(links.at(1)).host(), QStringLiteral("example.org"));
        for (const QString& link : links)
            QCOMPARE(QUrl(link).scheme(), QStringLiteral("https"));
    }

    void closedDialogStopsWatching()
    {
        QList<BlockedMod> mods{blocked(QStringLiteral("late.jar"), QStringLiteral("https://example.org/late"), QString())};
        auto dialog = open(mods);
        // Lets the scan at opening pass, so that the file written later could be found by watching
        // alone.
        settle(100);
        // Closes the dialog but does not destroy it. The object could still react to the new file,
        // so the result depends on its having stopped watching.
        dialog->reject();
        QVERIFY(write(downloads() + QStringLiteral("/late.jar"), "x"));
        // Longer than the usual wait, to leave a late notice about the folder enough time to
        // arrive.
        settle(600);
        QVERIFY(!mods.first().matched);
    }
};

// Supplies main() with an application object. The moc output is included afterwards because the
// recorder and the test class, both with Q_OBJECT, are defined in this source file.
QTEST_MAIN(BlockedModsDialogTest)
#include "tst_BlockedModsDialog.moc"
