#include "HintOverrideProxyStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>

#include "Rainbow.h"

int HintOverrideProxyStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const
{
    switch (hint) {
        case QStyle::SH_ItemView_ActivateItemOnSingleClick:
            return 0;
        case QStyle::SH_Slider_AbsoluteSetButtons:
            return Qt::LeftButton | Qt::MiddleButton;
        case QStyle::SH_Slider_PageSetButtons:
            return Qt::RightButton;
        default:
            return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

int HintOverrideProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    // A command bar's overflow button is only as long as the style's extension extent, a few
    // pixels less than a tool button's padding in a style sheet: the sign drawn in it vanishes, and
    // what does not fit the bar is cut without a trace. This leaves it a text line's room.
    if (metric == PM_ToolBarExtensionExtent && widget && widget->inherits("WideBar"))
        return std::max(value, widget->fontMetrics().height() + 12);
    return value;
}

QColor HintOverrideProxyStyle::controlEdge(const QPalette& palette)
{
    // Room above 3:1: a round edge is drawn smoothed, and none of its pixels gets the full colour.
    constexpr double StandsOut = 3.6;
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    for (int step = 1; step < 20; ++step) {
        const QColor edge = Rainbow::mix(window, text, step / 20.0);
        if (Rainbow::contrast(edge, window) >= StandsOut && Rainbow::contrast(edge, base) >= StandsOut)
            return edge;
    }
    return text;
}

void HintOverrideProxyStyle::drawComplexControl(ComplexControl control,
                                                const QStyleOptionComplex* option,
                                                QPainter* painter,
                                                const QWidget* widget) const
{
    if (!option || !(option->state & State_Enabled)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Spin and combo boxes are fields as well: the field's edge, unless the focus marks it.
    const auto asField = [&](const QStyleOptionComplex& field, bool framed) {
        QProxyStyle::drawComplexControl(control, &field, painter, widget);
        if (framed && !(field.state & State_HasFocus))
            drawEdge(painter, field.rect, field.palette);
    };
    if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option); spin && control == CC_SpinBox) {
        asField(*spin, spin->frame);
        return;
    }
    if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option); combo && control == CC_ComboBox) {
        asField(*combo, combo->frame);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    // A handle in a shade of the groove is hard to find: it gets the edge colour around it.
    if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        bar && control == CC_ScrollBar && bar->maximum > bar->minimum) {
        const QRect handle = proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
        if (handle.isValid())
            drawEdge(painter, handle, bar->palette);
    }
}

void HintOverrideProxyStyle::drawEdge(QPainter* painter, const QRect& rect, const QPalette& palette)
{
    if (rect.width() < 3 || rect.height() < 3)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(controlEdge(palette), 1));
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void HintOverrideProxyStyle::drawPrimitive(PrimitiveElement element,
                                           const QStyleOption* option,
                                           QPainter* painter,
                                           const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // A field's edge in a colour that stands out, unless the focus marks it.
    if (element == PE_FrameLineEdit && option && (option->state & State_Enabled) && !(option->state & State_HasFocus)) {
        drawEdge(painter, option->rect, option->palette);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if ((element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) || !option || !(option->state & State_Enabled))
        return;
    // A box with keyboard focus has the highlight for its edge.
    if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(controlEdge(option->palette), 1));
    const QRect rect = option->rect;
    if (element == PE_IndicatorCheckBox) {
        // Over the style's own edge: a one-pixel line along the box's outer pixels.
        painter->translate(0.5, 0.5);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    } else {
        const QPointF centre = rect.center() + QPoint(1, 1);
        const qreal radius = (rect.width() + (rect.width() + 1) % 2) / 2.0 - 1;
        QPainterPath circle;
        circle.addEllipse(centre, radius, radius);
        painter->drawPath(circle);
    }
    painter->restore();
}
