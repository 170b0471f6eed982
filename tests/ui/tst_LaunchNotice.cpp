#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

#include "LaunchNotice.h"

namespace {

// Frameless, so that the frame and the client area coincide and the expected places are plain numbers.
std::unique_ptr<QWidget> makeAnchor(const QRect& geometry)
{
    auto anchor = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    anchor->setGeometry(geometry);
    return anchor;
}

// Fills the notice the way its owner does: a layout on the notice itself.
QWidget* fill(LaunchNotice& notice, const QSize& contentSize)
{
    auto* layout = new QVBoxLayout(&notice);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(&notice);
    content->setFixedSize(contentSize);
    layout->addWidget(content);
    return content;
}

QPoint centredOver(const QRect& anchor, const QSize& notice)
{
    return anchor.topLeft() + QPoint((anchor.width() - notice.width()) / 2, (anchor.height() - notice.height()) / 2);
}

// Counts the events of one type that reach a widget, to wait for them to have been delivered.
class EventCounter : public QObject {
public:
    EventCounter(QWidget* watched, QEvent::Type type) : m_type(type) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

}  // namespace

class LaunchNoticeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reposition_data()
    {
        QTest::addColumn<QRect>("anchorGeometry");
        QTest::addColumn<QSize>("contentSize");
        QTest::addColumn<QPoint>("expectedPos");

        QTest::newRow("centred") << QRect(100, 100, 800, 600) << QSize(360, 80) << QPoint(320, 360);
        QTest::newRow("odd leftover rounds down") << QRect(101, 50, 401, 301) << QSize(360, 80) << QPoint(121, 160);
        QTest::newRow("wider than an anchor in the corner") << QRect(0, 0, 200, 100) << QSize(400, 150) << QPoint(0, 0);
        QTest::newRow("only the left edge clamps") << QRect(10, 300, 200, 100) << QSize(400, 50) << QPoint(0, 325);
        QTest::newRow("only the top edge clamps") << QRect(500, 5, 600, 40) << QSize(360, 120) << QPoint(620, 0);
    }

    void reposition()
    {
        QFETCH(QRect, anchorGeometry);
        QFETCH(QSize, contentSize);
        QFETCH(QPoint, expectedPos);

        auto anchor = makeAnchor(anchorGeometry);
        anchor->show();
        QVERIFY(QTest::qWaitForWindowExposed(anchor.get()));

        LaunchNotice notice(anchor.get());
        QWidget* content = fill(notice, QSize(10, 10));
        notice.reposition();
        // The contents change after the first fit, as the label's text does; the next fit follows.
        content->setFixedSize(contentSize);
        notice.reposition();

        QCOMPARE(notice.size(), contentSize);
        QCOMPARE(notice.pos(), expectedPos);
        QVERIFY(notice.windowFlags().testFlag(Qt::Dialog));
        QVERIFY(notice.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(notice.isWindow());
    }

    // What the anchor goes through, in order, and whether the notice is up afterwards. In the
    // closing rows the owner has set the flag and taken the notice down, which must stay so.
    void followsAnchorState_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("closing");
        QTest::addColumn<bool>("expectVisible");

        QTest::newRow("hidden") << QStringList{"hide"} << false << false;
        QTest::newRow("hidden then shown") << QStringList{"hide", "show"} << false << true;
        QTest::newRow("minimised") << QStringList{"minimise"} << false << false;
        QTest::newRow("minimised then restored") << QStringList{"minimise", "restore"} << false << true;
        QTest::newRow("shown minimised") << QStringList{"hide", "minimise"} << false << false;
        QTest::newRow("native minimise") << QStringList{"nativeMinimise"} << false << false;
        QTest::newRow("native minimise then restore") << QStringList{"nativeMinimise", "nativeRestore"} << false << true;
        QTest::newRow("maximised") << QStringList{"maximise"} << false << true;
        QTest::newRow("closing: hidden then shown") << QStringList{"hide", "show"} << true << false;
        QTest::newRow("closing: minimised then restored") << QStringList{"minimise", "restore"} << true << false;
        QTest::newRow("closing: native restore") << QStringList{"nativeMinimise", "nativeRestore"} << true << false;
        QTest::newRow("closing: maximised") << QStringList{"maximise"} << true << false;
    }

