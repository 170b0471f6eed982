#include <QApplication>
#include <QLineEdit>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTest>

#include "themes/HintOverrideProxyStyle.h"

namespace {

// Fusion, counting the field frames it is asked to draw.
class CountingStyle : public QProxyStyle {
public:
    CountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        if (element == PE_FrameLineEdit)
            ++frames;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    mutable int frames = 0;
};

}  // namespace

// The theme style wrapper over a style that draws fields' frames itself (Fusion, as under the
// dark and bright themes).
class HintOverrideProxyStyleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A field's frame is drawn with every key typed into it; the style draws each look once, and a
    // new size, focus or palette gets a look of its own.
    void fieldFrameIsDrawnOncePerLook()
    {
        QPixmapCache::clear();
        auto* counting = new CountingStyle;
        HintOverrideProxyStyle style(counting);
        style.setObjectName(QStringLiteral("frame-test"));
        QLineEdit field;
        field.setStyle(&style);
        field.resize(600, 30);
        const QImage first = field.grab().toImage();
        QCOMPARE(counting->frames, 1);
        for (const QString& typed : {QStringLiteral("k"), QStringLiteral("ke"), QStringLiteral("key")}) {
            field.setText(typed);
            field.grab();
        }
        QCOMPARE(counting->frames, 1);
        field.clear();
        // Drawn from the copy, the frame is the frame drawn.
        QCOMPARE(field.grab().toImage(), first);

        field.resize(500, 30);
        field.grab();
        QCOMPARE(counting->frames, 2);
        QPalette other = field.palette();
        other.setColor(QPalette::Base, Qt::darkBlue);
        field.setPalette(other);
        const QImage blue = field.grab().toImage();
        QCOMPARE(counting->frames, 3);
        QVERIFY(blue != first);
        field.setEnabled(false);
        field.grab();
        field.grab();
        // A disabled field is the style's alone, drawn as it always was.
        QCOMPARE(counting->frames, 5);
    }
};

QTEST_MAIN(HintOverrideProxyStyleTest)
#include "tst_HintOverrideProxyStyle.moc"
