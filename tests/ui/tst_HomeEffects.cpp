/*
 * Checks the two small effects of the home page, the passing notice and the busy spinner, by their
 * geometry, attributes and drawn pixels. A notice is made by Toast::show(), which attaches it to
 * the window of the given widget, takes its colours from the palette and removes itself after
 * fading. The spinner is drawn into an image before its animation has moved, so that its starting
 * position can be read from single pixels.
 */
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "ThemeContrast.h"
#include "ThemeTestServices.h"
#include "widgets/TarvelSpinner.h"
#include "widgets/Toast.h"

class HomeEffectsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Without a widget there is no window to attach the notice to, so the result is null instead
    // of a free-floating notice.
    void nullWidgetShowsNothing() { QVERIFY(!Toast::show(nullptr, QStringLiteral("nothing"), 2000)); }

    void toastSitsOverTheWindowWithoutTakingFocusOrClicks()
    {
        QWidget window;
        window.resize(640, 480);
        auto* layout = new QVBoxLayout(&window);
        auto* field = new QLineEdit(&window);
        layout->addWidget(field);
        window.show();
        // A widget holds the keyboard focus only in an active window, so without this wait the
        // focus check further down would mean nothing.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();

        // Called with the line edit, yet the notice must belong to the window around it. The
        // QPointer turns null when the notice deletes itself, which is what the end of the test
        // waits for.
        QPointer<Toast> toast = Toast::show(field, QStringLiteral("Copied"), 2000);
        QVERIFY(toast);
        QCOMPARE(toast->parentWidget(), &window);
        QVERIFY(toast->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(toast->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(toast->windowFlags().testFlag(Qt::ToolTip));
        QCOMPARE(toast->text(), QStringLiteral("Copied"));
        const QPoint bottom = window.mapToGlobal(QPoint(window.width() / 2, window.height()));
        // The notice is centred with its lower edge 48 pixels above the bottom of the window. If
        // it were 100 by 30 over this 640 by 480 window, it would sit 270 pixels from the left and
        // 480 - 30 - 48 = 402 from the top.
        QCOMPARE(toast->pos(), QPoint(bottom.x() - toast->width() / 2, bottom.y() - toast->height() - 48));
        QVERIFY(field->hasFocus());

        // It fades and deletes itself.
        toast->startFadeOut();
        QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 3000);
    }

    // A dialog is a window of its own, so a notice asked for from inside it must be attached to
    // the dialog and placed by its lower edge, not by that of the larger main window behind it.
    void toastInADialogBelongsToTheDialog()
    {
        QWidget main;
        main.resize(800, 600);
        main.show();
        QDialog dialog(&main);
        dialog.resize(300, 200);
        auto* inner = new QLabel(&dialog);
        dialog.show();
        Toast* toast = Toast::show(inner, QStringLiteral("Saved"), 2000);
        QCOMPARE(toast->parentWidget(), &dialog);
        const QPoint bottom = dialog.mapToGlobal(QPoint(dialog.width() / 2, dialog.height()));
        QCOMPARE(toast->y() + toast->height(), bottom.y() - 48);
    }

    void toastFollowsThePalette_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        QTest::newRow("dark") << QColor(0x20, 0x20, 0x24) << QColor(0xee, 0xee, 0xee);
        QTest::newRow("light") << QColor(0xff, 0xff, 0xdc) << QColor(0x10, 0x10, 0x10);
    }

    // The notice takes its colours from the tool tip roles of the widget's palette, so these are
    // set on the window before the notice is made.
    void toastFollowsThePalette()
    {
        QFETCH(QColor, base);
        QFETCH(QColor, text);
        QWidget window;
        QPalette palette = window.palette();
        palette.setColor(QPalette::ToolTipBase, base);
        palette.setColor(QPalette::ToolTipText, text);
        window.setPalette(palette);
        window.resize(400, 300);
        window.show();
        Toast* toast = Toast::show(&window, QStringLiteral("Theme"), 2000);
        const QString sheet = toast->findChild<QLabel*>()->styleSheet();
        QVERIFY2(sheet.contains(QStringLiteral("background-color: ") + base.name()), qPrintable(sheet));
        // The text "color: " also occurs within "background-color: ", but there the fill colour
        // follows it. As fill and text differ in both rows, this matches only the text colour.
        QVERIFY2(sheet.contains(QStringLiteral("color: ") + text.name()), qPrintable(sheet));
    }

    // Drawn as the notice appears, under each built-in theme, its text stands out of its fill.
    void toastReadsUnderEveryTheme_data()
    {
        QTest::addColumn<QString>("theme");
        for (const QString& theme : ThemeContrast::builtInThemes())
            QTest::newRow(qPrintable(theme)) << theme;
    }
    void toastReadsUnderEveryTheme()
    {
        QFETCH(QString, theme);
        ThemeTestServices services;
        // The theme has to be in force before the window and the notice are created, and it stays
        // so until the scope ends.
        ThemeContrast::ThemeScope scope(theme);
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Toast* toast = Toast::show(&window, QStringLiteral("Instance name copied to clipboard."), 2000);
        auto* label = toast->findChild<QLabel*>();
        // An emptied label would want a smaller size. Fixing it keeps the two pictures the same
        // size, so they can be compared pixel by pixel.
        label->setFixedSize(label->size());
        const QImage drawn = label->grab().toImage();
        label->setText(QString());
        // The second picture is the same label without its text, so what differs between the two
        // is the text, and the contrast is measured where it was drawn.
        const double contrast = ThemeContrast::strongest(drawn, label->grab().toImage());
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1:1").arg(contrast, 0, 'f', 1)));
    }

    void spinnerStartsAtTwelveOClock()
    {
        QWidget host;
        QPalette palette = host.palette();
        // The two colours are far apart and known, so the drawing does not depend on the desktop's
        // own palette.
        palette.setColor(QPalette::Highlight, QColor(255, 0, 0));
        palette.setColor(QPalette::Window, QColor(0, 0, 0));
        host.setPalette(palette);
        auto* spinner = new TarvelSpinner(&host);
        QCOMPARE(spinner->size(), QSize(18, 18));
        QVERIFY(spinner->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Read before events are processed, so the animation has not advanced and the picture
        // below shows the starting position.
        QCOMPARE(spinner->angle(), 0);
        QImage image(18, 18, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Empty render flags leave out the window background. The image was filled with
        // transparency, so the alpha of a pixel tells how strongly the spinner itself drew there.
        spinner->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        // The arc runs clockwise from 12 to past 3 o'clock; the rest of the ring is faint.
        const int arcTop = qAlpha(image.pixel(9, 1));
        const int arcRight = qAlpha(image.pixel(16, 9));
        // In the 18 by 18 image the points at (9, 1), (16, 9) and (1, 9) lie on the ring at 12, 3
        // and 9 o'clock.
        const int ringLeft = qAlpha(image.pixel(1, 9));
        QVERIFY2(arcTop > 2 * ringLeft, qPrintable(QStringLiteral("%1 %2").arg(arcTop).arg(ringLeft)));
        QVERIFY2(arcRight > 2 * ringLeft, qPrintable(QStringLiteral("%1 %2").arg(arcRight).arg(ringLeft)));
        // The faint part must still be there; a ring that is not drawn at all would pass the two
        // comparisons above.
        QVERIFY(ringLeft > 0);
        // Once events run, the angle has to start growing by itself.
        QTRY_VERIFY(spinner->angle() > 0);
    }
};

QTEST_MAIN(HomeEffectsTest)
#include "tst_HomeEffects.moc"
