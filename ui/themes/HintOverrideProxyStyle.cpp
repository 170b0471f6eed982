#include "HintOverrideProxyStyle.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOption>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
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
        case QStyle::SH_FocusFrame_AboveWidget:
            return 1;
        case QStyle::SH_FocusFrame_Mask:
            // Only the two pixels of the edge: whatever a sheet fills the frame with stays off the control.
            if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData)) {
                const QRect edge = ringRect(qobject_cast<const QFocusFrame*>(widget));
                mask->region = QRegion(edge) - QRegion(edge.adjusted(kRingWidth, kRingWidth, -kRingWidth, -kRingWidth));
                return 1;
            }
            return 0;
        default:
            return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

int HintOverrideProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    // The focus frame asks for its margins without naming itself: they leave a label's ring room
    // around the label.
    if ((metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin) && (!widget || qobject_cast<const QFocusFrame*>(widget)))
        return std::max(value, kRingWidth);
    // A command bar's overflow button is only as long as the style's extension extent, a few
    // pixels less than a tool button's padding in a style sheet: the sign drawn in it vanishes, and
    // what does not fit the bar is cut without a trace. This leaves it a text line's room.
    if (metric == PM_ToolBarExtensionExtent && widget && widget->inherits("WideBar"))
        return std::max(value, widget->fontMetrics().height() + 12);
    return value;
}

HintOverrideProxyStyle::~HintOverrideProxyStyle()
{
    dropFocusFrame();
}

void HintOverrideProxyStyle::dropFocusFrame()
{
    disconnect(m_followedGone);
    // Later: the application may be going through its widgets, this one among them, for a new style.
    if (m_focusFrame) {
        m_focusFrame->setWidget(nullptr);
        m_focusFrame->deleteLater();
    }
    m_focusFrame = nullptr;
}

void HintOverrideProxyStyle::polish(QApplication* application)
{
    QProxyStyle::polish(application);
    if (!m_focusTracking)
        m_focusTracking = connect(application, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { followFocus(now); });
}

void HintOverrideProxyStyle::unpolish(QApplication* application)
{
    disconnect(m_focusTracking);
    m_focusTracking = {};
    dropFocusFrame();
    QProxyStyle::unpolish(application);
}

void HintOverrideProxyStyle::setFocusMarkedBySheet(bool marked)
{
    m_focusMarkedBySheet = marked;
    followFocus(QApplication::focusWidget());
}

bool HintOverrideProxyStyle::takesFocusFrame(const QWidget* widget, bool sheetMarksControls)
{
    if (!widget || widget->isWindow() || !widget->parentWidget() || widget->focusPolicy() == Qt::NoFocus)
        return false;
    // A combo box's list and a completer's are popups that close with the focus.
    if (widget->window()->windowType() == Qt::Popup)
        return false;
    // The styles mark none of these, nor does any sheet: a scroll area's frame and a label look the
    // same with the focus and without it (a label's links show theirs only from the second Tab).
    const bool view = qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
                      qobject_cast<const QPlainTextEdit*>(widget);
    if ((qobject_cast<const QAbstractScrollArea*>(widget) && !view) || qobject_cast<const QLabel*>(widget))
        return true;
    if (sheetMarksControls)
        return false;
    // Nor do they mark a list's, a text view's or a slider's focus.
    if (view || (qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget)))
        return true;
    // The style marks a field's focus on its frame, which a sheet's border replaces: the frame is
    // laid over the very pixels the style marks, so where it does, the two coincide.
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget);
}

QRect HintOverrideProxyStyle::followedRect(const QFocusFrame* frame)
{
    const QWidget* followed = frame ? frame->widget() : nullptr;
    if (!followed || followed->window() != frame->window())
        return {};
    const QPoint origin = frame->mapFrom(frame->window(), followed->mapTo(followed->window(), QPoint(0, 0)));
    return QRect(origin, followed->size());
}

