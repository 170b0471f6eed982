/*
 * Mixes, tints and compares colours without keeping any state. Plain mixing works on the encoded
 * channels, while tinting, lightening and darkening go through KHCY to control luma separately.
 * Two measures of brightness are in use: luma() steers the tint, and contrast() computes its own
 * luminance for legibility decisions.
 */
#include "Rainbow.h"

#include <cmath>

#include "KHCY.h"

namespace Rainbow {

namespace {

double normalize(double value)
{
    if (value > 0.0 && value < 1.0)
        return value;
    return value <= 0.0 ? 0.0 : 1.0;
}

double mixReal(double a, double b, double bias)
{
    return a + (b - a) * bias;
}

// The order of the arguments does not matter. The 0.05 keeps black from dividing by zero and caps
// the ratio at 1.05 / 0.05 = 21.
double contrastRatio(double y1, double y2)
{
    return y1 > y2 ? (y1 + 0.05) / (y2 + 0.05) : (y2 + 0.05) / (y1 + 0.05);
}

QColor tintHelper(const QColor& base, double baseLuma, const QColor& color, double amount)
{
    // The small exponent lets the hue arrive well before the brightness: an amount of 0.5 mixes
    // about 81% of the colour in, while the luma goes only halfway.
    KHCY result(mix(base, color, std::pow(amount, 0.3)));
    result.y = mixReal(baseLuma, result.y, amount);
    return result.qColor();
}

}  // namespace

double luma(const QColor& color)
{
    return KHCY::luma(color);
}

QColor mix(const QColor& c1, const QColor& c2, double bias)
{
    // A NaN bias counts as 0, and the end points return their colour untouched by rounding.
    if (std::isnan(bias) || bias <= 0.0)
        return c1;
    if (bias >= 1.0)
        return c2;
    const double r = mixReal(c1.redF(), c2.redF(), bias);
    const double g = mixReal(c1.greenF(), c2.greenF(), bias);
    const double b = mixReal(c1.blueF(), c2.blueF(), bias);
    const double a = mixReal(c1.alphaF(), c2.alphaF(), bias);
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

QColor tint(const QColor& base, const QColor& color, double amount)
{
    const double baseLuma = luma(base);
    // The cube keeps small amounts subtle: at 0.5 a full contrast of 7 gives a target of 1 + 8 *
    // 0.125 = 2.
    const double target = 1.0 + (contrastRatio(baseLuma, luma(color)) + 1.0) * amount * amount * amount;
    QColor result;
    double low = 0.0;
    double high = 1.0;
    // Bisection for the amount that meets the target, relying on contrast growing with it; twelve
    // halvings narrow the interval to 1/4096.
    for (int i = 0; i < 12; ++i) {
        const double a = 0.5 * (low + high);
        result = tintHelper(base, baseLuma, color, a);
        if (contrastRatio(baseLuma, luma(result)) > target)
            high = a;
        else
            low = a;
    }
    return result;
}

double contrast(const QColor& a, const QColor& b)
{
    // Relative luminance from the exact sRGB curve: the perceived luma above rounds it off, which
    // near the threshold is the difference between a text that reads and one that does not.
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double channel) { return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    return contrastRatio(luminance(a), luminance(b));
}

QColor textOn(const QColor& fill, const QColor& preferred)
{
    if (contrast(fill, preferred) >= 4.5)
        return preferred;
    return contrast(fill, Qt::black) >= contrast(fill, Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
}

QColor lighten(const QColor& color, double ky, double kc)
{
    KHCY value(color);
    // The distance to white shrinks by ky: a luma of 0.4 with ky 0.5 becomes 0.7. A kc of 1 keeps
    // the chroma, and 0 makes it full.
    value.y = 1.0 - normalize((1.0 - value.y) * (1.0 - ky));
    value.c = 1.0 - normalize((1.0 - value.c) * kc);
    return value.qColor();
}

QColor darken(const QColor& color, double ky, double kc)
{
    KHCY value(color);
    // Here ky shrinks the distance to black: a luma of 0.4 with ky 0.5 becomes 0.2. A kc of 1
    // keeps the chroma, and 0 leaves a grey.
    value.y = normalize(value.y * (1.0 - ky));
    value.c = normalize(value.c * kc);
    return value.qColor();
}

}  // namespace Rainbow
