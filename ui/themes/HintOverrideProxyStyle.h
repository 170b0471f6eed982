#pragma once

#include <QFocusFrame>
#include <QPointer>
#include <QProxyStyle>

// Wraps every style the themes install to make three interaction hints the same everywhere:
// item views activate on double click, left and middle click jump a slider, right click pages it.
// It also draws the edge of an enabled check box, radio button, text field, spin or combo box and
// of a scroll bar's handle in a colour that stands out of the palette's window and base, which a
// style's own edge, a shade of the window, does not; and gives a command bar's overflow button a
// text line's room. The keyboard focus is marked with a ring in a colour that stands out of the
// palette's window, base and button at 3:1, instead of the styles' faint tint of the highlight; a
// field, spin or combo box with the focus has its edge in that colour. Lists, tables, text views
// and sliders, which no style marks, and fields whose frame a user's sheet draws instead of the
// style, get that edge from a focus frame that follows the focus, unless the theme's own sheet
// marks their focus; scroll areas and labels reached by Tab get it always.
class HintOverrideProxyStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit HintOverrideProxyStyle(QStyle* style = nullptr) : QProxyStyle(style) {}
    ~HintOverrideProxyStyle() override;

    void polish(QApplication* application) override;
    void unpolish(QApplication* application) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    int styleHint(StyleHint hint,
                  const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element,
                       const QStyleOption* option,
                       QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control,
                            const QStyleOptionComplex* option,
                            QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // The edge colour: the window's shade moved toward the window text until it stands out of the
    // window and the base at 3:1.
    static QColor controlEdge(const QPalette& palette);
    // The colour of the focus marks: the highlight moved toward black or white until it stands out
    // of the window, the base, the button and a selection in the translucent highlight at 3:1.
    static QColor focusColour(const QPalette& palette);

    // A mark goes around a control's text or inside its frame, in the focus colour with a line
    // inside it that reads on the highlight; a field's ring is its two outer pixels.
    enum class FocusRing { Mark, Field };
    static void drawFocusRing(QPainter* painter, const QRect& rect, const QPalette& palette, FocusRing ring);

    // Whether the theme's sheet marks the focus of every control itself (the default theme does):
    // then no focus frame is laid over them.
    void setFocusMarkedBySheet(bool marked);
    bool focusMarkedBySheet() const { return m_focusMarkedBySheet; }
    // Whether the focus frame is laid over the widget when it has the focus; the theme's sheet may
    // mark lists, text views, sliders and fields itself.
    static bool takesFocusFrame(const QWidget* widget, bool sheetMarksControls);

private:
    // An enabled field's frame: the style's, without its focus tint, and the edge or ring over it.
    void drawFieldFrame(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    // The edge drawn over a check box's or radio button's indicator.
    void drawIndicatorEdge(PrimitiveElement element, const QStyleOption* option, QPainter* painter) const;
    void followFocus(QWidget* now);
    void dropFocusFrame();
    static QColor findFocusColour(const QPalette& palette);
    // Where the control a focus frame follows lies in the frame; invalid without one.
    static QRect followedRect(const QFocusFrame* frame);
    // The outer edge of the ring the frame draws: the control's own edge, or just around a label.
    static QRect ringRect(const QFocusFrame* frame);
    static constexpr int kRingWidth = 2;

    // A one-pixel line of the edge colour along the rectangle's outer pixels.
    static void drawEdge(QPainter* painter, const QRect& rect, const QPalette& palette);

    bool m_focusMarkedBySheet = false;
    QPointer<QFocusFrame> m_focusFrame;
    QMetaObject::Connection m_focusTracking;
    QMetaObject::Connection m_followedGone;
};
