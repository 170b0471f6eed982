/*
 * Fills its whole area with the palette's highlight brush and lets mouse events through to the
 * button beneath.
 */
#include "TarvelHoverGlow.h"

#include <QPainter>

TarvelHoverGlow::TarvelHoverGlow(QWidget* button) : QWidget(button)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void TarvelHoverGlow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().brush(QPalette::Highlight));
}
