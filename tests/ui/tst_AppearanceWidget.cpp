/*
 * Checks how the appearance form loads stored settings and how it writes them back. A test stores
 * its values first and then builds the widget or page, because the form reads the settings while
 * it is constructed. Values travel back in two ways: the font size, cat fit and animation choices
 * are written by apply() or applySettings(), while an accent colour, icon theme or cat is stored
 * as soon as it is picked. The tests read the settings object afterwards, so they see what was
 * saved and not just what the boxes show.
 */
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFontComboBox>
#include <QIcon>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "DialogAnswers.h"
#include "ScopedCurrentFolder.h"
#include "ShellTestServices.h"
#include "UiShots.h"
#include "WheelOverBoxes.h"
#include "pages/global/AppearancePage.h"
#include "pages/global/AppearanceWidgetForm.h"
#include "themes/ThemeManager.h"

// The folder, services and theme manager are built anew for every test function and data row, so a
// value stored by one case does not reach the next.
class AppearanceWidgetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScopedCurrentFolder> m_here;
    std::unique_ptr<ShellTestServices> m_services;
    // Must outlive its use through m_services->themes, which is a plain pointer to this object.
    std::unique_ptr<ThemeManager> m_themes;

    QVariant setting(const char* key) const { return m_services->settings()->get(QString::fromLatin1(key)); }
    void set(const char* key, const QVariant& value) { m_services->set(QString::fromLatin1(key), value); }

    // A user icon theme in the data folder's "iconthemes".
    void addIconTheme(const QString& id, const QString& name)
    {
        // The folder name serves as the theme's id and is what the box keeps as item data; the
        // Name entry in index.theme is just the label.
        QDir folder(m_dir->filePath(QStringLiteral("iconthemes/") + id));
        // A QVERIFY that fails in this helper returns from the helper alone: the test is marked as
        // failed but its remaining lines still run.
        QVERIFY(folder.mkpath(QStringLiteral("scalable")));
        QFile index(folder.filePath(QStringLiteral("index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        // The file is flushed and closed when index goes out of scope, so it is complete before a
        // form scans the folder.
        index.write("[Icon Theme]\nName=" + name.toUtf8() + "\nDirectories=scalable\n\n[scalable]\nSize=48\nType=Scalable\n");
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_here = std::make_unique<ScopedCurrentFolder>(m_dir->path());
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_themes = std::make_unique<ThemeManager>();
        m_services->themes = m_themes.get();
        // The icon theme name belongs to the whole process and iconThemes() changes it, so it is
        // set again for every case.
        QIcon::setThemeName(QStringLiteral("flat"));
    }
    void cleanup()
    {
        // Runs against the order of init(), leaving the temporary folder until nothing set up in
        // it remains.
        m_themes.reset();
        m_services.reset();
        m_here.reset();
        m_dir.reset();
    }

    void pageAppliesItsOwnKeys()
    {
        set("ConsoleFontSize", QStringLiteral("abc"));
        set("CatFit", QStringLiteral("Fit"));
        AppearancePage page;
        auto* ui = page.form();
        QCOMPARE(page.id(), QStringLiteral("appearance-settings"));
        // "abc" is not a number, so the box shows 11 instead.
        QCOMPARE(ui->fontSizeBox->value(), 11);
        QCOMPARE(ui->catFitComboBox->currentIndex(), 2);
        QVERIFY(ui->consolePreview->toPlainText().contains(QLatin1String("[INFO] A harmless message...")));
        // The sample error line depends on the day: on 31 October ("10-31") the longer text is
        // expected. Both variants are covered so that the test passes on any date.
        QVERIFY(ui->consolePreview->toPlainText().contains(QDate::currentDate().toString(QStringLiteral("MM-dd")) == "10-31"
                                                               ? QLatin1String("[ERROR] OOoooOOOoooo! A spooky error!")
                                                               : QLatin1String("[ERROR] A spooky error!")));
        ui->fontSizeBox->setValue(14);
        ui->animatedUiCheckBox->setChecked(false);
        // Remembered to show that apply() leaves the icon theme alone, since that is stored when
        // it is picked.
        const QString theme = setting("IconTheme").toString();
        page.resize(700, 600);
        UiShots::save(&page, QStringLiteral("AppearancePage"));
        QVERIFY(page.apply());
        QCOMPARE(setting("ConsoleFontSize").toInt(), 14);
        // Row 2 is stored as "strech", and the comparison is letter for letter, so the spelling is
        // part of the settings format.
        QCOMPARE(setting("CatFit").toString(), QStringLiteral("strech"));
        QCOMPARE(setting("AnimatedUIEnabled").toBool(), false);
        QCOMPARE(setting("IconTheme").toString(), theme);
    }

    void wheelLeavesUnfocusedBoxesAlone()
    {
        AppearancePage page;
        page.show();
        // Wheel events are meant for a window that is really on screen, so the test waits for it
        // to be exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Without a box to try, the next check would pass without testing anything.
        QVERIFY(!wheelableBoxes(&page).isEmpty());
        QCOMPARE(boxesTheWheelChanges(&page), QStringList());
    }

    void catFitRoundTrip_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("written");
        // Matching is case-sensitive: "fit" selects row 0, but "Fit" ends up in row 2 together
        // with "stretch".
        QTest::newRow("fit") << "fit" << 0 << "fit";
        QTest::newRow("fill") << "fill" << 1 << "fill";
        QTest::newRow("Fit") << "Fit" << 2 << "strech";
        QTest::newRow("stretch") << "stretch" << 2 << "strech";
    }
    void catFitRoundTrip()
    {
        QFETCH(QString, stored);
        QFETCH(int, row);
        QFETCH(QString, written);
        set("CatFit", stored);
        AppearanceWidget widget(false);
        QCOMPARE(widget.form()->catFitComboBox->currentIndex(), row);
        // Nothing was changed by hand, yet applying rewrites the word: a stored "Fit" or "stretch"
        // comes back as "strech".
        widget.applySettings();
        QCOMPARE(setting("CatFit").toString(), written);
    }

    void themesOnlyShowsTheThemeChoices()
    {
        set("ConsoleFontSize", 15);
        AppearanceWidget widget(true);
        auto* ui = widget.form();
        // isVisibleTo() tells whether a child would be visible if the widget were shown, so no
        // show() is needed here.
        for (QWidget* shown : std::initializer_list<QWidget*>{ui->iconsComboBox, ui->iconsFolder, ui->accentColorComboBox,
                                                              ui->reloadThemesButton, ui->icons.at(0), ui->icons.at(8)})
            QVERIFY(shown->isVisibleTo(&widget));
        // Icon 8 is expected to be shown and icon 9 hidden, which pins the point where the preview
        // row is cut off.
        for (QWidget* hidden : std::initializer_list<QWidget*>{ui->settingsBox, ui->consolePreview, ui->animatedUiCheckBox,
                                                               ui->compactToolbarCheckBox, ui->widgetStyleComboBox, ui->catPackComboBox,
                                                               ui->importPackButton, ui->icons.at(9), ui->catPreview})
            QVERIFY(!hidden->isVisibleTo(&widget));
        // 15 is stored but the box holds 11: in this mode the console settings are not loaded into
        // the form.
        QCOMPARE(ui->fontSizeBox->value(), 11);
        widget.resize(500, 300);
        UiShots::save(&widget, QStringLiteral("AppearanceWidgetThemesOnly"));
    }

    void accentList_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("count");
        // Eight presets and the closing "Custom…" entry make 9. A stored value that matches no
        // preset adds a "Custom" entry at index 8, which moves "Custom…" to 9 and makes 10. Upper
        // case still matches, so "#7C3AED" finds preset 0.
        QTest::newRow("first preset in upper case") << "#7C3AED" << 0 << 9;
        QTest::newRow("a preset") << "#14b8a6" << 2 << 9;
        QTest::newRow("no preset") << "#123456" << 8 << 10;
        QTest::newRow("unreadable") << "blurple" << 8 << 10;
    }
    void accentList()
    {
        QFETCH(QString, stored);
        QFETCH(int, current);
        QFETCH(int, count);
        set("AccentColor", stored);
        AppearanceWidget widget(true);
        QComboBox* box = widget.form()->accentColorComboBox;
        QCOMPARE(box->count(), count);
        QCOMPARE(box->currentIndex(), current);
        QCOMPARE(box->itemText(count - 1), QStringLiteral("Custom…"));
        if (count == 10) {
            QCOMPARE(box->itemText(8), QStringLiteral("Custom"));
            // The entry keeps the stored text as it is, even "blurple", which is not a colour.
            QCOMPARE(box->itemData(8).toString(), stored);
        }
        // Building the list must not write the setting, not even to change its case.
        QCOMPARE(setting("AccentColor").toString(), stored);
    }

    void pickingAnAccentStoresIt()
    {
        AppearanceWidget widget(true);
        QComboBox* box = widget.form()->accentColorComboBox;
        box->setCurrentIndex(1);
        QCOMPARE(setting("AccentColor").toString(), QStringLiteral("#3b82f6"));

        // "Custom…" cancelled: nothing changes and the stored entry is current again.
        {
            // No answer is queued, which stands for the user dismissing the picker.
            DialogAnswers answers;
            // The last entry does not name a colour; making it current opens the picker.
            box->setCurrentIndex(box->count() - 1);
            QCOMPARE(answers.seen().size(), 1);
            QCOMPARE(answers.seen().at(0).title, QStringLiteral("Pick accent color"));
        }
        QCOMPARE(setting("AccentColor").toString(), QStringLiteral("#3b82f6"));
        QCOMPARE(box->currentIndex(), 1);

        // "Custom…" with a colour: stored in lower case and shown as "Custom".
        {
            DialogAnswers answers;
            answers.queue([](QDialog* dialog) {
                auto* colors = qobject_cast<QColorDialog*>(dialog);
                // These three channels give "#abcdef", the value expected below.
                colors->setCurrentColor(QColor(0xAB, 0xCD, 0xEF));
                // On accept() the picker takes its current colour as the selected one.
                colors->accept();
                return int(QDialog::Accepted);
            });
            box->setCurrentIndex(box->count() - 1);
        }
        QCOMPARE(setting("AccentColor").toString(), QStringLiteral("#abcdef"));
        QCOMPARE(box->itemText(box->currentIndex()), QStringLiteral("Custom"));
    }

    void iconThemes()
    {
        addIconTheme(QStringLiteral("aaa-mine"), QStringLiteral("Mine"));
        addIconTheme(QStringLiteral("bbb-other"), QStringLiteral("Other"));
        set("IconTheme", QStringLiteral("no-such-theme"));
        AppearanceWidget widget(true);
        QComboBox* box = widget.form()->iconsComboBox;
        // An unknown theme shows row 0, but the stored name is kept until the user picks
        // something.
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(setting("IconTheme").toString(), QStringLiteral("no-such-theme"));
        const int mine = box->findData(QStringLiteral("aaa-mine"));
        QVERIFY(mine >= 0);
        // Choosing the entry already current changes nothing.
        box->setCurrentIndex(0);
        QCOMPARE(setting("IconTheme").toString(), QStringLiteral("no-such-theme"));
        // Selecting the row that is already current emits no change, so if "aaa-mine" happens to
        // be at row 0 the second theme is used instead.
        const int other = box->currentIndex() == mine ? box->findData(QStringLiteral("bbb-other")) : mine;
        QVERIFY(other >= 0);
        const QString chosen = box->itemData(other).toString();
        box->setCurrentIndex(other);
        QCOMPARE(setting("IconTheme").toString(), chosen);
        // The choice takes effect for the whole process at once, without an apply step.
        QCOMPARE(QIcon::themeName(), chosen);

        // A theme added while the form is open is listed after "Reload All".
        addIconTheme(QStringLiteral("zzz-later"), QStringLiteral("Later"));
        // The list was filled when the form was built and does not follow the folder.
        QCOMPARE(box->findData(QStringLiteral("zzz-later")), -1);
        widget.form()->reloadThemesButton->click();
        QVERIFY(box->findData(QStringLiteral("zzz-later")) >= 0);
        // Rows may shift when the list is rebuilt, so the selection is compared by id and not by
        // index.
        QCOMPARE(box->itemData(box->currentIndex()).toString(), chosen);
        QCOMPARE(setting("IconTheme").toString(), chosen);
    }

    void choosingACatTellsTheShell()
    {
        AppearanceWidget widget(false);
        QComboBox* box = widget.form()->catPackComboBox;
        // With a single entry there would be no other row to switch to.
        QVERIFY(box->count() > 1);
        QSignalSpy changed(m_services->shellEvents(), &Tarvel::ShellEvents::currentCatChanged);
        // Picks whichever of rows 0 and 1 is not current, because setting the same index again
        // would emit nothing.
        const int row = box->currentIndex() == 0 ? 1 : 0;
        box->setCurrentIndex(row);
        QCOMPARE(changed.count(), 1);
        // The signal carries the row number, while the setting below stores the row's item data.
        QCOMPARE(changed.at(0).at(0).toInt(), row);
        QCOMPARE(setting("BackgroundCat").toString(), box->itemData(row).toString());
    }
};

QTEST_MAIN(AppearanceWidgetTest)
#include "tst_AppearanceWidget.moc"