QRect HintOverrideProxyStyle::ringRect(const QFocusFrame* frame)
{
    QRect ring = followedRect(frame);
    // A label's text may reach its very edge (a message box's does): its ring goes around it, as
    // far as the frame reaches beyond the label, and never over the text.
    if (ring.isValid() && qobject_cast<const QLabel*>(frame->widget())) {
        const int room =
            std::min({kRingWidth, ring.left(), ring.top(), frame->width() - 1 - ring.right(), frame->height() - 1 - ring.bottom()});
        ring.adjust(-room, -room, room, room);
    }
    return ring;
}

void HintOverrideProxyStyle::followFocus(QWidget* now)
{
    // Only the style the application draws with marks the focus, and only the way its theme asks.
    const bool wanted = takesFocusFrame(now, m_focusMarkedBySheet);
    if (!wanted) {
        disconnect(m_followedGone);
        if (m_focusFrame)
            m_focusFrame->setWidget(nullptr);
        return;
    }
    if (!m_focusFrame)
        m_focusFrame = new QFocusFrame(now->window());
    if (m_focusFrame->widget() != now) {
        // The frame keeps a bare pointer to what it follows: a control deleted with the focus,
        // which tells no one, takes the frame with it.
        disconnect(m_followedGone);
        m_followedGone = connect(now, &QObject::destroyed, this, [this] { delete m_focusFrame.data(); });
    }
    m_focusFrame->setWidget(now);
    // The frame hides when the control's style changes, as a sheet with rules on the focus does
    // to the control that takes it, and goes above the control's neighbours only once: it is shown
    // and raised again once the focus has settled.
    const auto reveal = [frame = m_focusFrame] {
        if (frame && frame->widget() && frame->widget()->hasFocus() && frame->widget()->isVisible()) {
            frame->show();
            frame->raise();
        }
    };
    reveal();
    QTimer::singleShot(0, m_focusFrame, reveal);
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

void HintOverrideProxyStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (element != CE_FocusFrame || !option) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The focus frame lies over the control it follows, its edge on the control's two outer pixels.
    const auto* frame = qobject_cast<const QFocusFrame*>(widget);
    if (const QRect edge = ringRect(frame); edge.isValid())
        drawFocusRing(painter, edge, frame->widget()->palette(), FocusRing::Field);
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
    // Spin and combo boxes are fields as well: the field's edge, and its focus edge.
    const auto asField = [&](auto plain, bool framed) {
        const bool focused = plain.state & State_HasFocus;
        plain.state &= ~State_HasFocus;
        QProxyStyle::drawComplexControl(control, &plain, painter, widget);
        if (focused)
            drawFocusRing(painter, plain.rect, plain.palette, FocusRing::Field);
        else if (framed)
            drawEdge(painter, plain.rect, plain.palette);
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

QColor HintOverrideProxyStyle::focusColour(const QPalette& palette)
{
    // Delegates ask on every paint of a focused row; a palette's colours are found once.
    static QHash<qint64, QColor> found;
    const qint64 key = palette.cacheKey();
    if (const auto it = found.constFind(key); it != found.cend())
        return *it;
    if (found.size() >= 64)
        found.clear();
    return found[key] = findFocusColour(palette);
}

QColor HintOverrideProxyStyle::findFocusColour(const QPalette& palette)
{
    // Room above 3:1, as for the edge.
    constexpr double StandsOut = 3.4;
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    // A selected row is often drawn in the highlight at a fifth of its strength over the window.
    const QColor selection = Rainbow::mix(window, highlight, 56 / 255.0);
    const auto standsOut = [&](const QColor& colour) {
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
            if (Rainbow::contrast(colour, palette.color(QPalette::Active, role)) < StandsOut)
                return false;
        }
        return Rainbow::contrast(colour, selection) >= StandsOut;
    };
    if (standsOut(highlight))
        return highlight;
    const QColor ink = Rainbow::contrast(window, Qt::black) >= Rainbow::contrast(window, Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
    for (int step = 1; step < 20; ++step) {
        const QColor moved = Rainbow::mix(highlight, ink, step / 20.0);
        if (standsOut(moved))
            return moved;
    }
    return ink;
}

void HintOverrideProxyStyle::drawFocusRing(QPainter* painter, const QRect& rect, const QPalette& palette, FocusRing ring)
{
    if (rect.width() < 4 || rect.height() < 4)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    const QColor focus = focusColour(palette);
    // Crisp one-pixel lines, each at the full colour.
    const auto line = [&](const QRect& around, const QColor& colour) {
        painter->setPen(QPen(colour, 1));
        painter->drawRect(around.adjusted(0, 0, -1, -1));
    };
    line(rect, focus);
    if (ring == FocusRing::Field) {
        line(rect.adjusted(1, 1, -1, -1), focus);
    } else {
        // On a control filled with the highlight the focus colour may not show: the inner line is
        // the text colour that reads on the highlight.
        const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
        line(rect.adjusted(1, 1, -1, -1), Rainbow::textOn(highlight, palette.color(QPalette::Active, QPalette::HighlightedText)));
    }
    painter->restore();
}

void HintOverrideProxyStyle::drawPrimitive(PrimitiveElement element,
                                           const QStyleOption* option,
                                           QPainter* painter,
                                           const QWidget* widget) const
{
    if (element == PE_FrameFocusRect && option) {
        // The styles' own mark is a faint tint of the highlight, hardly seen on a light window.
        // Push and tool buttons have theirs in the themes' sheets, as a frame of the focus colour.
        const bool sheetMarked = qobject_cast<const QPushButton*>(widget) || qobject_cast<const QToolButton*>(widget);
        if ((option->state & State_KeyboardFocusChange) && !sheetMarked)
            drawFocusRing(painter, option->rect, option->palette, FocusRing::Mark);
        return;
    }
    if (element == PE_FrameLineEdit && option && (option->state & State_Enabled)) {
        // A field's frame is drawn again for every key typed into it, and a style that draws it
        // antialiased (Fusion's rounded edge and shadow line, under the dark and bright themes)
        // took a quarter of a search's keystroke for it, as long as the filter. So each look is
        // drawn once for its size, colours and state, and copied from then on.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        const QSize size = option->rect.size();
        if (!size.isEmpty() && size.width() <= 4096 && size.height() <= 512) {
            const QString key = QStringLiteral("tarvel-field:%1:%2x%3:%4:%5:%6:%7")
                                    .arg(objectName())
                                    .arg(size.width())
                                    .arg(size.height())
                                    .arg(option->palette.cacheKey())
                                    .arg(int(option->state))
                                    .arg(ratio)
                                    .arg(int(option->direction));
            QPixmap frame;
            if (!QPixmapCache::find(key, &frame)) {
                frame = QPixmap((QSizeF(size) * ratio).toSize());
                frame.setDevicePixelRatio(ratio);
                frame.fill(Qt::transparent);
                QPainter drawn(&frame);
                if (const auto* field = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
                    QStyleOptionFrame at = *field;
                    at.rect.moveTopLeft(QPoint(0, 0));
                    drawFieldFrame(&at, &drawn, widget);
                } else {
                    QStyleOption at = *option;
                    at.rect.moveTopLeft(QPoint(0, 0));
                    drawFieldFrame(&at, &drawn, widget);
                }
                drawn.end();
                QPixmapCache::insert(key, frame);
            }
            painter->drawPixmap(option->rect.topLeft(), frame);
            return;
        }
        drawFieldFrame(option, painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if ((element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) || !option || !(option->state & State_Enabled))
        return;
    drawIndicatorEdge(element, option, painter);
}

void HintOverrideProxyStyle::drawFieldFrame(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    // A field's edge in a colour that stands out; with the focus, a clear edge of the focus
    // colour instead of the style's tint.
    const bool focused = option->state & State_HasFocus;
    if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
        QStyleOptionFrame plain = *frame;
        plain.state &= ~State_HasFocus;
        QProxyStyle::drawPrimitive(PE_FrameLineEdit, &plain, painter, widget);
    } else {
        QStyleOption plain = *option;
        plain.state &= ~State_HasFocus;
        QProxyStyle::drawPrimitive(PE_FrameLineEdit, &plain, painter, widget);
    }
    if (focused)
        drawFocusRing(painter, option->rect, option->palette, FocusRing::Field);
    else
        drawEdge(painter, option->rect, option->palette);
}

void HintOverrideProxyStyle::drawIndicatorEdge(PrimitiveElement element, const QStyleOption* option, QPainter* painter) const
{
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
