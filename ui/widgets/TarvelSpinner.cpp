/*
 * An endless animation stores the angle and asks for a repaint, and paintEvent draws the ring and
 * the arc from it.
 */
#include "TarvelSpinner.h"

#include <QPainter>
#include <QVariantAnimation>

TarvelSpinner::TarvelSpinner(QWidget* parent) : QWidget(parent)
{
    setFixedSize(18, 18);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* turn = new QVariantAnimation(this);
    turn->setStartValue(0);
    turn->setEndValue(360);
    turn->setDuration(900);
    turn->setLoopCount(-1);
    connect(turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toInt();
        update();
    });
    turn->start();
}

void TarvelSpinner::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the 2.5 wide stroke inside the 18 pixel square, leaving a circle 13 across.
    const QRectF circle = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
    QColor faint = palette().color(QPalette::Highlight);
    faint.setAlphaF(0.22f);
    QPen pen(faint, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.drawEllipse(circle);
    pen.setColor(palette().color(QPalette::Highlight));
    painter.setPen(pen);
    // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock. Angle 0
    // thus starts at the top (90 * 16), a growing angle turns clockwise, and -1760 spans 110
    // degrees clockwise.
    painter.drawArc(circle, (90 - m_angle) * 16, -1760);
}
