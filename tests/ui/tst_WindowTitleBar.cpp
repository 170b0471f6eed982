/*
 * Puts a self-drawn title bar on dialogs and checks what it does to them: the content moves under
 * a new widget, the window loses its native frame, and buttons and title follow the window's
 * state. Parts of the bar are found by object name, so those names are part of what is tested.
 * Edge detection and glyph drawing are static functions and are checked without a window. The last
 * test measures the glyphs' contrast while themes change under an open dialog.
 */
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "ThemeContrast.h"
#include "ThemeTestServices.h"
#include "UiShots.h"
#include "widgets/WindowTitleBar.h"

// barOf gives null for a window that has no bar yet, so applyTo has to come before it in each
// test.
class WindowTitleBarTest : public QObject {
    Q_OBJECT

    static WindowTitleBar* barOf(QWidget* window) { return window->findChild<WindowTitleBar*>(QStringLiteral("customTitleBar")); }

private Q_SLOTS:
    void appliesOnceAndKeepsTheContent()
    {
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* label = new QLabel(QStringLiteral("content"), &dialog);
        layout->addWidget(label);
        dialog.setWindowTitle(QStringLiteral("First"));
        WindowTitleBar::applyTo(&dialog, true);
        // The second call must change nothing: one bar remains and the content is not wrapped
        // again.
        WindowTitleBar::applyTo(&dialog, true);
        QCOMPARE(dialog.findChildren<WindowTitleBar*>().size(), 1);
        QVERIFY(dialog.property("hasCustomTitleBar").toBool());
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        auto* content = dialog.findChild<QWidget*>(QStringLiteral("customTitleBarContent"));
        QVERIFY(content);
        // The label and the very same layout object now belong to the content widget, so pointers
        // the dialog's code holds to them stay good.
        QCOMPARE(label->parentWidget(), content);
        QCOMPARE(content->layout(), layout);
        auto* title = dialog.findChild<QLabel*>(QStringLiteral("customTitleBarLabel"));
        QCOMPARE(title->text(), QStringLiteral("First"));
        // Set after the bar was made, so the label has to follow title changes and not just copy
        // the first title.
        dialog.setWindowTitle(QStringLiteral("Second"));
        QCOMPARE(title->text(), QStringLiteral("Second"));
        for (const char* name : {"windowMinimizeButton", "windowMaximizeButton", "windowCloseButton"}) {
            auto* button = dialog.findChild<QToolButton*>(QString::fromLatin1(name));
            QVERIFY2(button, name);
            // The buttons stay out of the keyboard focus order, so the bar takes no focus from the
            // dialog's own fields.
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
            QCOMPARE(button->iconSize(), QSize(16, 16));
        }
        dialog.resize(400, 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        UiShots::save(&dialog, QStringLiteral("WindowTitleBar"));
    }

    void withoutMinMaxOnlyClose()
    {
        QDialog dialog;
        WindowTitleBar::applyTo(&dialog, false);
        QVERIFY(!dialog.findChild<QToolButton*>(QStringLiteral("windowMinimizeButton")));
        QVERIFY(!dialog.findChild<QToolButton*>(QStringLiteral("windowMaximizeButton")));
        QVERIFY(dialog.findChild<QToolButton*>(QStringLiteral("windowCloseButton")));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Without the maximise button a double click on the bar must not maximise either, so the
        // state is compared before and after.
        const Qt::WindowStates before = dialog.windowState();
        QTest::mouseDClick(barOf(&dialog), Qt::LeftButton);
        QCOMPARE(dialog.windowState(), before);
    }

    void maximiseGlyphFollowsTheState()
    {
        QDialog dialog;
        WindowTitleBar::applyTo(&dialog, true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* maximize = dialog.findChild<QToolButton*>(QStringLiteral("windowMaximizeButton"));
        QCOMPARE(maximize->toolTip(), QStringLiteral("Maximize"));
        barOf(&dialog)->toggleMaximize();
        // A window system may apply a new state later, hence the wait. The tool tip is read after
        // it, since it names the next action: "Restore" while maximised, "Maximize" otherwise.
        QTRY_VERIFY(dialog.isMaximized());
        QCOMPARE(maximize->toolTip(), QStringLiteral("Restore"));
        barOf(&dialog)->toggleMaximize();
        QTRY_VERIFY(!dialog.isMaximized());
        QCOMPARE(maximize->toolTip(), QStringLiteral("Maximize"));
        // Starts from the normal state, so one double click has to do the same as toggleMaximize
        // and end maximised.
        QTest::mouseDClick(barOf(&dialog), Qt::LeftButton);
        QTRY_VERIFY(dialog.isMaximized());
        QCOMPARE(maximize->toolTip(), QStringLiteral("Restore"));
    }

    // A new dialog has Qt's default maximum of 16777215 each way and counts as resizable. A
    // maximum set to 99999 by 100000 already rules that out, although the dialog could still
    // change its size below it.
    void resizableOnlyWithoutFixedMaximum()
    {
        QDialog free;
        WindowTitleBar::applyTo(&free, false);
        QVERIFY(barOf(&free)->isResizable());
        QDialog fixed;
        fixed.setMaximumSize(99999, 100000);
        WindowTitleBar::applyTo(&fixed, false);
        QVERIFY(!barOf(&fixed)->isResizable());
    }

    // A cursor of -1 marks a row where the cursor is not compared.
    void edgesAndCursors_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("edges");
        QTest::addColumn<int>("cursor");
        // Frame from (100, 100) to (499, 399) inclusive.
        QTest::newRow("6 inside the left edge") << QPoint(106, 250) << int(WindowTitleBar::LeftEdge) << int(Qt::SizeHorCursor);
        QTest::newRow("7 inside the left edge") << QPoint(107, 250) << int(WindowTitleBar::NoEdge) << -1;
        QTest::newRow("right") << QPoint(499, 250) << int(WindowTitleBar::RightEdge) << int(Qt::SizeHorCursor);
        // Points outside the frame count too: 96 lies 4 pixels above the top, and 405 in the next
        // row lies 6 below the last line, 399.
        QTest::newRow("top") << QPoint(300, 96) << int(WindowTitleBar::TopEdge) << int(Qt::SizeVerCursor);
        QTest::newRow("bottom") << QPoint(300, 405) << int(WindowTitleBar::BottomEdge) << int(Qt::SizeVerCursor);
        // Near two edges at once the flags are joined. Opposite corners share a diagonal cursor,
        // so top left goes with bottom right, and top right with bottom left.
        QTest::newRow("top left") << QPoint(101, 101) << int(WindowTitleBar::TopEdge | WindowTitleBar::LeftEdge)
                                  << int(Qt::SizeFDiagCursor);
        QTest::newRow("bottom right") << QPoint(498, 398) << int(WindowTitleBar::BottomEdge | WindowTitleBar::RightEdge)
                                      << int(Qt::SizeFDiagCursor);
        QTest::newRow("top right") << QPoint(498, 101) << int(WindowTitleBar::TopEdge | WindowTitleBar::RightEdge)
                                   << int(Qt::SizeBDiagCursor);
        QTest::newRow("bottom left") << QPoint(101, 398) << int(WindowTitleBar::BottomEdge | WindowTitleBar::LeftEdge)
                                     << int(Qt::SizeBDiagCursor);
    }
    void edgesAndCursors()
    {
        QFETCH(QPoint, point);
        QFETCH(int, edges);
        QFETCH(int, cursor);
        // Built from two corner points, both included, which makes it 400 by 300.
        const QRect frame(QPoint(100, 100), QPoint(499, 399));
        QCOMPARE(WindowTitleBar::edgesAt(frame, point), edges);
        if (cursor >= 0)
            QCOMPARE(int(WindowTitleBar::cursorForEdges(edges)), cursor);
    }

    void glyphsAreDrawn()
    {
        for (auto glyph : {WindowTitleBar::Glyph::Minimize, WindowTitleBar::Glyph::Maximize, WindowTitleBar::Glyph::Restore,
                           WindowTitleBar::Glyph::Close}) {
            const QImage image = WindowTitleBar::makeGlyphIcon(glyph, Qt::black).pixmap(16, 16).toImage();
            QCOMPARE(image.size(), QSize(16, 16));
            // A clear corner shows that the glyph has a transparent ground, so the bar's colour
            // comes through around it.
            QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
            bool drawn = false;
            // Stops at the first pixel that is not fully transparent; one is enough to tell a
            // drawn glyph from an empty picture.
            for (int x = 0; x < 16 && !drawn; ++x)
                for (int y = 0; y < 16 && !drawn; ++y)
                    drawn = image.pixelColor(x, y).alpha() > 0;
            QVERIFY(drawn);
        }
    }

    // The minimise, maximise and close glyphs stand out of the bar under them at 3:1 or more
    // under every theme, also in a window that was opened under another theme.
    void glyphsStandOutOfTheBar_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("theme");
        // Two rows per theme: one alone, one with another theme set before the window opens. That
        // other theme is "tarvel", except for "tarvel" itself, which follows "bright".
        for (const QString& theme : ThemeContrast::everyBuiltInTheme()) {
            QTest::newRow(qPrintable(theme)) << QString() << theme;
            const QString before = theme == QLatin1String("tarvel") ? QStringLiteral("bright") : QStringLiteral("tarvel");
            QTest::newRow(qPrintable(before + QStringLiteral(" then ") + theme)) << before << theme;
        }
    }
    void glyphsStandOutOfTheBar()
    {
        QFETCH(QString, before);
        QFETCH(QString, theme);
        ThemeTestServices services;
        std::unique_ptr<ThemeContrast::ThemeScope> first;
        // Lives to the end of the test. The theme under test is set later and ends first, so the
        // two scopes nest, with the dialog's life between them.
        if (!before.isEmpty())
            first = std::make_unique<ThemeContrast::ThemeScope>(before);
        QDialog dialog;
        new QVBoxLayout(&dialog);
        WindowTitleBar::applyTo(&dialog, true);
        dialog.resize(400, 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Set when the dialog is already on the screen, so in both kinds of row the bar has to
        // recolour glyphs it has made before.
        ThemeContrast::ThemeScope scope(theme);
        // Lets work queued by the theme change run before the buttons are drawn.
        QCoreApplication::processEvents();
        QStringList faint;
        for (const char* name : {"windowMinimizeButton", "windowMaximizeButton", "windowCloseButton"}) {
            auto* button = dialog.findChild<QToolButton*>(QString::fromLatin1(name));
            QVERIFY2(button, name);
            const QIcon icon = button->icon();
            const QImage drawn = ThemeContrast::shown(button);
            // The button is drawn with and without its icon, and the contrast is taken between the
            // two pictures, so that the glyph is measured against what really lies under it. The
            // icon is then put back for the screenshot.
            button->setIcon(QIcon());
            const double contrast = ThemeContrast::strongest(drawn, ThemeContrast::shown(button));
            button->setIcon(icon);
            // Faint glyphs are gathered instead of failing at the first, so one message names them
            // all, for example "windowCloseButton at 2.41:1". Exactly 3.0 passes.
            if (contrast < 3.0)
                faint << QStringLiteral("%1 at %2:1").arg(QLatin1String(name)).arg(contrast, 0, 'f', 2);
        }
        // Both rows of a theme would write the same picture name, so just the row without an
        // earlier theme saves one.
        if (before.isEmpty())
            UiShots::save(&dialog, QStringLiteral("WindowTitleBar-") + theme);
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(WindowTitleBarTest)
#include "tst_WindowTitleBar.moc"
