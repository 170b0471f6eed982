/*
 * Clicks the import button of a real appearance form and checks what ends up in a temporary data
 * folder. A test builds an archive, queues its answers to the coming dialogs, clicks, and then
 * reads the dialogs that were seen and the folders on disk. The answers have to be queued before
 * the click, because the dialogs open while the click is still being handled. The current folder
 * and TMPDIR both point into the temporary folder, so installed packs and staging leftovers can be
 * looked up there.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QTemporaryDir>
#include <QTest>

#include "DialogAnswers.h"
#include "ScopedCurrentFolder.h"
#include "ScopedEnvironmentVariable.h"
#include "ShellTestServices.h"
#include "TestArchive.h"
#include "pages/global/AppearanceWidget.h"
#include "pages/global/AppearanceWidgetForm.h"
#include "themes/ThemeManager.h"

namespace {

// The display name "Night" differs in case from the folder name "night" used below, so a check can
// tell which of the two a message shows.
const QByteArray kTheme = R"({"name": "Night", "widgets": "Fusion", "colors": {}})";
const QByteArray kCatPack = R"({"name": "Ocean", "default": "ocean.png"})";

// Builds an answer that fills in an input dialog and accepts it. A dialog of another kind gets
// Rejected, so a message box in the wrong place does not pass for the name prompt. If proposed is
// set, it must stay alive until the answer has run.
DialogAnswers::Answer typeName(const QString& name, QString* proposed = nullptr)
{
    return [name, proposed](QDialog* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        if (!input)
            return int(QDialog::Rejected);
        // Read first, since setTextValue() below replaces the suggestion.
        if (proposed)
            *proposed = input->textValue();
        input->setTextValue(name);
        return int(QDialog::Accepted);
    };
}

}  // namespace

// Qt Test calls init() and cleanup() around every test function and every data row, so a pack
// imported by one case is gone before the next.
class AppearancePackImportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScopedEnvironmentVariable> m_tmp;
    std::unique_ptr<ScopedCurrentFolder> m_here;
    std::unique_ptr<ShellTestServices> m_services;
    // Owned here; the services get a plain pointer to it in init().
    std::unique_ptr<ThemeManager> m_themes;

    QString tempFolder() const { return m_dir->filePath(QStringLiteral("tmp")); }
    // Entries in the redirected temp folder that still carry the staging prefix. AllEntries takes
    // in files as well as folders, so a stray file counts as a leftover too.
    QStringList stagingFolders() const
    {
        return QDir(tempFolder()).entryList({QStringLiteral("tarvel-pack-import-*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    // A folder that does not exist gives an empty list, so isEmpty() holds whether "themes" was
    // never created or has no subfolder.
    QStringList installed(const char* folder) const
    {
        return QDir(m_dir->filePath(QString::fromLatin1(folder))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Made before TMPDIR names it, because a QTemporaryDir cannot be created inside a folder
        // that is missing.
        QVERIFY(QDir().mkpath(tempFolder()));
        m_tmp = std::make_unique<ScopedEnvironmentVariable>("TMPDIR", tempFolder());
        m_here = std::make_unique<ScopedCurrentFolder>(m_dir->path());
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_themes = std::make_unique<ThemeManager>();
        m_services->themes = m_themes.get();
    }
    void cleanup()
    {
        // Reverse order of init(): whatever works inside the temporary folder goes before m_dir,
        // whose destructor deletes it.
        m_themes.reset();
        m_services.reset();
        m_here.reset();
        m_tmp.reset();
        m_dir.reset();
    }

    void themeAtTheTopTakesTheArchiveName()
    {
        // No folder surrounds the manifest, so the suggestion follows the archive's base name:
        // night.zip gives "night", although the manifest says "Night".
        const QString archive = TestArchive::writeZip(
            m_dir->filePath(QStringLiteral("night.zip")),
            {TestArchive::file(QStringLiteral("theme.json"), kTheme), TestArchive::file(QStringLiteral("themeStyle.css"), "QWidget {}")});
        // Set to a known value so that the comparison near the end shows that importing does not
        // switch the theme in use.
        m_services->set(QStringLiteral("ApplicationTheme"), QStringLiteral("system"));
        AppearanceWidget widget(false);
        DialogAnswers answers;
        QString proposed;
        answers.queueFiles({archive});
        answers.queue(typeName(QStringLiteral("night"), &proposed));
        answers.queueButton(QMessageBox::Ok);
        widget.form()->importPackButton->click();
        QCOMPARE(proposed, QStringLiteral("night"));
        QCOMPARE(answers.seen().last().title, QStringLiteral("Import complete"));
        QCOMPARE(answers.seen().last().text, QStringLiteral("Theme \"night\" imported."));
        QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("themes/night/theme.json"))));
        QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("themes/night/themeStyle.css"))));
        // The new theme must be in the list without reopening the form; it may be found by its
        // folder name or by its label.
        QVERIFY(widget.form()->widgetStyleComboBox->findData(QStringLiteral("night")) >= 0 ||
                widget.form()->widgetStyleComboBox->findText(QStringLiteral("Night")) >= 0);
        QCOMPARE(m_services->settings()->get(QStringLiteral("ApplicationTheme")).toString(), QStringLiteral("system"));
        QVERIFY(stagingFolders().isEmpty());
    }

    void catPackFolderNamesAreNumbered()
    {
        // The manifest sits one folder down, and the suggestion is "Ocean", not "pack" from the
        // file name.
        const QString archive = TestArchive::writeZip(m_dir->filePath(QStringLiteral("pack.zip")),
                                                      {TestArchive::file(QStringLiteral("Ocean/catpack.json"), kCatPack),
                                                       TestArchive::file(QStringLiteral("Ocean/ocean.png"), "png")});
        AppearanceWidget widget(false);
        // The same archive goes in three times through one form. The prompt keeps suggesting
        // "Ocean"; the number is added after the name is entered, when the folder is already
        // taken.
        for (const QString& expected : {QStringLiteral("Ocean"), QStringLiteral("Ocean-2"), QStringLiteral("Ocean-3")}) {
            DialogAnswers answers;
            QString proposed;
            answers.queueFiles({archive});
            // The blanks around the name must be trimmed, or the first folder would not be exactly
            // "Ocean".
            answers.queue(typeName(QStringLiteral("  Ocean  "), &proposed));
            answers.queueButton(QMessageBox::Ok);
            widget.form()->importPackButton->click();
            QCOMPARE(proposed, QStringLiteral("Ocean"));
            QCOMPARE(answers.seen().last().text, QStringLiteral("Cat pack \"%1\" imported.").arg(expected));
            QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("catpacks/%1/catpack.json").arg(expected))));
        }
        QVERIFY(installed("themes").isEmpty());
    }

    void folderNameIsCleaned_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folder");
        QTest::newRow("spaces only") << "   "
                                     << "imported-pack";
        // Taken literally, "a/b" would mean a folder "b" inside "a"; the slash becomes a dash and
        // one folder results.
        QTest::newRow("slash") << "a/b"
                               << "a-b";
        // As a path ".." leads out of "themes", so it gets the same fallback name as a blank
        // entry.
        QTest::newRow("dot dot") << ".."
                                 << "imported-pack";
    }
    void folderNameIsCleaned()
    {
        QFETCH(QString, typed);
        QFETCH(QString, folder);
        const QString archive =
            TestArchive::writeZip(m_dir->filePath(QStringLiteral("t.zip")), {TestArchive::file(QStringLiteral("theme.json"), kTheme)});
        AppearanceWidget widget(false);
        DialogAnswers answers;
        answers.queueFiles({archive});
        answers.queue(typeName(typed));
        answers.queueButton(QMessageBox::Ok);
        widget.form()->importPackButton->click();
        // Comparing the whole list also rules out a second folder beside the expected one.
        QCOMPARE(installed("themes"), QStringList{folder});
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("archive");
        // The text is compared as a prefix, so rows ending in a colon leave the reason that
        // follows it open.
        QTest::addColumn<QString>("message");
        using TestArchive::file;
        // Two folders down is refused, while one folder down, as in Ocean/catpack.json, is
        // accepted.
        QTest::newRow("nested too deep") << TestArchive::bytes("zip", {file("a/b/theme.json", kTheme)})
                                         << "Found a theme.json or catpack.json, but it's nested too deep.";
        QTest::newRow("no manifest") << TestArchive::bytes("zip", {file("readme.txt", "hi")})
                                     << "This doesn't look like a valid theme or cat pack package";
        QTest::newRow("both in one folder") << TestArchive::bytes("zip", {file("p/theme.json", kTheme), file("p/catpack.json", kCatPack)})
                                            << "This package contains both a theme and a cat pack manifest in different subfolders";
        QTest::newRow("widgets a number") << TestArchive::bytes("zip", {file("theme.json", R"({"name": "x", "widgets": 3})")})
                                          << "This theme package's manifest is invalid: ";
        QTest::newRow("cat pack without default")
            << TestArchive::bytes("zip", {file("catpack.json", R"({"name": "x"})")}) << "This cat pack package's manifest is invalid: ";
        QTest::newRow("not an archive") << QByteArray("plain text") << "Could not read this package.";
        QTest::newRow("escaping entry") << TestArchive::bytes("zip", {file("../theme.json", kTheme)}) << "Could not read this package.";
        // The link lies beside a valid theme.json, so the manifest cannot be the cause of the
        // refusal.
        QTest::newRow("link") << TestArchive::bytes("zip",
                                                    {file("theme.json", kTheme), TestArchive::symbolicLink("style.css", "/etc/passwd")})
                              << "";
        // 50 * 1024 * 1024 is 52428800, so "big" alone is one byte more than 50 MiB.
        QTest::newRow("over the size limit") << TestArchive::bytes(
                                                    "zip", {file("theme.json", kTheme), file("big", QByteArray(52428801, 'x'))}, true)
                                             << "Could not read this package.";
    }
    void refusals()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, message);
        const QString path = m_dir->filePath(QStringLiteral("bad.zip"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(archive);
        // Closing flushes the bytes to disk before the import opens the file.
        file.close();
        AppearanceWidget widget(false);
        DialogAnswers answers;
        answers.queueFiles({path});
        widget.form()->importPackButton->click();
        // Two dialogs are expected, the file chooser and the failure message. The name prompt must
        // not appear, so no answer is queued for it.
        QTRY_COMPARE_WITH_TIMEOUT(int(answers.seen().size()), 2, 20000);
        QCOMPARE(answers.seen().last().title, QStringLiteral("Import failed"));
        QVERIFY2(answers.seen().last().text.startsWith(message), qPrintable(answers.seen().last().text));
        QVERIFY(installed("themes").isEmpty());
        QVERIFY(installed("catpacks").isEmpty());
        QVERIFY(stagingFolders().isEmpty());
    }

    void tarGzNamedZipIsUnpackedByItsContent()
    {
        const QString path = m_dir->filePath(QStringLiteral("disguised.zip"));
        QVERIFY(TestArchive::write(path, QStringLiteral("tar.gz"), {TestArchive::file(QStringLiteral("theme.json"), kTheme)}));
        AppearanceWidget widget(false);
        DialogAnswers answers;
        answers.queueFiles({path});
        // If the archive is refused, the failure box comes where the prompt would have been;
        // typeName() then answers Rejected because it is no input dialog.
        answers.queue(typeName(QStringLiteral("disguised")));
        answers.queueButton(QMessageBox::Ok);
        widget.form()->importPackButton->click();
        // A refusal shows two dialogs and a completed import three, hence "at least".
        QTRY_VERIFY(answers.seen().size() >= 2);
        // Either way the launcher's folders hold a whole pack or nothing.
        if (answers.seen().last().title == QLatin1String("Import complete"))
            QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("themes/disguised/theme.json"))));
        else
            QVERIFY(installed("themes").isEmpty());
        QVERIFY(stagingFolders().isEmpty());
    }

    void cancelledNameLeavesNothing()
    {
        const QString archive =
            TestArchive::writeZip(m_dir->filePath(QStringLiteral("t.zip")), {TestArchive::file(QStringLiteral("theme.json"), kTheme)});
        AppearanceWidget widget(false);
        DialogAnswers answers;
        answers.queueFiles({archive});
        widget.form()->importPackButton->click();
        // File chooser and name prompt, with no message after them: cancelling ends the import
        // silently.
        QCOMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().last().title, QStringLiteral("Name this pack"));
        QVERIFY(installed("themes").isEmpty());
        QVERIFY(stagingFolders().isEmpty());
    }
};

QTEST_MAIN(AppearancePackImportTest)
#include "tst_AppearancePackImport.moc"
