// The title bar on a real X11 window: its edge cursor and resize logic need an active window
// with a native handle, which the offscreen platform cannot give. Runs its own Xvfb.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

#include "UiShots.h"
#include "XvfbDisplay.h"
#include "widgets/WindowTitleBar.h"

// Each test gets a new, active window from init, and cleanup removes it. The bar shows its resize
// cursor as the application's override cursor, which is shared by all windows, so the tests read
// it there and not from the widget.
class WindowTitleBarX11Test : public QObject {
    Q_OBJECT

    QDialog* m_dialog = nullptr;

private Q_SLOTS:
    void init()
    {
        m_dialog = new QDialog;
        auto* layout = new QVBoxLayout(m_dialog);
        layout->addWidget(new QLabel(QStringLiteral("content"), m_dialog));
        m_dialog->setWindowTitle(QStringLiteral("Real window"));
        WindowTitleBar::applyTo(m_dialog, true);
        m_dialog->setGeometry(200, 200, 400, 300);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
        m_dialog->activateWindow();
        // Must come last: the tests move the mouse at once and count on an active window.
        QVERIFY(QTest::qWaitForWindowActive(m_dialog));
    }
    void cleanup()
    {
        // Override cursors form a stack, so one call may not clear it. A cursor left by a failed
        // test would otherwise make the next one pass or fail wrongly.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        delete m_dialog;
    }

    void edgeShowsAResizeCursorAndTheMiddleDoesNot()
    {
        QVERIFY(m_dialog->windowHandle());
        auto* content = m_dialog->findChild<QWidget*>(QStringLiteral("customTitleBarContent"));
        const QRect frame = m_dialog->frameGeometry();
        // 3 pixels inside the right edge, half way down.
        const QPoint nearRight = content->mapFromGlobal(QPoint(frame.right() - 3, frame.center().y()));
        // The move goes to the content widget, not to the bar, so edges must be noticed over the
        // content as well.
        QTest::mouseMove(content, nearRight);
        QTRY_VERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::SizeHorCursor);
        UiShots::save(m_dialog, QStringLiteral("WindowTitleBar-X11"));
        QTest::mouseMove(content, content->rect().center());
        QTRY_VERIFY(!QApplication::overrideCursor());
    }

    void pressOnAnEdgeStartsAResizeAndDropsTheCursor()
    {
        auto* content = m_dialog->findChild<QWidget*>(QStringLiteral("customTitleBarContent"));
        const QRect frame = m_dialog->frameGeometry();
        // Two pixels inside both the right and the bottom edge, so the two edges combine into the
        // diagonal cursor.
        const QPoint corner = content->mapFromGlobal(QPoint(frame.right() - 2, frame.bottom() - 2));
        QTest::mouseMove(content, corner);
        QTRY_VERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::SizeFDiagCursor);
        QTest::mousePress(content, Qt::LeftButton, {}, corner);
        // Checked without waiting: the press itself has to drop the cursor.
        QVERIFY(!QApplication::overrideCursor());
        QTest::mouseRelease(content, Qt::LeftButton, {}, corner);
    }

    void fixedSizeWindowGetsNoResizeCursor()
    {
        QDialog fixed;
        fixed.setFixedSize(300, 200);
        WindowTitleBar::applyTo(&fixed, false);
        fixed.move(300, 300);
        fixed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixed));
        fixed.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fixed));
        auto* content = fixed.findChild<QWidget*>(QStringLiteral("customTitleBarContent"));
        const QRect frame = fixed.frameGeometry();
        QTest::mouseMove(content, content->mapFromGlobal(QPoint(frame.right() - 2, frame.center().y())));
        // A waiting check for "no cursor" would pass at once, so the bar first gets 50 ms in which
        // it could wrongly set one.
        QTest::qWait(50);
        QVERIFY(!QApplication::overrideCursor());
    }
};

int main(int argc, char** argv)
{
    XvfbDisplay display;
    if (!display.start()) {
        std::printf("SKIP: Xvfb is not available\n");
        // Zero counts as success, so a machine without Xvfb does not fail the run; the printed
        // line tells of the skip.
        return 0;
    }
    int result = 0;
    {
        // The application connects to the display when it is constructed, so the display has to be
        // running first. The inner block destroys the application before the display is stopped.
        QApplication app(argc, argv);
        WindowTitleBarX11Test test;
        result = QTest::qExec(&test, argc, argv);
    }
    display.stop();
    return result;
}

#include "tst_WindowTitleBarX11.moc"
