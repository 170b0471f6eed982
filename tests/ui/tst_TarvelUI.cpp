/*
 * Checks the Tarvel::UI helpers on live widgets: the hover glow of a button, the cross-fade of a
 * stacked widget, the rounded mask of a window and the pixel font. The tests with widgets create a
 * ThemeTestServices before the widgets, so the settings are there when a helper is attached and
 * outlive the widgets on the stack. Helper objects are looked up through the widget's direct
 * children. States reached by an animation are polled with QTRY macros, while plain QCOMPARE and
 * QVERIFY mark what must hold as soon as a call returns.
 */
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "ThemeTestServices.h"
#include "widgets/TarvelHoverAnimator.h"
#include "widgets/TarvelHoverGlow.h"
#include "widgets/TarvelUI.h"

namespace {

TarvelHoverAnimator* animatorOf(QWidget* button)
{
    // Gives nullptr when no animator hangs directly on the button, so the glow test verifies the
    // result before using it.
    return button->findChild<TarvelHoverAnimator*>(QString(), Qt::FindDirectChildrenOnly);
}

QList<QLabel*> overlaysOf(QStackedWidget& stack)
{
    // The pages of the stack are QLabels and direct children too; the object name is what keeps
    // them out of the count.
    return stack.findChildren<QLabel*>(QStringLiteral("tarvelFadeOverlay"), Qt::FindDirectChildrenOnly);
}

void sendEnter(QWidget* widget)
{
    // Sending the event directly runs the handlers before the call returns and does not depend on
    // where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(widget, &enter);
}

void sendLeave(QWidget* widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

}  // namespace

class TarvelUITest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hoverGlowFollowsTheButton()
    {
        ThemeTestServices services;
        QPushButton button(QStringLiteral("OK"));
        button.resize(120, 30);
        Tarvel::UI::attachHoverAnimation(&button);
        button.show();
        auto* animator = animatorOf(&button);
        QVERIFY(animator);
        auto* glow = animator->glow();
        QCOMPARE(glow->geometry(), QRect(0, 0, 120, 30));
        // The glow covers the whole button, so without this attribute it would receive the clicks
        // meant for the button.
        QVERIFY(glow->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(animator->opacity(), 0.0);

        sendEnter(&button);
        QTRY_COMPARE(animator->opacity(), TarvelHoverAnimator::HoverOpacity);
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_COMPARE(animator->opacity(), TarvelHoverAnimator::PressedOpacity);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_COMPARE(animator->opacity(), TarvelHoverAnimator::HoverOpacity);
        sendLeave(&button);
        QTRY_COMPARE(animator->opacity(), 0.0);

        // Compared without polling: the glow has to take the new size while the button's resize is
        // handled.
        button.resize(200, 40);
        QCOMPARE(glow->geometry(), QRect(0, 0, 200, 40));
    }

    void disabledButtonGlowsNot()
    {
        ThemeTestServices services;
        QPushButton button(QStringLiteral("OK"));
        Tarvel::UI::attachHoverAnimation(&button);
        button.show();
        auto* animator = animatorOf(&button);
        sendEnter(&button);
        QTRY_COMPARE(animator->opacity(), TarvelHoverAnimator::HoverOpacity);
        // No leave event is sent, so the fade to 0 can come from the disabling alone.
        button.setEnabled(false);
        QTRY_COMPARE(animator->opacity(), 0.0);
        sendEnter(&button);
        // Waits 40 ms longer than a full fade; a glow wrongly started by the second enter event
        // would show by then.
        QTest::qWait(TarvelHoverAnimator::DurationMs + 40);
        QCOMPARE(animator->opacity(), 0.0);
    }

    void animationsOffLeaveTheGlowDark()
    {
        ThemeTestServices services;
        services.set(QStringLiteral("AnimatedUIEnabled"), false);
        QPushButton button(QStringLiteral("OK"));
        Tarvel::UI::attachHoverAnimation(&button);
        button.show();
        sendEnter(&button);
        QCOMPARE(animatorOf(&button)->opacity(), 0.0);
    }

    void nullButtonIsIgnored() { Tarvel::UI::attachHoverAnimation(nullptr); }

