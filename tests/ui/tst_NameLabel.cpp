#include <QHBoxLayout>
#include <QTest>
#include <QWidget>

#include "ShownToolTip.h"
#include "widgets/NameLabel.h"

// A name from outside in a label: shortened to its place with the whole name in its tip, as
// written, and never asking its window for the name's whole width.
class NameLabelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shortenedWithTheWholeInItsTip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("long") << QString(120, QLatin1Char('W'));
        QTest::newRow("markup") << QStringLiteral("<b>bold</b> <img src=\"/etc/hostname\"> ") + QString(80, QLatin1Char('W'));
        QTest::newRow("ampersands") << QStringLiteral("Fish && &Chips ") + QString(80, QLatin1Char('W'));
    }
    void shortenedWithTheWholeInItsTip()
    {
        QFETCH(QString, name);
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* label = new NameLabel(&window);
        row->addWidget(label);
        // Set through QLabel, as callers that hold a QLabel do.
        static_cast<QLabel*>(label)->setText(name);
        QVERIFY(window.minimumSizeHint().width() < 200);
        window.resize(200, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(label->text(), name);
        QVERIFY(label->isShortened());
        QVERIFY(label->shownText().endsWith(QChar(0x2026)));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->shownText()) <= label->contentsRect().width());
        QTRY_COMPARE(shownToolTip(label->toolTip()), name);

        // With room for the whole, it shows the whole and has no tip.
        window.resize(label->fontMetrics().horizontalAdvance(name) + 80, 40);
        QTRY_VERIFY(!label->isShortened());
        QTRY_COMPARE(label->toolTip(), QString());
    }
};

QTEST_MAIN(NameLabelTest)
#include "tst_NameLabel.moc"
