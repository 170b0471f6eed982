/*
 * Converts between gamma-encoded RGB and hue, chroma and luma. The constructor expands the gamma
 * before it measures anything, and qColor() rebuilds linear channels and compresses them again, so
 * all the arithmetic between works on linear light. The fields may be changed between the two
 * steps, because qColor() wraps the hue and clamps chroma and luma itself.
 */
#include "KHCY.h"

#include <cmath>

namespace {

constexpr double Gamma = 2.2;
constexpr double InverseGamma = 0.45454545454545453;
constexpr double WeightRed = 0.2126;
constexpr double WeightGreen = 0.7152;
constexpr double WeightBlue = 0.0722;

double normalize(double value)
{
    if (value > 0.0 && value < 1.0)
        return value;
    return value <= 0.0 ? 0.0 : 1.0;
}

double expandGamma(double value)
{
    return std::pow(normalize(value), Gamma);
}

double compressGamma(double value)
{
    return std::pow(normalize(value), InverseGamma);
}

double lumag(double r, double g, double b)
{
    return r * WeightRed + g * WeightGreen + b * WeightBlue;
}

}  // namespace

KHCY::KHCY(const QColor& color)
{
    const double r = expandGamma(color.redF());
    const double g = expandGamma(color.greenF());
    const double b = expandGamma(color.blueF());
    a = color.alphaF();

    y = lumag(r, g, b);

    const double p = std::max(std::max(r, g), b);
    const double n = std::min(std::min(r, g), b);
    // The six is the number of hue sectors, so the quotients come out in turns: pure blue gives
    // 2/3. Red with more blue than green gives a negative hue, which qColor() wraps.
    const double d = 6.0 * (p - n);
    if (n == p)
        h = 0.0;
    else if (r == p)
        h = (g - b) / d;
    else if (g == p)
        h = (b - r) / d + 1.0 / 3.0;
    else
        h = (r - g) / d + 2.0 / 3.0;

    // Greys are split off because black and white would divide by zero below. Otherwise chroma is
    // the larger share of the way to black or white: 1 for pure red.
    if (r == g && g == b)
        c = 0.0;
    else
        c = std::max((y - n) / y, (p - y) / (1 - y));
}

QColor KHCY::qColor() const
{
    double hue = std::isnan(h) ? 0.0 : std::fmod(h, 1.0);
    if (hue < 0.0)
        hue += 1.0;
    // An infinite hue passes the first NaN test, but fmod() turns it into NaN.
    if (std::isnan(hue))
        hue = 0.0;
    const double chroma = normalize(c);
    const double luma = normalize(y);

    // In each sector t is the middle channel of the fully saturated hue and m that colour's luma.
    // A hue of 1/12 gives s = 0.5, t = 0.5 and m = 0.2126 + 0.3576 = 0.5702.
    const double s = 6.0 * hue;
    double t;
    double m;
    if (s < 1.0) {
        t = s;
        m = WeightRed + WeightGreen * t;
    } else if (s < 2.0) {
        t = 2.0 - s;
        m = WeightGreen + WeightRed * t;
    } else if (s < 3.0) {
        t = s - 2.0;
        m = WeightGreen + WeightBlue * t;
    } else if (s < 4.0) {
        t = 4.0 - s;
        m = WeightBlue + WeightGreen * t;
    } else if (s < 5.0) {
        t = s - 4.0;
        m = WeightBlue + WeightRed * t;
    } else {
        t = 6.0 - s;
        m = WeightRed + WeightBlue * t;
    }

    double tp;
    double to;
    double tn;
    // Chroma is scaled so that the channels stay in range: at full chroma a darker colour has its
    // weakest channel at 0, a lighter one its strongest at 1. m runs from 0.0722 to 0.9278, so
    // neither divisor reaches zero.
    if (m >= luma) {
        tp = luma + luma * chroma * (1.0 - m) / m;
        to = luma + luma * chroma * (t - m) / m;
        tn = luma - (luma * chroma);
    } else {
        tp = luma + (1.0 - luma) * chroma;
        to = luma + (1.0 - luma) * chroma * (t - m) / (1.0 - m);
        tn = luma - (1.0 - luma) * chroma * m / (1.0 - m);
    }

    double r;
    double g;
    double b;
    if (s < 1.0) {
        r = tp, g = to, b = tn;
    } else if (s < 2.0) {
        r = to, g = tp, b = tn;
    } else if (s < 3.0) {
        r = tn, g = tp, b = to;
    } else if (s < 4.0) {
        r = tn, g = to, b = tp;
    } else if (s < 5.0) {
        r = to, g = tn, b = tp;
    } else {
        r = tp, g = tn, b = to;
    }
    return QColor::fromRgbF(float(compressGamma(r)), float(compressGamma(g)), float(compressGamma(b)), float(a));
}

double KHCY::luma(const QColor& color)
{
    return lumag(expandGamma(color.redF()), expandGamma(color.greenF()), expandGamma(color.blueF()));
}
