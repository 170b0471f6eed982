#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "ShownToolTip.h"
#include "widgets/ButtonText.h"

// A push button made to fit: narrower than its text, it shows the text shortened and whole in its
// tip; with room, as it is.
class ButtonTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shortensOnlyWhenNarrow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ownTip");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shortened");
        const QString long_ = QStringLiteral("Create recommended instance: no Minecraft versions could be loaded");
        QTest::newRow("long, narrow") << long_ << QString() << 300 << true;
        QTest::newRow("long, narrow, with a tip of its own") << long_ << QStringLiteral("Connection refused") << 300 << true;
        QTest::newRow("long, with room") << long_ << QString() << 1000 << false;
        QTest::newRow("short, at its least") << QStringLiteral("&Back") << QString() << 0 << false;
        QTest::newRow("markup, narrow") << QStringLiteral("Join <b>bold</b> <img src=x> and a long tail of words after it") << QString()
                                        << 250 << true;
    }

    void shortensOnlyWhenNarrow()
    {
        QFETCH(QString, text);
        QFETCH(QString, ownTip);
        QFETCH(int, width);
        QFETCH(bool, shortened);
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* button = new QPushButton(QStringLiteral("Loading..."), &window);
        button->setToolTip(ownTip);
        layout->addWidget(button);
        ButtonText::fitToWidth(button);
        // The text comes after, as a page sets it once its list has loaded or failed.
        button->setText(text);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A window of a long button may be made narrow; one of a short button keeps it whole.
        if (button->fontMetrics().horizontalAdvance(text) > button->fontMetrics().averageCharWidth() * 20)
            QVERIFY(window.minimumSizeHint().width() < button->sizeHint().width());
        else
            QCOMPARE(button->minimumWidth(), 0);
        window.resize(std::max(width, window.minimumSizeHint().width()), window.height());
        QTRY_COMPARE(window.width(), std::max(width, window.minimumSizeHint().width()));
        QCoreApplication::processEvents();
        QCOMPARE(ButtonText::isShortened(button), shortened);
        QCOMPARE(button->text(), text);
        const QString shown = ButtonText::shownText(button);
        const QString tip = shownToolTip(ButtonText::toolTip(button));
        if (shortened) {
            QVERIFY2(shown.endsWith(QStringLiteral("\u2026")), qPrintable(shown));
            QVERIFY(shown.size() < text.size());
            QVERIFY2(tip.contains(text), qPrintable(tip));
            if (!ownTip.isEmpty())
                QVERIFY(tip.contains(ownTip));
        } else {
            QCOMPARE(shown, text);
            QCOMPARE(ButtonText::toolTip(button), ownTip);
        }
        // It paints, shortened or not.
        QVERIFY(!button->grab().isNull());
    }

    // A least width its owner set stays the least.
    void ownLeastWidthHolds()
    {
        QPushButton button(QStringLiteral("A text long enough to be shortened on a narrow screen, surely"));
        button.setMinimumWidth(260);
        ButtonText::fitToWidth(&button);
        QVERIFY(button.minimumWidth() >= 260);
        QVERIFY(button.minimumWidth() < button.sizeHint().width());
    }
};

QTEST_MAIN(ButtonTextTest)
#include "tst_ButtonText.moc"
