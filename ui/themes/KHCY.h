#pragma once

#include <QColor>

// A colour in a luma-hue-chroma space: hue in turns (wrapped on the way back), chroma, luma
// and alpha each 0 to 1. Used to change a colour's perceived brightness without shifting its hue.
class KHCY {
public:
    explicit KHCY(const QColor& color);
    KHCY(double hue, double chroma, double luma, double alpha = 1.0) : h(hue), c(chroma), y(luma), a(alpha) {}

    QColor qColor() const;

    // Perceived brightness of gamma-expanded channels (BT.709 weights).
    static double luma(const QColor& color);

    double h = 0.0;
    double c = 0.0;
    double y = 0.0;
    double a = 1.0;
};