    void followsAnchorState()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, closing);
        QFETCH(bool, expectVisible);

        auto anchor = makeAnchor(QRect(200, 150, 640, 480));
        anchor->show();
        QVERIFY(QTest::qWaitForWindowExposed(anchor.get()));

        LaunchNotice notice(anchor.get());
        fill(notice, QSize(360, 90));
        notice.reposition();
        notice.show();
        QVERIFY(notice.isVisible());
        if (closing) {
            notice.setClosing(true);
            notice.hide();
        }

        for (const QString& step : steps) {
            if (step == "hide")
                anchor->hide();
            else if (step == "show")
                anchor->show();
            else if (step == "minimise")
                anchor->showMinimized();
            else if (step == "restore")
                anchor->showNormal();
            else if (step == "maximise")
                anchor->showMaximized();
            else if (step == "nativeMinimise")
                anchor->windowHandle()->setWindowState(Qt::WindowMinimized);
            else if (step == "nativeRestore")
                anchor->windowHandle()->setWindowState(Qt::WindowNoState);
            else
                QFAIL(qPrintable("unknown step " + step));
            QCoreApplication::processEvents();
        }

        QCOMPARE(notice.isVisible(), expectVisible);
        if (expectVisible)
            QTRY_COMPARE(notice.pos(), centredOver(anchor->frameGeometry(), notice.size()));
    }

    // The window manager minimising the window reaches the native window before the widget:
    // the notice must go at once, not only when the widget catches up.
    void nativeMinimiseActsAtOnce()
    {
        auto anchor = makeAnchor(QRect(200, 150, 640, 480));
        anchor->show();
        QVERIFY(QTest::qWaitForWindowExposed(anchor.get()));
        LaunchNotice notice(anchor.get());
        fill(notice, QSize(360, 90));
        notice.show();

        anchor->windowHandle()->setWindowState(Qt::WindowMinimized);
        QVERIFY(!notice.isVisible());
        anchor->windowHandle()->setWindowState(Qt::WindowNoState);
        QVERIFY(notice.isVisible());
    }

    void followsMovesAndResizes()
    {
        auto anchor = makeAnchor(QRect(200, 150, 640, 480));
        anchor->show();
        QVERIFY(QTest::qWaitForWindowExposed(anchor.get()));
        LaunchNotice notice(anchor.get());
        fill(notice, QSize(360, 90));
        notice.reposition();
        notice.show();

        anchor->move(400, 300);
        QTRY_COMPARE(anchor->pos(), QPoint(400, 300));
        QTRY_COMPARE(notice.pos(), QPoint(540, 495));

        anchor->resize(1000, 200);
        QTRY_COMPARE(anchor->size(), QSize(1000, 200));
        QTRY_COMPARE(notice.pos(), QPoint(720, 355));

        // Towards the corner the notice stops at the screen's edge instead of going negative.
        anchor->move(0, 0);
        anchor->resize(100, 50);
        QTRY_COMPARE(anchor->geometry(), QRect(0, 0, 100, 50));
        QTRY_COMPARE(notice.pos(), QPoint(0, 0));

        // A hidden notice is neither moved nor brought up by the anchor's moves.
        notice.hide();
        EventCounter moves(anchor.get(), QEvent::Move);
        anchor->move(300, 300);
        QTRY_VERIFY(moves.count > 0);
        QCOMPARE(notice.pos(), QPoint(0, 0));
        QVERIFY(!notice.isVisible());
    }

    void closesWithAnchor()
    {
        auto anchor = makeAnchor(QRect(200, 150, 640, 480));
        anchor->show();
        QVERIFY(QTest::qWaitForWindowExposed(anchor.get()));

        // The owner makes its notice delete itself on close.
        QPointer<LaunchNotice> notice = new LaunchNotice(anchor.get());
        notice->setAttribute(Qt::WA_DeleteOnClose);
        fill(*notice, QSize(360, 90));
        notice->show();

        anchor->close();
        QTRY_VERIFY(notice.isNull());
    }

    void outlivesItsAnchor()
    {
        auto anchor = makeAnchor(QRect(200, 150, 640, 480));
        anchor->show();
        QVERIFY(QTest::qWaitForWindowExposed(anchor.get()));
        LaunchNotice notice(anchor.get());
        QWidget* content = fill(notice, QSize(360, 90));
        notice.reposition();
        notice.show();
        const QPoint before = notice.pos();

        anchor.reset();
        QCOMPARE(notice.anchor(), nullptr);

        // Without an anchor a fit only changes the size.
        content->setFixedSize(420, 60);
        notice.reposition();
        QCOMPARE(notice.size(), QSize(420, 60));
        QCOMPARE(notice.pos(), before);
        notice.hide();
        notice.show();
        QVERIFY(notice.isVisible());
    }
};

QTEST_MAIN(LaunchNoticeTest)
#include "tst_LaunchNotice.moc"
