#pragma once

#include <QColor>

// Colour arithmetic of the themes and the skin preview: pure functions on colour values.
namespace Rainbow {

// Perceived brightness, 0 (black) to 1 (white).
double luma(const QColor& color);

// A straight blend of the gamma-encoded channels: bias 0 gives c1, 1 gives c2.
QColor mix(const QColor& c1, const QColor& c2, double bias);

// The base shifted toward the colour until it stands out from the base by a contrast that grows
// with the amount (the program passes 0.5).
QColor tint(const QColor& base, const QColor& color, double amount);

// The contrast ratio of two colours as the web's accessibility guidelines define it, 1 to 21.
double contrast(const QColor& a, const QColor& b);

// A text colour for that fill: the preferred one when it reads there at 4.5:1, else black or
// white, whichever reads better (one of them always does).
QColor textOn(const QColor& fill, const QColor& preferred);

QColor lighten(const QColor& color, double ky, double kc);
QColor darken(const QColor& color, double ky, double kc);

}  // namespace Rainbow
