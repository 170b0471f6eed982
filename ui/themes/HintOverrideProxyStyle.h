#pragma once

#include <QProxyStyle>

// Wraps every style the themes install to make three interaction hints the same everywhere:
// item views activate on double click, left and middle click jump a slider, right click pages it.
// It also draws the edge of an enabled check box, radio button, text field, spin or combo box and
// of a scroll bar's handle in a colour that stands out of the palette's window and base, which a
// style's own edge, a shade of the window, does not; and gives a command bar's overflow button a
// text line's room.
class HintOverrideProxyStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit HintOverrideProxyStyle(QStyle* style = nullptr) : QProxyStyle(style) {}

    int styleHint(StyleHint hint,
                  const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element,
                       const QStyleOption* option,
                       QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control,
                            const QStyleOptionComplex* option,
                            QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // The edge colour: the window's shade moved toward the window text until it stands out of the
    // window and the base at 3:1.
    static QColor controlEdge(const QPalette& palette);

private:
    // A one-pixel line of the edge colour along the rectangle's outer pixels.
    static void drawEdge(QPainter* painter, const QRect& rect, const QPalette& palette);
};
