/*
 * Applies themes to the running application and checks what comes out: palettes, style sheets, log
 * colours, loaded theme folders, and the contrast of widgets as they are drawn. A typical drawing
 * test takes a theme name from its data rows, puts that theme in force through a scope object,
 * shows a small window and takes two pictures that differ in one thing, such as a text, a box or
 * the focus. The contrast between the pictures is then held to a limit, mostly 4.5:1 for text and
 * 3:1 for shapes. Style, palette and style sheet belong to the whole application and outlast a
 * test, so a test that depends on them applies its own theme first.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "MessageCapture.h"
#include "ScopedCurrentFolder.h"
#include "TestLogging.h"
#include "ThemeContrast.h"
#include "ThemeTestServices.h"
#include "UiShots.h"
#include "atlauncher/AtlOptionalModListModel.h"
#include "content/DataPackUtils.h"
#include "dialogs/CustomMessageBox.h"
#include "pages/PageSelectorDelegate.h"
#include "themes/BrightTheme.h"
#include "themes/CustomTheme.h"
#include "themes/DarkTheme.h"
#include "themes/HintOverrideProxyStyle.h"
#include "themes/Rainbow.h"
#include "themes/SystemTheme.h"
#include "themes/TarvelTheme.h"
#include "widgets/InfoFrame.h"
#include "widgets/ProjectItemDelegate.h"
#include "widgets/SingleLineDelegate.h"
#include "widgets/TarvelHoverAnimator.h"
#include "widgets/TarvelUI.h"

// The default theme's check marks and spin box arrows.
static void initTarvelBundle()
{
    // The macro declares an external function by name, so it has to be expanded outside of a
    // namespace. That is why the function around it stands before the unnamed namespace below.
    Q_INIT_RESOURCE(tarvel);
}

namespace {

// Relative paths land in the current folder, and missing parent folders are made first. A failed
// QVERIFY leaves this helper but not the test that called it; the test is marked as failed and
// runs on.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Reads the Disabled group explicitly, since QPalette::color() with a role alone answers for the
// palette's current group.
QColor disabled(const QPalette& palette, QPalette::ColorRole role)
{
    return palette.color(QPalette::Disabled, role);
}

// The contrasts found too low, with what they were measured on.
class Faults {
public:
    // Notes a fault and carries on, so one run of a test lists the failing controls together
    // instead of stopping at the first. A value equal to the limit passes. The comparison uses the
    // unrounded number: 2.996 against 3.0 is a fault, though it is printed as "3.00:1".
    void expect(const QString& what, double contrast, double needed)
    {
        if (contrast < needed)
            m_found << QStringLiteral("%1 at %2:1").arg(what).arg(contrast, 0, 'f', 2);
    }
    bool none() const { return m_found.isEmpty(); }
    // The pointer leads into m_text and holds until the next call or the end of this object.
    // Keeping the bytes in a member is what lets the result be handed to QVERIFY2, which takes a
    // plain C string.
    const char* text()
    {
        m_text = m_found.join(QStringLiteral("; ")).toUtf8();
        return m_text.constData();
    }

private:
    // One entry for a measurement below its limit, in the order measured; empty means the test
    // passes.
    QStringList m_found;
    // Backs the pointer given out by text(). A temporary byte array there would be gone before the
    // message is printed.
    QByteArray m_text;
};

// Shared by the data functions that need one row for each built-in theme. The column name has to
// stay the same as the variable in the tests' QFETCH, which looks the value up by that name.
void everyThemeRows()
{
    QTest::addColumn<QString>("theme");
    for (const QString& theme : ThemeContrast::everyBuiltInTheme())
        QTest::newRow(qPrintable(theme)) << theme;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. A slot named like a test with
// "_data" added fills the rows first, and the test then runs once for each row.
class ThemesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test. Without the resources registered here the
    // ":/tarvel/" images named by the default theme's sheet would not be found.
    void initTestCase()
    {
        // The messages checked here are debug lines, which the test environment hides.
        TestLogging::enableDebugOutput();
        initTarvelBundle();
    }

    // Applying a second theme that uses the same widget style must not replace the style object.
    // The pointer is compared, not just the name, while the palette and the sheet are expected to
    // change to the bright theme's.
    void reapplyingOnFusionKeepsTheStyle()
    {
        ThemeTestServices services;
        DarkTheme dark;
        dark.apply(false);
        QStyle* style = ITheme::installedStyle();
        QCOMPARE(style->objectName(), QStringLiteral("tarvel-hint-proxy:Fusion"));
        QVERIFY(qobject_cast<HintOverrideProxyStyle*>(style));
        dark.apply(false);
        QCOMPARE(ITheme::installedStyle(), style);

        BrightTheme bright;
        bright.apply(false);
        QCOMPARE(ITheme::installedStyle(), style);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(qApp->styleSheet(), ITheme::squareCornerStyleSheet());
    }

    // The two slider hints are sets of Qt::MouseButton flags. 5 is the left button (1) with the
    // middle one (4), so both jump to the clicked place; 2 is the right button, which moves by a
    // page. The 0 means a single click does not activate an item.
    void proxyHints()
    {
        HintOverrideProxyStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        QCOMPARE(style.styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick), 0);
        QCOMPARE(style.styleHint(QStyle::SH_Slider_AbsoluteSetButtons), 5);
        QCOMPARE(style.styleHint(QStyle::SH_Slider_PageSetButtons), 2);
    }

    void accentFollowsTheSetting_data()
    {
        // The last row expects the same colour as the first: a setting that QColor cannot read
        // falls back to the default accent. The keyword row shows that a colour name is accepted
        // and reaches the sheet as its hex form, #008080.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QColor>("accent");
        QTest::newRow("default") << QStringLiteral("#7c3aed") << QColor(124, 58, 237);
        QTest::newRow("red") << QStringLiteral("#ff0000") << QColor(255, 0, 0);
        QTest::newRow("keyword") << QStringLiteral("teal") << QColor(0, 128, 128);
        QTest::newRow("not a colour") << QStringLiteral("accent!") << QColor(124, 58, 237);
    }
    // Follows one setting into both results of the theme, the palette and the sheet. The setting
    // is stored before the theme is built, and the links are expected as fixed lightenings of the
    // accent, 135 and 115 percent.
    void accentFollowsTheSetting()
    {
        QFETCH(QString, setting);
        QFETCH(QColor, accent);
        ThemeTestServices services;
        services.set(QStringLiteral("AccentColor"), setting);
        TarvelTheme theme;
        const QPalette palette = theme.colorScheme();
        QCOMPARE(palette.color(QPalette::Highlight), accent);
        QCOMPARE(palette.color(QPalette::Link), accent.lighter(135));
        QCOMPARE(palette.color(QPalette::LinkVisited), accent.lighter(115));
        const QString sheet = theme.appStyleSheet();
        // The selection fill is the accent at an alpha of 56 out of 255. For the red row the text
        // looked for is "rgba(255, 0, 0, 56)".
        const QString translucent = QStringLiteral("rgba(%1, %2, %3, 56)").arg(accent.red()).arg(accent.green()).arg(accent.blue());
        QVERIFY(sheet.contains(
            QStringLiteral("QListView::item:selected, QTreeView::item:selected, QTableView::item:selected { background: ") + translucent));
        // QString::arg replaces each occurrence of the marker, so the one argument fills both the
        // background and the border colour.
        QVERIFY(sheet.contains(QStringLiteral("QPushButton:default { background: %1; border: 1px solid %1;").arg(accent.name())));
        QVERIFY(sheet.contains(QStringLiteral("QPushButton:default:hover { background: %1;").arg(accent.lighter(135).name())));
        // A marker still in the finished sheet would mean that a colour was not filled in, and Qt
        // could not read the declaration around it.
        QVERIFY(!sheet.contains(QStringLiteral("%1")));
        QVERIFY(!sheet.contains(QStringLiteral("%3")));
    }

    // Whatever the accent, a text the sheet sets on it reads at 4.5:1 or more: the preset accents
    // of the Appearance page, and a custom one where white and black come close.
    void textOnTheAccentReads_data()
    {
        QTest::addColumn<QString>("accent");
        for (const char* preset : {"#7c3aed", "#3b82f6", "#14b8a6", "#22c55e", "#f59e0b", "#f43f5e", "#ec4899", "#64748b"})
            QTest::newRow(preset) << QString::fromLatin1(preset);
        // By the WCAG formula white on #808080 comes to about 3.95:1 and black to about 5.32:1, so
        // of the two just black passes 4.5. A theme that picked white for mid tones out of habit
        // fails on this row.
        QTest::newRow("custom grey") << QStringLiteral("#808080");
    }
    // Checks the accent in three ways: the palette's highlight pair, the rules of the sheet read
    // as text, and one button as it is drawn. The sheet part finds a wrong rule even for widgets
    // no test shows; the drawn part finds a rule that does not take effect.
    void textOnTheAccentReads()
    {
        QFETCH(QString, accent);
        ThemeTestServices services;
        services.set(QStringLiteral("AccentColor"), accent);
        TarvelTheme theme;
        const QPalette palette = theme.colorScheme();
        QVERIFY(ThemeContrast::ratio(palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight)) >= 4.5);

        // Every rule that fills with the accent and names a text colour, selections included.
        const QString sheet = theme.appStyleSheet();
        // Splits the sheet into rules: the first capture is the selector, the second the body
        // between the braces. It relies on braces not being nested, as in Qt style sheets.
        static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^}]*)\\}"));
        // Splits a body into property and value, with the blanks around them dropped. From "
        // background: #7c3aed; color: #ffffff; " it yields background with #7c3aed and color with
        // #ffffff. The last declaration may lack its semicolon.
        static const QRegularExpression declaration(QStringLiteral("\\s*([a-z-]+)\\s*:\\s*([^;]+?)\\s*(;|$)"));
        int checked = 0;
        int hovered = 0;
        // Colours are compared as text below, so this has to be spelled the way the sheet spells
        // it: lower case, with six digits.
        const QString hover = QColor::fromString(accent).lighter(135).name(QColor::HexRgb).toLower();
        for (const QRegularExpressionMatch& match : rule.globalMatch(sheet)) {
            // A property named twice in one rule keeps its later value, which is also the one that
            // wins in a style sheet.
            QMap<QString, QString> values;
            for (const QRegularExpressionMatch& value : declaration.globalMatch(match.captured(2)))
                values.insert(value.captured(1), value.captured(2));
            const QString selector = match.captured(1).trimmed();
            // A rule can fill with the accent in two places, its own background or the selection
            // inside it, and each fill is judged with the text colour that belongs to it. A rule
            // that does both counts twice in checked.
            for (const auto& [fill, text] :
                 {std::pair{"background", "color"}, std::pair{"selection-background-color", "selection-color"}}) {
                // Rules that fill with the accent and name no text colour are passed over here,
                // for example a fill that carries no text. The fill has to equal the accent
                // exactly, so translucent rgba() fills are not counted either.
                if (values.value(QLatin1String(fill)) != accent || !values.contains(QLatin1String(text)))
                    continue;
                ++checked;
                const double contrast =
                    ThemeContrast::ratio(QColor::fromString(values.value(QLatin1String(text))), QColor::fromString(accent));
                QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1 at %2:1").arg(selector).arg(contrast, 0, 'f', 1)));
            }
            // A hovered button keeps its text readable on the lighter fill.
            if (values.value(QStringLiteral("background")) == hover && !selector.contains(QLatin1String("QSlider"))) {
                ++hovered;
                QVERIFY2(values.contains(QStringLiteral("color")), qPrintable(selector + QStringLiteral(" names no text colour")));
                const double contrast =
                    ThemeContrast::ratio(QColor::fromString(values.value(QStringLiteral("color"))), QColor::fromString(hover));
                QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1 at %2:1").arg(selector).arg(contrast, 0, 'f', 1)));
            }
        }
        // The counts keep the loop honest: if the expressions stopped matching, or the sheet
        // spelled its colours another way, there would be nothing to fail on. Whoever adds or
        // removes a rule with an accent or hover fill has to change these numbers too.
        QCOMPARE(checked, 12);
        QCOMPARE(hovered, 6);

        // A dialog's default button as it is drawn.
        ThemeContrast::ThemeScope scope(QStringLiteral("tarvel"));
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* button = new QPushButton(QStringLiteral("Launch"));
        button->setDefault(true);
        layout->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The size is frozen before the text is taken away. Otherwise the button could shrink with
        // its text, and the two pictures could no longer be compared pixel by pixel.
        button->setFixedSize(button->size());
        const QImage drawn = ThemeContrast::shown(button);
        // With the text gone the button's bare face is left, so the pixels that differ between the
        // pictures are those of the text.
        button->setText(QString());
        const double contrast = ThemeContrast::strongest(drawn, ThemeContrast::shown(button));
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("default button at %1:1").arg(contrast, 0, 'f', 1)));
    }

    // The buttons filled with the accent as they are drawn hovered, held down from the keyboard
    // and held down under the pointer, the hover glow included; and a progress bar's percentage
    // over its chunk and over its groove.
    void accentStatesRead_data() { textOnTheAccentReads_data(); }
    // Takes seven buttons through three states each and measures the text in each state, then does
    // the same for a progress bar at two values. The buttons are put in one window so that the
    // pointer can really enter and leave them.
    void accentStatesRead()
    {
        QFETCH(QString, accent);
        ThemeTestServices services;
        services.set(QStringLiteral("AccentColor"), accent);
        ThemeContrast::ThemeScope scope(QStringLiteral("tarvel"));
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QList<QAbstractButton*> buttons;
        // Style sheet rules can pick a widget by its object name, so the names decide how these
        // buttons are drawn. "defaultButton" serves just this test, which makes the button of that
        // name the default one below.
        for (const char* name : {"heroLaunchButton", "recommendedButton", "accentButton", "defaultButton"}) {
            auto* button = new QPushButton(QStringLiteral("Launch"));
            button->setObjectName(QLatin1String(name));
            button->setDefault(button->objectName() == QLatin1String("defaultButton"));
            buttons << button;
        }
        for (const char* name : {"heroSwitchButton", "accountsPill", "topbarUpdateBadge"}) {
            auto* button = new QToolButton;
            button->setText(QStringLiteral("Alex"));
            button->setObjectName(QLatin1String(name));
            buttons << button;
        }
        for (QAbstractButton* button : buttons) {
            layout->addWidget(button);
            Tarvel::UI::attachHoverAnimation(button);
        }
        auto* progress = new QProgressBar;
        progress->setRange(0, 100);
        layout->addWidget(progress);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Gives the contrast of a button's text in the state the button is in at the moment. The
        // text is put back at the end because the same button is measured again in its next state.
        const auto measure = [](QAbstractButton* button) {
            button->setFixedSize(button->size());
            const QString text = button->text();
            const QImage drawn = ThemeContrast::shown(button);
            button->setText(QString());
            const double contrast = ThemeContrast::strongest(drawn, ThemeContrast::shown(button));
            button->setText(text);
            return contrast;
        };
        for (QAbstractButton* button : buttons) {
            const QString name = button->objectName();
            auto* animator = button->findChild<TarvelHoverAnimator*>();
            QVERIFY(animator);
            // The checks inside return from this lambda and not from the test. That is why each
            // call is followed by a look at currentTestFailed().
            const auto check = [&](const char* state, double glow) {
                // The glow is animated, so its final strength is waited for. A picture taken at
                // once could show the button halfway between two states.
                QTRY_COMPARE(animator->opacity(), glow);
                const double contrast = measure(button);
                QVERIFY2(contrast >= 4.5,
                         qPrintable(QStringLiteral("%1 %2 at %3:1").arg(name, QLatin1String(state)).arg(contrast, 0, 'f', 1)));
            };
            const QPoint inside(button->width() / 2, button->height() / 2);
            // The order matters: hovered, then pressed while still hovered, then released and
            // left, and last held down without the pointer. Each step starts from the state the
            // one before it leaves behind.
            QTest::mouseMove(button, inside);
            QVERIFY(button->underMouse());
            check("hovered", TarvelHoverAnimator::HoverOpacity);
            if (QTest::currentTestFailed())
                return;
            QTest::mousePress(button, Qt::LeftButton, {}, inside);
            QVERIFY(button->isDown());
            check("hovered and pressed", TarvelHoverAnimator::PressedOpacity);
            if (QTest::currentTestFailed())
                return;
            QTest::mouseRelease(button, Qt::LeftButton, {}, inside);
            // The point lies in the margin of the layout, outside of the buttons, so the hover
            // really ends. The state without the pointer has to be free of the glow.
            QTest::mouseMove(&window, QPoint(1, 1));
            QVERIFY(!button->underMouse());
            // Stands in for a key held down: the button is drawn pressed although the pointer is
            // elsewhere, so a glow of 0 is expected. setDown() changes the look without emitting
            // pressed() or clicked().
            button->setDown(true);
            check("pressed", 0.0);
            if (QTest::currentTestFailed())
                return;
            button->setDown(false);
        }

        // The range is 0 to 100, so the value is also the percentage. With the text in the middle
        // of the bar, 25 leaves it on the bare groove and 75 puts the filled chunk beneath it.
        for (int value : {25, 75}) {
            progress->setValue(value);
            progress->setTextVisible(true);
            const QImage drawn = ThemeContrast::shown(progress);
            progress->setTextVisible(false);
            const double contrast = ThemeContrast::strongest(drawn, ThemeContrast::shown(progress));
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("progress at %1% reads %2:1").arg(value).arg(contrast, 0, 'f', 1)));
        }
        UiShots::save(&window, QStringLiteral("TarvelTheme-accent-states"));
    }

    // The square corner rules belong to themes such as the dark one and must stay out of the
    // default theme's sheet. The dark theme is applied second, which also shows that it replaces
    // the sheet that was there.
    void tarvelSheetHasNoSquareCorners()
    {
        ThemeTestServices services;
        TarvelTheme theme;
        theme.apply(false);
        QVERIFY(!qApp->styleSheet().contains(ITheme::squareCornerStyleSheet()));
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("image: url(:/tarvel/check.svg)")));
        DarkTheme dark;
        dark.apply(false);
        // They have to come first: among rules of equal weight the later one wins in a Qt style
        // sheet, so a theme's own rules can still override them.
        QVERIFY(qApp->styleSheet().startsWith(ITheme::squareCornerStyleSheet()));
        QVERIFY(
            ITheme::squareCornerStyleSheet().contains(QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 0px;")));
    }

    // The themes with square corners draw every widget whole: group titles above their rows,
    // framed buttons and tabs, scroll bars with a handle, a readable unchecked box in a list and
    // menu items clear of the menu's edge.
    void squareCornersKeepWidgetsWhole_data() { ThemeContrast::addSquareCornerThemeRows(); }
    // Builds nested groups, a row of buttons and tabs with a long list, then checks the window as
    // a whole, a list box added afterwards, and an open menu. The theme scope is declared before
    // the window, so the window is destroyed first, while the scope still exists.
    void squareCornersKeepWidgetsWhole()
    {
        QFETCH(QString, theme);
        ThemeTestServices services;
        ThemeContrast::ThemeScope scope(theme);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* outer = new QGroupBox(QStringLiteral("User Interface"));
        auto* outerLayout = new QVBoxLayout(outer);
        auto* inner = new QGroupBox(QStringLiteral("Instance Sorting"));
        auto* innerLayout = new QVBoxLayout(inner);
        innerLayout->addWidget(new QRadioButton(QStringLiteral("By name")));
        outerLayout->addWidget(inner);
        auto* row = new QHBoxLayout;
        row->addWidget(new QPushButton(QStringLiteral("Create recommended instance")));
        auto* detect = new QToolButton;
        detect->setText(QStringLiteral("Detect"));
        row->addWidget(detect);
        // A split button with its menu arrow, as action bars and the instance window show them.
        auto* split = new QToolButton;
        split->setText(QStringLiteral("Launch"));
        split->setPopupMode(QToolButton::MenuButtonPopup);
        // setMenu() does not take over the menu, so the button is also made its parent and deletes
        // it.
        split->setMenu(new QMenu(split));
        row->addWidget(split);
        outerLayout->addLayout(row);
        layout->addWidget(outer);
        auto* tabs = new QTabWidget;
        auto* list = new QListWidget;
        // Sixty rows are far more than fit into the window, so the list has to show a scroll bar
        // with a handle.
        for (int i = 0; i < 60; ++i)
            list->addItem(QStringLiteral("Row %1").arg(i));
        tabs->addTab(list, QStringLiteral("Mods"));
        tabs->addTab(new QWidget, QStringLiteral("Folders"));
        layout->addWidget(tabs);
        window.resize(420, 360);
        window.show();
        const QString broken = ThemeContrast::brokenAsShown(&window, QStringLiteral("SquareCorners-") + theme);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));

        // An unchecked box in a list stands out of the list as a control must (3:1).
        QListWidgetItem* item = list->item(0);
        const QRect cell = list->visualItemRect(item);
        // The rectangle of an item is given in the coordinates of the list's viewport and has to
        // be mapped to the window, whose picture is taken. It was read before the box is added, so
        // both pictures show the same spot.
        const auto shownCell = [&] { return window.grab(QRect(list->viewport()->mapTo(&window, cell.topLeft()), cell.size())).toImage(); };
        const QImage plain = shownCell();
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // This is what makes the box appear: the style draws one as soon as the item holds a check
        // state, and the flag alone is not enough.
        item->setCheckState(Qt::Unchecked);
        const double box = ThemeContrast::strongest(shownCell(), plain);
        QVERIFY2(box >= 3.0, qPrintable(QStringLiteral("unchecked box at %1:1").arg(box, 0, 'f', 1)));

        // Menu items keep a margin to the menu's edge.
        QMenu menu;
        QAction* first = menu.addAction(QStringLiteral("Launch"));
        QAction* second = menu.addAction(QStringLiteral("Kill"));
        // popup() returns at once, whereas exec() would wait here until the menu is closed.
        menu.popup(window.mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QImage drawn = menu.grab().toImage();
        // The menu is pictured again without its texts, so the area that changed between the
        // pictures is where the texts were. Its left and top are then the distances to the menu's
        // edge.
        first->setText(QString());
        second->setText(QString());
        const QRect texts = ThemeContrast::changedArea(drawn, menu.grab().toImage());
        QVERIFY2(texts.left() >= 6 && texts.top() >= 3,
                 qPrintable(QStringLiteral("menu texts at %1, %2").arg(texts.left()).arg(texts.top())));
    }

    // Under every theme, the boxes of unchecked check boxes, radio buttons, group switches (the
    // instance settings' overrides) and list items stand out of what they lie on, 3:1 or more.
    void uncheckedBoxesStandOut_data() { everyThemeRows(); }
    // Takes a picture with the box and one without it where that can be done, and otherwise looks
    // at the place the style gives the box. Faults are gathered, so one run names each kind of box
    // that is too faint.
    void uncheckedBoxesStandOut()
    {
        QFETCH(QString, theme);
        ThemeTestServices services;
        ThemeContrast::ThemeScope scope(theme);
        Faults faults;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* check = new QCheckBox;
        auto* radio = new QRadioButton;
        auto* group = new QGroupBox(QStringLiteral("Override"));
        group->setCheckable(true);
        group->setChecked(false);
        (new QVBoxLayout(group))->addWidget(new QLabel(QStringLiteral("Row")));
        auto* list = new QListWidget;
        // The row has no text, so a change in it comes from the box alone.
        list->addItem(QString());
        for (QWidget* widget : std::initializer_list<QWidget*>{check, radio, group, list})
            layout->addWidget(widget);
        window.resize(320, 320);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        UiShots::save(&window, QStringLiteral("UncheckedBoxes-") + theme);

        // A box with no text beside it, drawn and taken away.
        for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{check, radio}) {
            // The area is worked out while the button is visible, and both pictures are cut from
            // the window at this one place. The second then shows what the button lies on.
            const QRect area(button->mapTo(&window, QPoint(0, 0)), button->size());
            const QImage drawn = window.grab(area).toImage();
            button->setFixedSize(button->size());
            button->setVisible(false);
            const QImage bare = window.grab(area).toImage();
            button->setVisible(true);
            faults.expect(QLatin1String(button->metaObject()->className()), ThemeContrast::strongest(drawn, bare), 3.0);
        }
        // The style needs an option to say where the box of the group is, and
        // QGroupBox::initStyleOption() is protected, so it is filled in by hand. The parts and the
        // title have to match the real group, or the rectangle could lie beside the drawn box.
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.subControls = QStyle::SC_GroupBoxCheckBox | QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        option.text = group->title();
        const QRect box = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, group);
        faults.expect(QStringLiteral("group switch"), ThemeContrast::standsOut(ThemeContrast::shown(group), box), 3.0);

        QListWidgetItem* item = list->item(0);
        const QRect cell = list->visualItemRect(item);
        const auto shownCell = [&] { return window.grab(QRect(list->viewport()->mapTo(&window, cell.topLeft()), cell.size())).toImage(); };
        const QImage plain = shownCell();
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        faults.expect(QStringLiteral("list item"), ThemeContrast::strongest(shownCell(), plain), 3.0);
        QVERIFY2(faults.none(), faults.text());
    }

    // Both step buttons of a spin box show an arrow, under every theme.
    void spinBoxesShowTheirArrows_data() { everyThemeRows(); }
    // Asks the style where the two step buttons are and looks for something standing out inside
    // each. An arrow whose image fails to load leaves a plain area there, which fails the limit.
    void spinBoxesShowTheirArrows()
    {
        QFETCH(QString, theme);
        ThemeTestServices services;
        ThemeContrast::ThemeScope scope(theme);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* spin = new QSpinBox;
        spin->setRange(0, 10);
        // A value between the ends of the range keeps both steps possible. At 0 or 10 one of the
        // arrows would be drawn disabled.
        spin->setValue(5);
        spin->setMinimumWidth(120);
        layout->addWidget(spin);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        UiShots::save(&window, QStringLiteral("SpinBox-") + theme);
        // Filled in by hand, as QSpinBox::initStyleOption() is protected. The enabled steps and
        // the frame repeat the state of the spin box above, so that the rectangles fit what was
        // drawn.
        QStyleOptionSpinBox option;
        option.initFrom(spin);
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        option.frame = true;
        const QImage drawn = ThemeContrast::shown(spin);
        Faults faults;
        for (auto control : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
            const QRect button = spin->style()->subControlRect(QStyle::CC_SpinBox, &option, control, spin);
            // Two pixels are taken off on each side, so that the border of the button does not
            // pass for an arrow. A button of 16 by 10 pixels leaves 12 by 6 to look at.
            faults.expect(control == QStyle::SC_SpinBoxUp ? QStringLiteral("up arrow") : QStringLiteral("down arrow"),
                          ThemeContrast::standsOut(drawn, button.adjusted(2, 2, -2, -2)), 3.0);
        }
        QVERIFY2(faults.none(), faults.text());
    }

    // Text fields, combo and spin boxes have an edge that stands out of the window and of a card
    // at 3:1 or more, so an empty one is found without its hint; a scroll bar's handle stands out
    // of the list it scrolls alike.
    void fieldsAndHandlesStandOut_data() { everyThemeRows(); }
    // Puts the same three kinds of field on the window and into a group box, which stands for a
    // card, and measures their edges in one picture of the window. The scroll bar is measured
    // last, from two pictures of its own.
    void fieldsAndHandlesStandOut()
    {
        QFETCH(QString, theme);
        ThemeTestServices services;
        ThemeContrast::ThemeScope scope(theme);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* card = new QGroupBox(QStringLiteral("Card"));
        auto* inCard = new QVBoxLayout(card);
        QList<QWidget*> fields;
        for (QVBoxLayout* place : {layout, inCard}) {
            auto* spin = new QSpinBox;
            spin->setRange(0, 10);
            // Without its buttons the spin box has just its edge to be found by, like the other
            // fields.
            spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
            // The special text replaces the number at the minimum, and a new spin box here stands
            // at 0, its minimum, so the box looks empty. It has to be a blank, since an empty
            // string switches the feature off.
            spin->setSpecialValueText(QStringLiteral(" "));
            for (QWidget* field : std::initializer_list<QWidget*>{new QLineEdit, new QComboBox, spin}) {
                field->setMinimumWidth(160);
                place->addWidget(field);
                fields << field;
            }
        }
        layout->addWidget(card);
        auto* list = new QListWidget;
        for (int i = 0; i < 100; ++i)
            list->addItem(QString());
        list->setFixedHeight(120);
        layout->addWidget(list);
        // Takes the focus away from the fields, so that their plain edge is measured and not a
        // focus mark.
        list->setFocus();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        UiShots::save(&window, QStringLiteral("FieldEdges-") + theme);

        Faults faults;
        const QImage picture = window.grab().toImage();
        for (QWidget* field : fields) {
            const QRect rect(field->mapTo(&window, QPoint(0, 0)), field->size());
            // A layout makes its widgets children of the widget it is set on. The fields added to
            // inCard therefore have the card as parent, and the parent tells the two places apart
            // in the message.
            faults.expect(QStringLiteral("%1 on the %2")
                              .arg(QLatin1String(field->metaObject()->className()),
                                   field->parentWidget() == card ? QStringLiteral("card") : QStringLiteral("window")),
                          ThemeContrast::edgeContrast(picture, rect), 3.0);
        }
        QScrollBar* bar = list->verticalScrollBar();
        // The handle is pictured at the top and then at the bottom, so the pictures differ where
        // it was and where it went. A hundred rows in 120 pixels leave it room to move.
        bar->setValue(bar->minimum());
        const QImage top = ThemeContrast::shown(bar);
        bar->setValue(bar->maximum());
        faults.expect(QStringLiteral("scroll handle"), ThemeContrast::strongest(top, ThemeContrast::shown(bar)), 3.0);
        QVERIFY2(faults.none(), faults.text());
    }

    // The control with the keyboard focus looks apart from itself without it, 3:1 or more at its
    // strongest pixel, under every theme and a user's whose sheet gives fields and lists a border:
    // on the window and on a card, a default button too, lists with and without rows, text views
    // and sliders.
    void focusShows_data()
    {
        QTest::addColumn<QString>("theme");
        for (const QString& theme : ThemeContrast::everyThemeAndAUsersOne())
            QTest::newRow(qPrintable(theme)) << theme;
    }
    // Builds sixteen kinds of control twice, on the window and on a card, and gives the focus to
    // one after the other. Each is pictured with the focus and again after the focus has moved to
    // a neutral field, so the focus is what changed between the two.
    void focusShows()
    {
        QFETCH(QString, theme);
        ThemeTestServices services;
        ThemeContrast::ThemeScope scope(theme);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* card = new QGroupBox(QStringLiteral("Card"));
        auto* inCard = new QVBoxLayout(card);
        QList<QWidget*> controls;
        for (QVBoxLayout* place : {layout, inCard}) {
            auto* tool = new QToolButton;
            tool->setText(QStringLiteral("Tool"));
            auto* combo = new QComboBox;
            combo->addItem(QStringLiteral("Choice"));
            auto* edit = new QLineEdit(QStringLiteral("Text"));
            auto* spin = new QSpinBox;
            spin->setValue(4);
            auto* defaultButton = new QPushButton(QStringLiteral("Default"));
            defaultButton->setObjectName(QStringLiteral("default button"));
            // Both default buttons keep this look, since the window is a plain QWidget. In a
            // QDialog the second one would take the role from the first.
            defaultButton->setDefault(true);
            // A button of the accent's fill, as New Instance has.
            auto* accentButton = new QPushButton(QStringLiteral("Accent"));
            accentButton->setObjectName(QStringLiteral("accentButton"));
            auto* list = new QListWidget;
            list->addItems({QStringLiteral("First"), QStringLiteral("Second")});
            list->setCurrentRow(1);
            auto* emptyList = new QListView;
            emptyList->setObjectName(QStringLiteral("empty list"));
            // The home screen's instance list as a search that matches nothing leaves it.
            auto* emptiedSidebar = new QListView;
            emptiedSidebar->setObjectName(QStringLiteral("instanceSidebarList"));
            auto* tree = new QTreeWidget;
            tree->setHeaderLabels({QStringLiteral("Name")});
            tree->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("Row")}));
            auto* table = new QTableWidget(2, 2);
            auto* browser = new QTextBrowser;
            browser->setPlainText(QStringLiteral("A description"));
            auto* slider = new QSlider(Qt::Horizontal);
            slider->setRange(0, 10);
            slider->setValue(3);
            // Their own preferred height is much larger, and twelve such views stand below one
            // another in this window.
            for (QWidget* view : std::initializer_list<QWidget*>{list, emptyList, emptiedSidebar, tree, table, browser})
                view->setFixedHeight(64);
            for (QWidget* control :
                 std::initializer_list<QWidget*>{new QCheckBox(QStringLiteral("Check")), new QRadioButton(QStringLiteral("Radio")),
                                                 new QPushButton(QStringLiteral("Push")), defaultButton, accentButton, tool, edit, combo,
                                                 spin, list, emptyList, emptiedSidebar, tree, table, browser, slider}) {
                // Sets one policy for the mixed kinds of control, whose defaults differ; a tool
                // button, for one, takes the focus from the Tab key but not from a click.
                control->setFocusPolicy(Qt::StrongFocus);
                place->addWidget(control);
                controls << control;
            }
        }
        layout->addWidget(card);
        auto* elsewhere = new QLineEdit;
        layout->addWidget(elsewhere);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Moved by the keyboard, as the focus marks are for.
        elsewhere->setFocus();
        QTest::keyClick(elsewhere, Qt::Key_Tab);

        Faults faults;
        for (QWidget* control : controls) {
            control->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(control->hasFocus());
            const QImage focused = ThemeContrast::shown(control);
            // Pictures for people to look at are kept for a few telling controls; the measuring
            // below covers the whole list.
            if (control == controls.first() || control->objectName() == QLatin1String("default button") ||
                qobject_cast<QListWidget*>(control))
                UiShots::save(&window, QStringLiteral("Focus-%1-%2").arg(theme, control->metaObject()->className()));
            elsewhere->setFocus(Qt::TabFocusReason);
            // Waiting for the loss matters, because the second picture is taken in the call right
            // after it. A control still focused would be compared with itself and show no change.
            QTRY_VERIFY(!control->hasFocus());
            faults.expect(
                QStringLiteral("%1 on the %2")
                    .arg(control->objectName().isEmpty() ? QLatin1String(control->metaObject()->className()) : control->objectName(),
                         control->parentWidget() == card ? QStringLiteral("card") : QStringLiteral("window")),
                ThemeContrast::focusChange(control, focused, ThemeContrast::shown(control)), 3.0);
        }
        QVERIFY2(faults.none(), faults.text());
    }

    // A focus mark goes around a control's text and never on it, under every theme and a user's:
    // a message box's selectable text, which reaches the label's edge, and a label of links and
    // text the keyboard selects, as About has, at the very corner of its window. Each keeps every
    // pixel of its text with the focus, and its mark stands out 3:1.
    void focusMarksLieAroundText_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("control");
        for (const QString& theme : ThemeContrast::everyThemeAndAUsersOne()) {
            for (const char* control : {"message text", "label at the window's corner"})
                QTest::newRow(qPrintable(theme + QStringLiteral(" ") + QLatin1String(control))) << theme << QString::fromLatin1(control);
        }
    }
    // Compares a label with and without the focus in two ways: no pixel of the text may be covered
    // by the mark, and the mark itself must be visible. Either alone could be met by a bad mark,
    // by one drawn over the text or by none at all.
    void focusMarksLieAroundText()
    {
        QFETCH(QString, theme);
        QFETCH(QString, control);
        ThemeTestServices services;
        ThemeContrast::ThemeScope scope(theme);
        // Pixels added on each side of the label in the pictures, as the mark may be drawn outside
        // of the label's own rectangle. The same width has to go to each call that compares these
        // pictures.
        constexpr int kAround = 3;
        std::unique_ptr<QWidget> window;
        QLabel* label = nullptr;
        if (control == QLatin1String("message text")) {
            QMessageBox* box = CustomMessageBox::selectable(
                nullptr, QStringLiteral("Error"), QStringLiteral("List update failed:\nThe server did not answer."), QMessageBox::Warning);
            // The box was made without a parent, so the pointer takes it over and both kinds of
            // window are deleted in the same way.
            window.reset(box);
            // The name Qt itself gives to the text label inside a QMessageBox. Should it differ,
            // the label stays null and the check below stops the test before it is used.
            label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        } else {
            window = std::make_unique<QWidget>();
            auto* layout = new QVBoxLayout(window.get());
            // With no margins the label begins at the window's very corner, which leaves no room
            // outside of it for a mark to the left or above.
            layout->setContentsMargins(0, 0, 0, 0);
            label = new QLabel(QStringLiteral("Links and text: <a href=\"https://example.org/\">example.org</a>"));
            label->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
            layout->addWidget(label);
            layout->addWidget(new QPushButton(QStringLiteral("Next")));
        }
        QVERIFY(label);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto* button = window->findChild<QPushButton*>();
        QVERIFY(button);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Tab);
        label->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(label->hasFocus());
        // Lets repaints that the focus change has queued run before the picture is taken.
        QCoreApplication::processEvents();
        QImage focused;
        ThemeContrast::TextPixels focusedText;
        {
            // The pictures with the focus are taken while this object lives. A text caret in them
            // would be a difference to the unfocused picture that is not the focus mark. The
            // braces end it before the focus moves on.
            ThemeContrast::CaretsHidden carets(label);
            focused = ThemeContrast::shownAround(label, kAround);
            focusedText = ThemeContrast::textPixels(label);
        }
        UiShots::save(window.get(), QStringLiteral("Focus-around-text-%1-%2").arg(theme, control));
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!label->hasFocus());
        QCoreApplication::processEvents();
        const QImage unfocused = ThemeContrast::shownAround(label, kAround);
        // The pixels of the text are gathered once with the focus and once without it, and both
        // sets go into the comparison with the two pictures. One covered pixel is enough to fail.
        const int covered = ThemeContrast::coveredText(ThemeContrast::textPixels(label), focusedText, focused, unfocused, kAround);
        QVERIFY2(covered == 0, qPrintable(QStringLiteral("the focus mark lies on %1 pixels of the text").arg(covered)));
        const double contrast = ThemeContrast::focusChange(label, focused, unfocused, kAround);
        QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("the focus shows at %1:1").arg(contrast, 0, 'f', 2)));
    }

    // The current row of a list with the keyboard focus has a mark of its own, 3:1 or more against
    // the row without the focus, under every theme and a user's, whichever delegate draws the row:
    // the style's, the one-line one, a project list's and the page list's.
    void currentRowShowsTheFocus_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("delegate");
        for (const QString& theme : ThemeContrast::everyThemeAndAUsersOne()) {
            for (const char* delegate : {"style", "single line", "project", "page selector"})
                QTest::newRow(qPrintable(theme + QStringLiteral(" ") + QLatin1String(delegate))) << theme << QString::fromLatin1(delegate);
        }
    }
    // The model, the current row and the window stay the same for each delegate, so a failure
    // points to the delegate or theme in the row's name. The row is pictured with the view focused
    // and then with the focus in the field below.
    void currentRowShowsTheFocus()
    {
        QFETCH(QString, theme);
        QFETCH(QString, delegate);
        ThemeTestServices services;
        ThemeContrast::ThemeScope scope(theme);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* view = new QListView;
        // Declared after the window, the model is destroyed before the view that shows it. A Qt
        // view notices the end of its model and lets go of it.
        QStandardItemModel model;
        for (const char* name : {"First", "Second", "Third"}) {
            auto* item = new QStandardItem(QString::fromLatin1(name));
            // Qt::UserRole is 256, so these are the roles 257 and 258. They are filled for the
            // other delegates as well, which keeps the rows the same in each run.
            item->setData(QString::fromLatin1(name), Qt::UserRole + 1);
            item->setData(QStringLiteral("A description"), Qt::UserRole + 2);
            model.appendRow(item);
        }
        view->setModel(&model);
        // setItemDelegate() does not take over the delegate, hence the view as parent. With
        // "style" none of the branches applies, and the view keeps the delegate it was made with.
        if (delegate == QLatin1String("single line"))
            view->setItemDelegate(new SingleLineDelegate(view));
        else if (delegate == QLatin1String("project"))
            view->setItemDelegate(new ProjectItemDelegate(view));
        else if (delegate == QLatin1String("page selector"))
            view->setItemDelegate(new PageSelectorDelegate(view));
        if (delegate == QLatin1String("project"))
            view->setUniformItemSizes(true);
        view->setFixedSize(260, 200);
        layout->addWidget(view);
        auto* elsewhere = new QLineEdit;
        layout->addWidget(elsewhere);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        elsewhere->setFocus();
        QTest::keyClick(elsewhere, Qt::Key_Tab);
        // Making a row current also selects it, and this happens before either picture. The
        // selection is thus in both, and what differs is the focus.
        view->setCurrentIndex(model.index(1, 0));

        // The row alone, clear of the list's own frame and of its sides.
        const auto row = [&] {
            const QRect rect = view->visualRect(model.index(1, 0)).adjusted(3, 0, -3, 0);
            return view->viewport()->grab(rect).toImage();
        };
        view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(view->hasFocus());
        const QImage focused = row();
        elsewhere->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!view->hasFocus());
        // row() runs here, after the view has lost the focus, so the third argument is the
        // unfocused picture.
        const double contrast = ThemeContrast::focusChange(view, focused, row());
        QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("%1:1").arg(contrast, 0, 'f', 2)));
    }

    // The colours that come with mods and packs read at 4.5:1 where they are shown, under every
    // theme, each keeping its hue: the game's colour codes and a pack description's colours in the
    // information frame, an ATLauncher pack's colours in the list of its optional mods.
    void packColoursRead_data() { everyThemeRows(); }
    // Runs the colours through the code that shows them: formatting codes and text components
    // through the frame's label, the pack's own colours through the model of optional mods. The
    // rows of that list are also checked for their hue, so making a colour readable may not turn
    // it into another one.
    void packColoursRead()
    {
        QFETCH(QString, theme);
        ThemeTestServices services;
        ThemeContrast::ThemeScope scope(theme);
        Faults faults;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* frame = new InfoFrame;
        layout->addWidget(frame);
        ATLauncher::PackVersion version;
        QVector<ATLauncher::VersionMod> mods;
        // Written without the leading "#", which is added further down where a QColor is made of
        // them. Blue and black are hard to read on a dark base, yellow and white on a light one.
        const QStringList packColours{"0000aa", "ffff55", "ffffff", "000000", "ffaa00"};
        for (const QString& colour : packColours) {
            // A mod names its colour by a key into this table. Here the key is the value itself,
            // so the expected colour can be read from the list above.
            version.colours.insert(colour, colour);
            ATLauncher::VersionMod mod;
            mod.name = QStringLiteral("Mod in %1").arg(colour);
            mod.colour = colour;
            mods.append(mod);
        }
        AtlOptionalModListModel model(nullptr, version, mods);
        auto* list = new QTreeView;
        list->setRootIsDecorated(false);
        list->setModel(&model);
        layout->addWidget(list);
        window.resize(480, 420);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* description = frame->findChild<QLabel*>(QStringLiteral("descriptionLabel"));
        QVERIFY(description);

        // The section sign that starts a formatting code, given by its number so that the encoding
        // of the source does not matter. With the code "4" the text becomes this sign followed by
        // "4Sample text".
        const QString sign(QChar(0x00A7));
        for (const QChar code : QStringLiteral("0123456789abcdef")) {
            frame->setDescription(InfoFrame::renderColorCodes(sign + code + QStringLiteral("Sample text")));
            faults.expect(QStringLiteral("code %1").arg(code), ThemeContrast::labelText(description), 4.5);
        }
        for (const char* colour : {"dark_blue", "yellow", "white", "black", "blue", "#0000AA"}) {
            const QString json = QStringLiteral("{\"text\":\"Sample text\",\"color\":\"%1\"}").arg(QLatin1String(colour));
            frame->setDescription(
                InfoFrame::renderColorCodes(DataPackUtils::processComponent(QJsonDocument::fromJson(json.toUtf8()).object())));
            faults.expect(QStringLiteral("description in %1").arg(QLatin1String(colour)), ThemeContrast::labelText(description), 4.5);
        }
        // Each row drawn with its name and without it.
        const QImage drawn = list->viewport()->grab().toImage();
        for (int row = 0; row < model.rowCount(); ++row) {
            const QRect cell = list->visualRect(model.index(row, AtlOptionalModListModel::NameColumn));
            // Relies on the model keeping the mods in the order they were given, so that row and
            // colour belong together.
            const QColor given(QLatin1Char('#') + packColours.at(row));
            const QColor shown = model.index(row, AtlOptionalModListModel::NameColumn).data(Qt::ForegroundRole).value<QColor>();
            // Hues lie on a circle of 360 degrees, so the shorter way round counts: 359 and 1 are
            // 358 apart by subtraction and 2 in truth, which still passes. White and black have no
            // hue (QColor gives -1) and are left out. A blue of 240 that turned grey comes out at
            // 241, the short way 119, and is a fault.
            const int apart = std::abs(shown.hsvHue() - given.hsvHue());
            if (given.hsvSaturation() > 0 && std::min(apart, 360 - apart) > 2)
                faults.expect(QStringLiteral("hue of %1 moved to %2").arg(packColours.at(row), shown.name()), 0, 1);
            faults.expect(QStringLiteral("optional mod in %1").arg(packColours.at(row)),
                          ThemeContrast::standsOut(drawn, cell.adjusted(2, 2, -2, -2)), 4.5);
        }
        UiShots::save(&window, QStringLiteral("PackColours-") + theme);
        QVERIFY2(faults.none(), faults.text());
    }

    // A tool tip reads under every theme, also when it was first shown under another theme.
    void toolTipsRead_data() { everyThemeRows(); }
    // Shows the same tip in three situations: with no earlier theme, and after a first tip under
    // each of two other themes. Qt may use its tip widget again, so colours left from the earlier
    // theme would be seen here.
    void toolTipsRead()
    {
        QFETCH(QString, theme);
        ThemeTestServices services;
        QWidget window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto tipShown = [&](const QString& text) -> QLabel* {
            QToolTip::showText(window.mapToGlobal(QPoint(20, 20)), text, &window);
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                // QTipLabel is a private class of Qt without a public header, so it is found by
                // its name among the top-level widgets. With no visible tip the result is null,
                // which the callers check.
                if (widget->inherits("QTipLabel") && widget->isVisible())
                    return qobject_cast<QLabel*>(widget);
            }
            return nullptr;
        };
        Faults faults;
        for (const char* before : {"", "system-start", "dark"}) {
            // Declared outside of the scope for the theme under test, so that the inner scope ends
            // first and the outer one after it.
            std::unique_ptr<ThemeContrast::ThemeScope> first;
            // The empty string is the case without an earlier theme; its first character is the
            // closing zero.
            if (*before) {
                first = std::make_unique<ThemeContrast::ThemeScope>(QLatin1String(before));
                QVERIFY(tipShown(QStringLiteral("First")));
            }
            ThemeContrast::ThemeScope scope(theme);
            QLabel* tip = tipShown(QStringLiteral("Launch the instance"));
            QVERIFY(tip);
            QVERIFY(QTest::qWaitForWindowExposed(tip));
            if (!*before)
                UiShots::save(tip, QStringLiteral("ToolTip-") + theme);
            faults.expect(QStringLiteral("tip after \"%1\"").arg(QLatin1String(before)), ThemeContrast::labelText(tip), 4.5);
            QToolTip::hideText();
        }
        QVERIFY2(faults.none(), faults.text());
    }

    // Hints in empty fields and links read on the window and on the base under every theme; a hint
    // drawn half transparent keeps some room above the limit, for the rounding of its blend.
    void hintsAndLinksRead_data() { everyThemeRows(); }
    // Measures the hint by clearing it and comparing the two pictures, and the links as label
    // text. The same link is placed twice, since a link colour that reads on the window may fail
    // on the base.
    void hintsAndLinksRead()
    {
        QFETCH(QString, theme);
        ThemeTestServices services;
        ThemeContrast::ThemeScope scope(theme);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* hint = new QLineEdit;
        hint->setPlaceholderText(QStringLiteral("Search"));
        auto* link = new QLabel(QStringLiteral("<a href=\"https://example.org\">example.org</a>"));
        auto* linkOnBase = new QLabel(link->text());
        // A label paints no background of its own unless told to. Without this line the second
        // link would lie on the window's colour like the first.
        linkOnBase->setAutoFillBackground(true);
        linkOnBase->setBackgroundRole(QPalette::Base);
        for (QWidget* widget : std::initializer_list<QWidget*>{hint, link, linkOnBase})
            layout->addWidget(widget);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        UiShots::save(&window, QStringLiteral("HintsAndLinks-") + theme);
        Faults faults;
        // Keeps the field from changing its size between the two pictures.
        hint->setFixedSize(hint->size());
        const QImage drawn = ThemeContrast::shown(hint);
        hint->setPlaceholderText(QString());
        faults.expect(QStringLiteral("hint"), ThemeContrast::strongest(drawn, ThemeContrast::shown(hint)), 4.6);
        faults.expect(QStringLiteral("link on the window"), ThemeContrast::labelText(link), 4.5);
        faults.expect(QStringLiteral("link on the base"), ThemeContrast::labelText(linkOnBase), 4.5);
        QVERIFY2(faults.none(), faults.text());
    }

    // Every level of the game's log reads on the base the log is drawn on, under every theme.
    void logLevelsRead_data() { everyThemeRows(); }
    // Takes the colours from the theme in force and draws one line for each level with them, so a
    // theme that brings its own log colours is measured by those.
    void logLevelsRead()
    {
        QFETCH(QString, theme);
        ThemeTestServices services;
        ThemeContrast::ThemeScope scope(theme);
        const LogColors colours = scope.theme()->logColorScheme();
        Faults faults;
        // These are levels with a colour of their own. For a level without one, value() would give
        // an invalid QColor, whose name() is "#000000", and the line would be judged in black.
        for (auto level : {MessageLevel::Launcher, MessageLevel::Debug, MessageLevel::Warning, MessageLevel::Error, MessageLevel::Fatal}) {
            QLabel line(QStringLiteral("<span style=\"color: %1\">[12:00:00] A line of the game's log</span>")
                            .arg(colours.foreground.value(level).name()));
            line.setAutoFillBackground(true);
            QPalette palette = line.palette();
            // A level may have its own background; the others lie on the palette's base. Putting
            // that colour into the Base role makes the label paint it.
            palette.setColor(QPalette::Base, colours.background.value(level, palette.color(QPalette::Base)));
            line.setPalette(palette);
            line.setBackgroundRole(QPalette::Base);
            line.show();
            QVERIFY(QTest::qWaitForWindowExposed(&line));
            faults.expect(QStringLiteral("level %1").arg(int(level)), ThemeContrast::labelText(&line), 4.5);
        }
        QVERIFY2(faults.none(), faults.text());
    }

    // Qt does not fail on a style sheet it cannot read, it prints a warning and drops the sheet.
    // The test therefore listens to the messages and shows widgets, since the sheet is read when
    // widgets are styled with it.
    void tarvelSheetParses()
    {
        ThemeTestServices services;
        // Has to exist before the theme is applied, or a warning printed at that moment would be
        // missed.
        MessageCapture log;
        TarvelTheme().apply(false);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* check = new QCheckBox(QStringLiteral("Check"));
        check->setChecked(true);
        layout->addWidget(check);
        layout->addWidget(new QPushButton(QStringLiteral("Push")));
        layout->addWidget(new QListView());
        layout->addWidget(new QProgressBar());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Draws the widgets now, so that warnings that come with painting are caught before they
        // are counted.
        window.grab();
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("parse")), 0);
        UiShots::save(&window, QStringLiteral("TarvelTheme"));
    }

    // Pins single colours of the three built-in themes by their values. Someone who changes a
    // palette on purpose has to change the row with it.
    void fixedPalettes_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<int>("role");
        QTest::addColumn<QColor>("color");
        // The role travels through the table as an int and is turned back in the test. A value's
        // type has to match its column, hence the conversion.
        const auto role = [](QPalette::ColorRole r) { return int(r); };
        QTest::newRow("tarvel window") << "tarvel" << role(QPalette::Window) << QColor(0x10, 0x10, 0x13);
        QTest::newRow("tarvel base") << "tarvel" << role(QPalette::Base) << QColor(0x0c, 0x0c, 0x0f);
        QTest::newRow("tarvel bright text") << "tarvel" << role(QPalette::BrightText) << QColor(0xff, 0x53, 0x70);
        QTest::newRow("tarvel placeholder") << "tarvel" << role(QPalette::PlaceholderText) << QColor(0x7e, 0x7e, 0x83);
        QTest::newRow("tarvel highlighted text") << "tarvel" << role(QPalette::HighlightedText) << QColor(Qt::white);
        QTest::newRow("dark button") << "dark" << role(QPalette::Button) << QColor(0x30, 0x30, 0x30);
        QTest::newRow("dark link") << "dark" << role(QPalette::Link) << QColor(0x3a, 0xaf, 0xd3);
        QTest::newRow("dark placeholder") << "dark" << role(QPalette::PlaceholderText) << QColor(0x9a, 0x9a, 0x9a);
        QTest::newRow("bright link") << "bright" << role(QPalette::Link) << QColor(0x1d, 0x75, 0x90);
        QTest::newRow("bright placeholder") << "bright" << role(QPalette::PlaceholderText) << QColor(0x6e, 0x6e, 0x6e);
        QTest::newRow("dark tool tip base") << "dark" << role(QPalette::ToolTipBase) << QColor(0x1c, 0x6d, 0xc4);
        QTest::newRow("dark highlight") << "dark" << role(QPalette::Highlight) << QColor(0x96, 0xdb, 0x59);
        QTest::newRow("bright window text") << "bright" << role(QPalette::WindowText) << QColor(0x11, 0x11, 0x11);
        QTest::newRow("bright tool tip base") << "bright" << role(QPalette::ToolTipBase) << QColor(0x11, 0x11, 0x11);
        QTest::newRow("bright highlight") << "bright" << role(QPalette::Highlight) << QColor(0x89, 0xcf, 0x54);
    }
    // Builds the theme without applying it and reads the palette it would set. A theme name other
    // than the first two builds the bright one, and the id check right after it catches a misspelt
    // row.
    void fixedPalettes()
    {
        QFETCH(QString, theme);
        QFETCH(int, role);
        QFETCH(QColor, color);
        ThemeTestServices services;
        std::unique_ptr<ITheme> built;
        if (theme == QLatin1String("tarvel"))
            built = std::make_unique<TarvelTheme>();
        else if (theme == QLatin1String("dark"))
            built = std::make_unique<DarkTheme>();
        else
            built = std::make_unique<BrightTheme>();
        QCOMPARE(built->id(), theme);
        const QPalette palette = built->colorScheme();
        const auto r = QPalette::ColorRole(role);
        // Active and Inactive have to agree, so a window in the background keeps its colours.
        QCOMPARE(palette.color(QPalette::Active, r), color);
        QCOMPARE(palette.color(QPalette::Inactive, r), color);
        // A disabled colour is the active one mixed half and half with the theme's fade colour.
        // The placeholder is left out, so its disabled colour is not held to this rule.
        if (r != QPalette::PlaceholderText)
            QCOMPARE(palette.color(QPalette::Disabled, r), Rainbow::mix(color, built->fadeColor(), 0.5));
    }

    // Spells out with fixed numbers what the table above checks by formula. The window has the
    // fade colour itself when disabled, while the white text is mixed with it and the active text
    // stays pure white.
    void darkDisabledColours()
    {
        DarkTheme dark;
        const QPalette palette = dark.colorScheme();
        QCOMPARE(disabled(palette, QPalette::Window), QColor(0x31, 0x31, 0x31));
        QCOMPARE(disabled(palette, QPalette::Text), Rainbow::mix(Qt::white, QColor(0x31, 0x31, 0x31), 0.5));
        QCOMPARE(palette.color(QPalette::Active, QPalette::Text), QColor(Qt::white));
    }

    // The default log colours are worked out from a palette, so the test gives the function a
    // light one and a dark one. The limit is the same, but the colours have to move in opposite
    // directions: darker on light, lighter on dark.
    void defaultLogColours()
    {
        const LogColors bright = ITheme::defaultLogColors(BrightTheme().colorScheme());
        // Red and orange keep their hue, darkened until they read on the light base.
        const QColor base = BrightTheme().colorScheme().color(QPalette::Base);
        QCOMPARE(bright.foreground.value(MessageLevel::Error).hsvHue(), 0);
        // By the WCAG formula pure red on white reaches about 4.0:1, below the limit, so the red
        // has to be darkened. Its hue of 0 must survive that.
        QVERIFY(ThemeContrast::ratio(bright.foreground.value(MessageLevel::Error), base) >= 4.5);
        // Two degrees are allowed, since a darkened orange is rounded to whole colour steps and
        // its hue shifts a little.
        QVERIFY(qAbs(bright.foreground.value(MessageLevel::Warning).hsvHue() - QColor(255, 165, 0).hsvHue()) <= 2);
        QVERIFY(ThemeContrast::ratio(bright.foreground.value(MessageLevel::Warning), base) >= 4.5);
        // Pure red is right here because this level brings its own black background, on which red
        // reaches about 5.25:1. It does not depend on the base.
        QCOMPARE(bright.foreground.value(MessageLevel::Fatal), QColor(255, 0, 0));
        QCOMPARE(bright.foreground.value(MessageLevel::Launcher), QColor(128, 0, 128));
        QCOMPARE(bright.background.value(MessageLevel::Fatal), QColor(Qt::black));
        // Ordinary lines have no entry at all instead of one that repeats the text colour, so
        // whoever reads the map has to expect a missing key.
        QVERIFY(!bright.foreground.contains(MessageLevel::Message));
        QVERIFY(!bright.foreground.contains(MessageLevel::Info));

        // Needed from here on: the default theme takes its accent from the settings, while the
        // bright theme above is built without these services.
        ThemeTestServices services;
        const LogColors tarvel = ITheme::defaultLogColors(TarvelTheme().colorScheme());
        QVERIFY(tarvel.foreground.value(MessageLevel::Debug) != QColor(0, 128, 0));
        // The plain green (0, 128, 0) comes to about 3.8:1 on this theme's base of #0c0c0f, so a
        // lighter one is expected.
        QVERIFY(Rainbow::luma(tarvel.foreground.value(MessageLevel::Debug)) > Rainbow::luma(QColor(0, 128, 0)));
    }

    // With the last argument false the theme stands for one named Qt style: the name serves as its
    // id and the palette is the style's standard one. A name that Qt does not know keeps the
    // palette from start-up and has no tool tip.
    void fusionSystemTheme()
    {
        const QPalette startup = QApplication::palette();
        SystemTheme theme(QStringLiteral("Fusion"), startup, false);
        QCOMPARE(theme.id(), QStringLiteral("Fusion"));
        QCOMPARE(theme.name(), QStringLiteral("Fusion"));
        QCOMPARE(theme.tooltip(), QStringLiteral("The default Qt widget style"));
        // The factory hands the style over to its caller, so it is held by a smart pointer.
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QCOMPARE(theme.colorScheme(), fusion->standardPalette());

        SystemTheme windows(QStringLiteral("Windows"), startup, false);
        QCOMPARE(windows.name(), QStringLiteral("Windows 9x"));
        SystemTheme unknown(QStringLiteral("NoSuchStyle"), startup, false);
        QCOMPARE(unknown.colorScheme(), startup);
        QCOMPARE(unknown.tooltip(), QString());
    }

    // With the last argument true the theme has the id "system" and the startup palette, whatever
    // the style is called. Applying it at start-up leaves the application's palette alone; a later
    // change of theme has to set it.
    void defaultSystemThemeKeepsThePlatformLookAtStartUp()
    {
        QPalette startup = QApplication::palette();
        // A colour no other theme here uses for its window, so finding it later proves that the
        // startup palette was put back.
        startup.setColor(QPalette::Window, QColor(1, 2, 3));
        SystemTheme system(QStringLiteral("fusion"), startup, true);
        QCOMPARE(system.id(), QStringLiteral("system"));
        QCOMPARE(system.name(), QStringLiteral("System"));

        BrightTheme().apply(false);
        // The white window set by the bright theme one line earlier is still there after this
        // call, which shows that the palette was not touched. The sheet and the proxy style are
        // installed all the same.
        system.apply(true);
        QCOMPARE(qApp->styleSheet(), ITheme::squareCornerStyleSheet());
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(qobject_cast<HintOverrideProxyStyle*>(ITheme::installedStyle()));

        system.apply(false);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(1, 2, 3));
        // This theme brings no resources, so the "theme:" prefix must not lead to any folder after
        // it is applied.
        QCOMPARE(QDir::searchPaths(QStringLiteral("theme")), QStringList());
    }

    // The smallest complete manifest. The id is the name of the folder, the sheet comes from
    // themeStyle.css without being named, and what the manifest leaves out is taken from the base
    // theme given to the constructor.
    void manifestThemeWithOnlyNameAndWidgets()
    {
        QTemporaryDir temp;
        // Declared after the temporary folder and so destroyed before it. Windows cannot delete a
        // folder that is still the current one.
        ScopedCurrentFolder here(temp.path());
        writeFile(QStringLiteral("themes/plain/theme.json"), R"({"name": "Plain", "widgets": "Fusion"})");
        writeFile(QStringLiteral("themes/plain/themeStyle.css"), "QWidget { color: red; }");
        DarkTheme dark;
        CustomTheme theme(&dark, QFileInfo(QStringLiteral("themes/plain/theme.json")), true);
        QCOMPARE(theme.id(), QStringLiteral("plain"));
        QCOMPARE(theme.name(), QStringLiteral("Plain"));
        QCOMPARE(theme.qtTheme(), QStringLiteral("Fusion"));
        QCOMPARE(theme.appStyleSheet(), QStringLiteral("QWidget { color: red; }"));
        // Without colours of its own the theme takes the base palette, but passes it through the
        // fading with an amount of 0.5 and no fade colour. It is therefore compared with the faded
        // palette, not with the plain one.
        const QPalette expected = ITheme::fadeInactive(dark.colorScheme(), 0.5, QColor());
        QCOMPARE(theme.colorScheme(), expected);
        QCOMPARE(theme.logColorScheme().foreground, ITheme::defaultLogColors(expected).foreground);
        QCOMPARE(theme.searchPaths(), QStringList{QStringLiteral("themes/plain/resources")});
    }

    // The expected name shows how far the reading gets. Broken JSON yields no name, while in the
    // other two rows the name was already read when the bad or missing key was met.
    void brokenManifests_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("warning");
        QTest::newRow("invalid json") << QByteArray("{not json") << QString() << QStringLiteral("Couldn't load theme json:");
        QTest::newRow("no widgets") << QByteArray(R"({"name": "Half"})") << QStringLiteral("Half")
                                    << QStringLiteral("Couldn't load theme json:");
        QTest::newRow("colors not an object") << QByteArray(R"({"name": "N", "widgets": "Fusion", "colors": 4})") << QStringLiteral("N")
                                              << QStringLiteral("Couldn't load theme json:");
    }
    // A manifest that fails to load leaves a usable theme with the looks of the base one. Exactly
    // one warning is expected, so the failure is neither silent nor reported twice.
    void brokenManifests()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        QFETCH(QString, warning);
        QTemporaryDir temp;
        ScopedCurrentFolder here(temp.path());
        writeFile(QStringLiteral("themes/broken/theme.json"), json);
        // The sheet does exist, so the empty sheet expected below shows that it is left aside when
        // the manifest fails, not that it was missing.
        writeFile(QStringLiteral("themes/broken/themeStyle.css"), "QWidget {}");
        DarkTheme dark;
        // The manifest is read while the theme is constructed, so the capture has to be in place
        // before that.
        MessageCapture log;
        CustomTheme theme(&dark, QFileInfo(QStringLiteral("themes/broken/theme.json")), true);
        QCOMPARE(theme.id(), QStringLiteral("broken"));
        QCOMPARE(theme.name(), name);
        QCOMPARE(log.countContaining(QtWarningMsg, warning), 1);
        // Here the base palette comes through unchanged, unlike a manifest that loads without
        // colours, whose palette is faded.
        QCOMPARE(theme.colorScheme(), dark.colorScheme());
        QCOMPARE(theme.appStyleSheet(), QString());
        QCOMPARE(theme.logColorScheme().foreground, ITheme::defaultLogColors(dark.colorScheme()).foreground);
    }

    // Mixes good and bad entries in one manifest to show that a bad one is skipped by itself and
    // the rest still counts.
    void coloursAndLogColours()
    {
        QTemporaryDir temp;
        ScopedCurrentFolder here(temp.path());
        writeFile(QStringLiteral("themes/c/theme.json"),
                  QJsonDocument(QJsonObject{{"name", "C"},
                                            {"widgets", "Fusion"},
                                            {"colors", QJsonObject{{"Base", "#12345"}, {"Window", "#102030"}, {"fadeAmount", "0.3"}}},
                                            {"logColors", QJsonObject{{"Error", "#ff00ff"}}}})
                      .toJson());
        DarkTheme dark;
        MessageCapture log;
        CustomTheme theme(&dark, QFileInfo(QStringLiteral("themes/c/theme.json")), true);
        // Five digits are no form of colour that QColor reads, it takes 3, 6, 8, 9 or 12. The
        // warning names both value and key, and the role keeps the base theme's colour.
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("\"#12345\" for \"Base\" was not recognized.")), 1);
        QCOMPARE(theme.colorScheme().color(QPalette::Active, QPalette::Base), dark.colorScheme().color(QPalette::Base));
        QCOMPARE(theme.colorScheme().color(QPalette::Active, QPalette::Window), QColor(0x10, 0x20, 0x30));
        // The manifest gives the amount as the text "0.3" and not as a number, so it is not taken
        // and 0.5 stands.
        QCOMPARE(theme.fadeAmount(), 0.5);
        // Log colours given by the theme replace the defaults as a whole: with just Error listed,
        // the other levels have no entry.
        QCOMPARE(theme.logColorScheme().foreground, (QMap<MessageLevel, QColor>{{MessageLevel::Error, QColor(255, 0, 255)}}));
        QVERIFY(theme.logColorScheme().background.isEmpty());
    }

    // A manifest may name its sheet, but a path that leads out of the theme's folder is treated as
    // if there were no sheet at all.
    void styleSheetPathLeavingTheFolderIsMissing()
    {
        QTemporaryDir temp;
        ScopedCurrentFolder here(temp.path());
        // From themes/escape the path "../../secret.css" leads to exactly this file. Because it
        // exists, an empty sheet shows that the path was refused and not merely that nothing was
        // found.
        writeFile(QStringLiteral("secret.css"), "QWidget { color: secret; }");
        writeFile(QStringLiteral("themes/escape/theme.json"), R"({"name": "E", "widgets": "Fusion", "qssFilePath": "../../secret.css"})");
        DarkTheme dark;
        MessageCapture log;
        CustomTheme theme(&dark, QFileInfo(QStringLiteral("themes/escape/theme.json")), true);
        QCOMPARE(theme.appStyleSheet(), QString());
        // This is a debug message, so the count depends on the debug output enabled in
        // initTestCase().
        QCOMPARE(log.countContaining(QtDebugMsg, QStringLiteral("No theme qss present.")), 1);
    }

    // A lone style sheet is a theme too, asked for with the last argument false. Its id keeps the
    // file's ending while its name drops it, and with no manifest it names no widget style and no
    // log colours.
    void looseStyleSheets()
    {
        QTemporaryDir temp;
        ScopedCurrentFolder here(temp.path());
        writeFile(QStringLiteral("themes/sheets/a.qss"), "QLabel { color: blue; }");
        DarkTheme dark;
        CustomTheme theme(&dark, QFileInfo(QStringLiteral("themes/sheets/a.qss")), false);
        QCOMPARE(theme.id(), QStringLiteral("a.qss"));
        QCOMPARE(theme.name(), QStringLiteral("a"));
        QCOMPARE(theme.qtTheme(), QString());
        QCOMPARE(theme.appStyleSheet(), QStringLiteral("QLabel { color: blue; }"));
        // The palette is the base theme's as it is, without the fading that a manifest theme goes
        // through.
        QCOMPARE(theme.colorScheme(), dark.colorScheme());
        QVERIFY(theme.logColorScheme().foreground.isEmpty());
    }
};

// Supplies main() with a QApplication, which the widgets need. The generated file included below
// it holds the meta-object code; it has to be included here because the class with Q_OBJECT is
// declared in a source file and not in a header.
QTEST_MAIN(ThemesTest)
#include "tst_Themes.moc"