    void crossFadeLeavesOneOverlay()
    {
        ThemeTestServices services;
        QStackedWidget stack;
        stack.resize(200, 100);
        stack.addWidget(new QLabel(QStringLiteral("one")));
        stack.addWidget(new QLabel(QStringLiteral("two")));
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));

        Tarvel::UI::crossFadeStackedWidget(&stack, [&] { stack.setCurrentIndex(1); });
        QCOMPARE(stack.currentIndex(), 1);
        QCOMPARE(overlaysOf(stack).size(), 1);
        // Starts while the first fade is still running. The count must stay 1, so overlays do not
        // pile up when pages are switched quickly.
        Tarvel::UI::crossFadeStackedWidget(&stack, [&] { stack.setCurrentIndex(0); });
        QCOMPARE(overlaysOf(stack).size(), 1);
        QCOMPARE(overlaysOf(stack).first()->geometry(), stack.rect());
        QTRY_COMPARE(overlaysOf(stack).size(), 0);
    }

    void crossFadeWithoutAnimationOrVisiblePage()
    {
        ThemeTestServices services;
        QStackedWidget stack;
        stack.addWidget(new QLabel(QStringLiteral("one")));
        stack.addWidget(new QLabel(QStringLiteral("two")));
        // Hidden: no snapshot, no overlay, the page still switches.
        Tarvel::UI::crossFadeStackedWidget(&stack, [&] { stack.setCurrentIndex(1); });
        QCOMPARE(stack.currentIndex(), 1);
        QCOMPARE(overlaysOf(stack).size(), 0);

        stack.show();
        // The stack is visible now, so the setting alone has to prevent the overlay.
        services.set(QStringLiteral("AnimatedUIEnabled"), false);
        Tarvel::UI::crossFadeStackedWidget(&stack, [&] { stack.setCurrentIndex(0); });
        QCOMPARE(stack.currentIndex(), 0);
        QCOMPARE(overlaysOf(stack).size(), 0);

        bool called = false;
        // Without a stack there is nothing to fade, but the switching callback must still run.
        Tarvel::UI::crossFadeStackedWidget(nullptr, [&] { called = true; });
        QVERIFY(called);
    }

    void roundedCornersOncePerWindow()
    {
        ThemeTestServices services;
        QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window.resize(300, 200);
        Tarvel::UI::attachRoundedCorners(&window, 12);
        // Attaching twice must leave a single helper object, which the count of direct children
        // below confirms.
        Tarvel::UI::attachRoundedCorners(&window, 12);
        QVERIFY(window.property("tarvelRoundedCorners").toBool());
        QCOMPARE(window.findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
        const QRegion mask = window.mask();
        QVERIFY(!mask.isEmpty());
        // With a radius of 12 the corner pixel is cut off, while (150, 100), the middle of the 300
        // x 200 window, stays inside.
        QVERIFY(!mask.contains(QPoint(0, 0)));
        QVERIFY(mask.contains(QPoint(150, 100)));

        window.show();
        window.showMaximized();
        // An empty region means no mask at all: a maximized window fills its corners, and
        // restoring it must bring the mask back.
        QTRY_VERIFY(window.mask().isEmpty());
        window.showNormal();
        QTRY_VERIFY(!window.mask().isEmpty());
    }

    void roundedCornersSwitchedOff()
    {
        ThemeTestServices services;
        services.set(QStringLiteral("RoundedWindowCorners"), false);
        QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window.resize(300, 200);
        Tarvel::UI::attachRoundedCorners(&window, 12);
        // An invalid property was never set, which is stricter than finding it false.
        QVERIFY(!window.property("tarvelRoundedCorners").isValid());
        QVERIFY(window.mask().isEmpty());
    }

    void pixelFontFallsBackToTheApplicationFontInBold()
    {
        for (int size : {8, 12, 24}) {
            const QFont font = Tarvel::UI::pixelFont(size, true);
            QCOMPARE(font.pointSize(), size);
            QCOMPARE(font.weight(), QFont::Bold);
            QCOMPARE(font.family(), QApplication::font().family());
        }
    }
};

QTEST_MAIN(TarvelUITest)
#include "tst_TarvelUI.moc"
