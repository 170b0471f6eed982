/*
 * Checks the dialog that turns a list of mods into text: which template and options each format
 * shows, when an edit switches to Custom, and what Copy and Save hand out. Two mods made in memory
 * are the input, and most expected texts come from ExportToModList with the same mods and options,
 * so these tests cover the dialog's wiring and not the formats themselves. Tests that save queue
 * their file chooser replies in DialogAnswers before they click, and write into a temporary folder
 * that also serves as HOME.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <memory>

#include "DialogAnswers.h"
#include "ScopedEnvironmentVariable.h"
#include "SizeChecks.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "content/ExportToModList.h"
#include "content/Mod.h"
#include "dialogs/ExportToModListDialog.h"

namespace {

// Builds a mod from given details. QFileInfo accepts a path that does not exist, so no jar is
// needed; the path supplies the file name used by {filename}.
Mod::Ptr makeMod(const QString& file, const QString& name, const QString& version, const QString& url, const QStringList& authors)
{
    auto mod = makeShared<Mod>(QFileInfo(QStringLiteral("/instance/mods/") + file));
    ModDetails details;
    details.mod_id = name.toLower();
    details.name = name;
    details.version = version;
    details.homeurl = url;
    details.authors = authors;
    mod->setDetails(details);
    return mod;
}

}  // namespace

class ExportToModListDialogTest : public QObject {
    Q_OBJECT

    QList<Mod::Ptr> m_mods;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Points HOME at m_dir, which is where the save dialog is expected to start.
    std::unique_ptr<ScopedEnvironmentVariable> m_home;

    QList<Mod::Ptr> mods() const { return m_mods; }
    // Raw pointers as the ExportToModList functions take them. They are borrowed from m_mods and
    // stay valid while that list holds the mods.
    QList<const Mod*> constMods() const
    {
        QList<const Mod*> list;
        for (const auto& mod : m_mods)
            list.append(mod.get());
        return list;
    }

    // Ends the run through qFatal() when the name or type does not match, so the result is never
    // null.
    template <class T>
    static T* child(ExportToModListDialog& dialog, const char* name)
    {
        auto* found = dialog.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }
    // The finished text, which is what Copy and Save use, as opposed to editor(), which is the
    // template it may be made from.
    static QString result(ExportToModListDialog& dialog) { return child<QPlainTextEdit>(dialog, "finalText")->toPlainText(); }
    static QString editor(ExportToModListDialog& dialog) { return child<QTextEdit>(dialog, "templateText")->toPlainText(); }
    // Uses the format value as the combo box row, so the rows have to stand in the order of
    // ExportToModList::Formats. Selecting the current row again emits no change signal.
    static void setFormat(ExportToModListDialog& dialog, int format)
    {
        child<QComboBox>(dialog, "formatComboBox")->setCurrentIndex(format);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_home = std::make_unique<ScopedEnvironmentVariable>("HOME", m_dir->path());
        m_mods.clear();
        m_mods.append(makeMod("jei.jar", "JEI", "1.2", "https://example.org/jei", {"mezz"}));
        // One mod has a single author and the other has two, so joining the authors is covered as
        // well.
        m_mods.append(makeMod("sodium.jar", "Sodium", "0.5", "https://example.org/sodium", {"jellysquid", "IMS"}));
    }
    void cleanup()
    {
        m_home.reset();
        m_dir.reset();
    }

    void opensOnTheHtmlList()
    {
        ExportToModListDialog dialog("Pack", mods());
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Export Pack to ModList"));
        // Waits until the window is on screen, so that its layout has been applied before sizes
        // are checked.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY2(SizeChecks::contentFault(&dialog).isEmpty(), qPrintable(SizeChecks::contentFault(&dialog)));
        QCOMPARE(child<QComboBox>(dialog, "formatComboBox")->currentIndex(), 0);
        // Outside Custom the extra fields are chosen with check boxes, and the matching
        // placeholder buttons are hidden. The widget name is passed as the message so a failure in
        // the loop tells which one it was.
        for (const char* name : {"versionCheckBox", "authorsCheckBox", "urlCheckBox", "filenameCheckBox"}) {
            QVERIFY2(!child<QCheckBox>(dialog, name)->isChecked(), name);
            QVERIFY2(child<QCheckBox>(dialog, name)->isVisible(), name);
        }
        for (const char* name : {"versionButton", "authorsButton", "urlButton", "filenameButton"})
            QVERIFY2(!child<QPushButton>(dialog, name)->isVisible(), name);
        QCOMPARE(editor(dialog), ExportToModListDialog::exampleLines.value(ExportToModList::HTML));
        QCOMPARE(result(dialog), ExportToModList::toHTML(constMods(), {}));
        auto* preview = child<QTextBrowser>(dialog, "resultText");
        QVERIFY(preview->isVisible());
        // toPlainText() returns the text after the HTML has been rendered, so this shows that the
        // preview holds the list.
        QVERIFY(preview->toPlainText().contains("Sodium"));
        auto* buttons = child<QDialogButtonBox>(dialog, "buttonBox");
        QCOMPARE(buttons->button(QDialogButtonBox::Save)->text(), QStringLiteral("Save"));
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
        UiShots::save(&dialog, QStringLiteral("ExportToModListDialog"));
    }

    void formatsAndTheirPreview_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("preview");
        // HTML and Markdown can be rendered and have a preview; the other three are shown as text
        // alone.
        QTest::newRow("markdown") << int(ExportToModList::Markdown) << true;
        QTest::newRow("plain") << int(ExportToModList::Plaintext) << false;
        QTest::newRow("json") << int(ExportToModList::JSON) << false;
        QTest::newRow("csv") << int(ExportToModList::CSV) << false;
        QTest::newRow("html again") << int(ExportToModList::HTML) << true;
    }
    void formatsAndTheirPreview()
    {
        QFETCH(int, format);
        QFETCH(bool, preview);
        ExportToModListDialog dialog("Pack", mods());
        dialog.show();
        // Starts from CSV so that choosing HTML, the format the dialog opens with, is a real
        // change. The boxes are ticked here, before the switch, to show that the options carry
        // over to the next format.
        setFormat(dialog, ExportToModList::CSV);
        child<QCheckBox>(dialog, "versionCheckBox")->click();
        child<QCheckBox>(dialog, "urlCheckBox")->click();
        setFormat(dialog, format);
        const ExportToModList::OptionalData extra = ExportToModList::Version | ExportToModList::Url;
        const auto formatValue = ExportToModList::Formats(format);
        QString expected;
        switch (formatValue) {
            case ExportToModList::HTML:
                expected = ExportToModList::toHTML(constMods(), extra);
                break;
            case ExportToModList::Markdown:
                expected = ExportToModList::toMarkdown(constMods(), extra);
                break;
            case ExportToModList::Plaintext:
                expected = ExportToModList::toPlainLines(constMods(), extra);
                break;
            case ExportToModList::JSON:
                expected = ExportToModList::toJSON(constMods(), extra);
                break;
            // Stands for CSV: the data table has no Custom row.
            default:
                expected = ExportToModList::toCSV(constMods(), extra);
                break;
        }
        QCOMPARE(result(dialog), expected);
        QCOMPARE(child<QTextBrowser>(dialog, "resultText")->isVisible(), preview);
        // The template has not been edited, so it follows the format and shows that format's
        // example line.
        QCOMPARE(editor(dialog), ExportToModListDialog::exampleLines.value(formatValue));
        // The address can reach the rendered preview only through the URL option, so this checks
        // that the preview is built with the options too.
        if (formatValue == ExportToModList::Markdown)
            QVERIFY(child<QTextBrowser>(dialog, "resultText")->toHtml().contains("https://example.org/jei"));
    }

    void typingSwitchesToCustom()
    {
        ExportToModListDialog dialog("Pack", mods());
        dialog.show();
        setFormat(dialog, ExportToModList::Markdown);
        auto* editorBox = child<QTextEdit>(dialog, "templateText");
        // Emptying the template already counts as an edit and moves the format from Markdown to
        // Custom, before a key is pressed.
        editorBox->clear();
        QCOMPARE(child<QComboBox>(dialog, "formatComboBox")->currentIndex(), int(ExportToModList::Custom));
        QTest::keyClicks(editorBox, "* {name} v{version}");
        QCOMPARE(editor(dialog), QStringLiteral("* {name} v{version}"));
        // The template is filled in once per mod and the lines are joined without a trailing line
        // break: "* {name} v{version}" gives "* JEI v1.2" and "* Sodium v0.5".
        QCOMPARE(result(dialog), QStringLiteral("* JEI v1.2\n* Sodium v0.5"));
        QVERIFY(!child<QTextBrowser>(dialog, "resultText")->isVisible());
        // In Custom the placeholder buttons take the place of the check boxes. Leaving Custom
        // below swaps them back.
        QVERIFY(child<QPushButton>(dialog, "urlButton")->isVisible());
        QVERIFY(!child<QCheckBox>(dialog, "urlCheckBox")->isVisible());

        // From now on the template stays, whatever the format.
        setFormat(dialog, ExportToModList::JSON);
        QCOMPARE(editor(dialog), QStringLiteral("* {name} v{version}"));
        QCOMPARE(child<QComboBox>(dialog, "formatComboBox")->currentIndex(), int(ExportToModList::JSON));
        QVERIFY(!child<QPushButton>(dialog, "urlButton")->isVisible());
        QVERIFY(child<QCheckBox>(dialog, "urlCheckBox")->isVisible());
        // The kept template has no say in the JSON output. No box was ticked, so the list of
        // extras is empty.
        QCOMPARE(result(dialog), ExportToModList::toJSON(constMods(), {}));
    }

    void placeholderButtonsOnlyInCustom()
    {
        ExportToModListDialog dialog("Pack", mods());
        dialog.show();
        // click() does not need the button to be visible, so this checks that a placeholder is not
        // inserted while the format is HTML.
        child<QPushButton>(dialog, "urlButton")->click();
        QCOMPARE(editor(dialog), ExportToModListDialog::exampleLines.value(ExportToModList::HTML));
        QCOMPARE(child<QComboBox>(dialog, "formatComboBox")->currentIndex(), 0);
        setFormat(dialog, ExportToModList::Custom);
        // Choosing Custom by hand keeps the current template as a starting point instead of
        // emptying it.
        QCOMPARE(editor(dialog), ExportToModListDialog::exampleLines.value(ExportToModList::HTML));
        child<QTextEdit>(dialog, "templateText")->clear();
        child<QPushButton>(dialog, "authorsButton")->click();
        child<QPushButton>(dialog, "filenameButton")->click();
        QCOMPARE(editor(dialog), QStringLiteral("{authors}{filename}"));
        // Nothing is put between placeholders, so the authors run straight into the file name.
        // Several authors are joined with a comma and a space.
        QCOMPARE(result(dialog), QStringLiteral("mezzjei.jar\njellysquid, IMSsodium.jar"));
        dialog.addExtra(ExportToModList::Url);
        // A combination of flags adds nothing; a placeholder is inserted for a single flag, as the
        // {url} from the call before shows.
        dialog.addExtra(ExportToModList::Url | ExportToModList::Version);
        QCOMPARE(editor(dialog), QStringLiteral("{authors}{filename}{url}"));
    }

    void copyTakesTheWholeText()
    {
        ExportToModListDialog dialog("Pack", mods());
        auto* text = child<QPlainTextEdit>(dialog, "finalText");
        QTextCursor cursor = text->textCursor();
        // Sets position and anchor to 3, then moves the position alone to 8, which selects five
        // characters. Copy has to ignore this selection.
        cursor.setPosition(3);
        cursor.setPosition(8, QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
        child<QPushButton>(dialog, "copyButton")->click();
        QCOMPARE(QApplication::clipboard()->text(), result(dialog));
    }

    void saveWritesTheText_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("offered");
        QTest::newRow("html") << int(ExportToModList::HTML) << "My-Pack.html";
        QTest::newRow("markdown") << int(ExportToModList::Markdown) << "My-Pack.md";
        QTest::newRow("plain") << int(ExportToModList::Plaintext) << "My-Pack.txt";
        QTest::newRow("json") << int(ExportToModList::JSON) << "My-Pack.json";
        QTest::newRow("csv") << int(ExportToModList::CSV) << "My-Pack.csv";
        // Custom has no ending of its own and is offered as .txt, like plain text.
        QTest::newRow("custom") << int(ExportToModList::Custom) << "My-Pack.txt";
    }
    void saveWritesTheText()
    {
        QFETCH(int, format);
        QFETCH(QString, offered);
        // The slash cannot be part of a file name, so My/Pack is offered as My-Pack, while the
        // caption keeps the slash.
        ExportToModListDialog dialog("My/Pack", mods());
        setFormat(dialog, format);
        const QString target = m_dir->filePath("list.out");
        // The old content is much longer than the list of two mods. Leftovers from a file that was
        // not cut to size would show up in the comparison at the end.
        TestUtil::writeFile(target, QByteArray(4096, 'x'));
        DialogAnswers answers;
        QString shownFile;
        QString caption;
        // Reads the offered name first and then picks another file, since choosing would overwrite
        // the selection. The target's ending differs from those offered, so the test also shows
        // that the chosen name is used as it is.
        answers.queue([&](QDialog* shown) {
            auto* chooser = qobject_cast<QFileDialog*>(shown);
            caption = chooser->windowTitle();
            shownFile = chooser->selectedFiles().value(0);
            return DialogAnswers::chooseFiles({target})(shown);
        });
        QSignalSpy finished(&dialog, &QDialog::finished);
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Save)->click();
        QCOMPARE(caption, QStringLiteral("Export My/Pack"));
        QCOMPARE(shownFile, QDir(m_dir->path()).filePath(offered));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An existing file is replaced, not appended to.
        QCOMPARE(QString::fromUtf8(file.readAll()), result(dialog));
    }

    void failedSaveSaysSoAndStaysOpen()
    {
        ExportToModListDialog dialog("Pack", mods());
        dialog.show();
        setFormat(dialog, ExportToModList::CSV);
        // A folder where the file should go: nothing can be written there.
        const QString target = m_dir->filePath("taken");
        QVERIFY(QDir().mkpath(target));
        DialogAnswers answers;
        // Picks the folder by its name and answers Accepted itself, so that the dialog goes on to
        // write to a path where opening a file must fail.
        answers.queue([&](QDialog* shown) {
            auto* chooser = qobject_cast<QFileDialog*>(shown);
            chooser->setDirectory(m_dir->path());
            chooser->selectFile(QStringLiteral("taken"));
            return int(QDialog::Accepted);
        });
        QSignalSpy finished(&dialog, &QDialog::finished);
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Save)->click();
        QCOMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen()[1].title, QStringLiteral("Error"));
        // The start of the message is compared alone, because the reason after the line break can
        // differ between systems.
        QVERIFY2(answers.seen()[1].text.startsWith(QStringLiteral("The mod list could not be saved.\n")),
                 qPrintable(answers.seen()[1].text));
        QCOMPARE(finished.size(), 0);
        QVERIFY(dialog.isVisible());
        // The failed save leaves the chosen format in place, and the folder is neither removed nor
        // replaced.
        QCOMPARE(child<QComboBox>(dialog, "formatComboBox")->currentIndex(), int(ExportToModList::CSV));
        QVERIFY(QFileInfo(target).isDir());
    }

    void cancelledSaveKeepsTheDialogOpen()
    {
        ExportToModListDialog dialog("Pack", mods());
        dialog.show();
        setFormat(dialog, ExportToModList::CSV);
        // No reply is queued: the file chooser is still recorded, and it ends without a file.
        DialogAnswers answers;
        QSignalSpy finished(&dialog, &QDialog::finished);
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Save)->click();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(finished.size(), 0);
        QVERIFY(dialog.isVisible());
        QCOMPARE(child<QComboBox>(dialog, "formatComboBox")->currentIndex(), int(ExportToModList::CSV));
        // The dialog's own Cancel, unlike that of the file chooser, does close it.
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

// QTEST_MAIN sets up the QApplication that the widgets and the clipboard need.
QTEST_MAIN(ExportToModListDialogTest)
#include "tst_ExportToModListDialog.moc"
