/*
 * Checks that colours survive a trip through KHCY and back to QColor, and that Rainbow's mix,
 * lighten, darken, tint and luma keep their limits on ordinary, out-of-range and NaN input.
 * Colours that went through floating point are compared with near(), exact results with QCOMPARE.
 */
#include <QTest>

#include <cmath>

#include "themes/KHCY.h"
#include "themes/Rainbow.h"

namespace {

// Compares the four 8-bit channels one by one; the default tolerance of 1 absorbs rounding, so 127
// and 128 match while 126 and 128 do not.
bool near(const QColor& a, const QColor& b, int tolerance = 1)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

}  // namespace

class RainbowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hues_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<double>("hue");
        QTest::newRow("red") << QColor(255, 0, 0) << 0.0;
        // Hue is a fraction of the full circle, so green at 120 degrees is 1/3 and blue at 240
        // degrees is 2/3.
        QTest::newRow("green") << QColor(0, 255, 0) << 1.0 / 3.0;
        QTest::newRow("blue") << QColor(0, 0, 255) << 2.0 / 3.0;
    }
    void hues()
    {
        QFETCH(QColor, color);
        QFETCH(double, hue);
        const KHCY value(color);
        QVERIFY(std::abs(value.h - hue) < 1e-9);
        QVERIFY(near(value.qColor(), color));
    }

    void redWithMoreBlueHasANegativeHueThatWraps()
    {
        // Blue exceeds green here, so the hue lies just below red and comes out negative instead
        // of near 1.
        const QColor color(255, 0, 128);
        const KHCY value(color);
        QVERIFY(value.h < 0);
        QVERIFY(near(value.qColor(), color));
        KHCY wrapped = value;
        // Adding whole turns must not change the colour, so the way back has to reduce the hue to
        // one turn.
        wrapped.h += 3.0;
        QVERIFY(near(wrapped.qColor(), color));
    }

    void greysRoundTrip()
    {
        for (int level : {0, 17, 128, 200, 255}) {
            const QColor grey(level, level, level);
            const KHCY value(grey);
            QCOMPARE(value.h, 0.0);
            QCOMPARE(value.c, 0.0);
            QVERIFY(near(value.qColor(), grey));
        }
    }

    void outOfRangeComponentsAreClamped()
    {
        const QColor color = KHCY(0.25, 4.0, -2.0, 1.0).qColor();
        QVERIFY(color.isValid());
        QCOMPARE(color, QColor(0, 0, 0));
        QCOMPARE(KHCY(0.0, 0.0, 7.0).qColor(), QColor(255, 255, 255));
        // NaN fails ordered comparisons, so a plain range check would let it through; the result
        // must still be a valid colour.
        KHCY notANumber(std::nan(""), 0.0, 0.5);
        QVERIFY(notANumber.qColor().isValid());
    }

    void mix()
    {
        const QColor half = Rainbow::mix(Qt::black, Qt::white, 0.5);
        QVERIFY(std::abs(half.redF() - 0.5) < 1e-3);
        QVERIFY(std::abs(half.blueF() - 0.5) < 1e-3);
        QCOMPARE(half.alphaF(), 1.0);
        // The bias is held to 0..1: -1 gives the first colour, 2 the second, and NaN falls back to
        // the first.
        QCOMPARE(Rainbow::mix(Qt::red, Qt::blue, -1), QColor(Qt::red));
        QCOMPARE(Rainbow::mix(Qt::red, Qt::blue, 2), QColor(Qt::blue));
        QCOMPARE(Rainbow::mix(Qt::red, Qt::blue, std::nan("")), QColor(Qt::red));
        // An invalid colour blends like opaque black.
        QVERIFY(near(Rainbow::mix(Qt::white, QColor(), 0.5), Rainbow::mix(Qt::white, Qt::black, 0.5)));
    }

    void lightenAndDarkenByNothing()
    {
        for (const QColor& color : {QColor(124, 58, 237), QColor(20, 200, 90), QColor(128, 128, 128)}) {
            QVERIFY(near(Rainbow::lighten(color, 0, 1), color));
            QVERIFY(near(Rainbow::darken(color, 0, 1), color));
        }
        QVERIFY(Rainbow::luma(Rainbow::lighten(QColor(100, 60, 30), 0.5, 1)) > Rainbow::luma(QColor(100, 60, 30)));
        QVERIFY(Rainbow::luma(Rainbow::darken(QColor(100, 60, 30), 0.5, 1)) < Rainbow::luma(QColor(100, 60, 30)));
    }

    void tintAlwaysAnswers()
    {
        // A light base toward a saturated colour: the target may be out of reach, a colour comes back.
        const QColor tinted = Rainbow::tint(QColor(0xe6, 0xe6, 0xea), QColor(255, 0, 0), 0.5);
        QVERIFY(tinted.isValid());
        QVERIFY(tinted.red() > tinted.green());
        const QColor dark = Rainbow::tint(Qt::white, Qt::blue, 0.5);
        QVERIFY(dark.isValid());
        QVERIFY(Rainbow::luma(dark) < 1.0);
    }

    void lumaOfTheExtremes()
    {
        QCOMPARE(Rainbow::luma(Qt::black), 0.0);
        QVERIFY(std::abs(Rainbow::luma(Qt::white) - 1.0) < 1e-9);
        // Pure green's luma is its weight alone, 0.7152 as in Rec. 709, since the red and blue
        // terms are zero.
        QVERIFY(std::abs(Rainbow::luma(QColor(0, 255, 0)) - 0.7152) < 1e-9);
    }
};

QTEST_MAIN(RainbowTest)
#include "tst_Rainbow.moc"
