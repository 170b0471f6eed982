/*
 * Stacks a name label, a face widget and a centred launch button in a vertical layout, and paints
 * the card behind them. The constructor puts a plain placeholder in the face's place, which
 * setFaceWidget() later swaps for a real one at the same layout position. The painting uses the
 * widget's current size and palette each time, so it keeps no state of its own.
 */
#include "HeroCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>

#include "LaunchSplitButton.h"
#include "widgets/NameLabel.h"
#include "widgets/TarvelUI.h"

HeroCard::HeroCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("heroCard"));

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(24, 20, 24, 20);
    m_layout->setSpacing(12);

    // An alias, or a name an authentication server chose: shortened, never widening the window.
    m_playerName = new NameLabel(this);
    m_playerName->setObjectName(QStringLiteral("heroPlayerName"));
    m_playerName->setAlignment(Qt::AlignHCenter);
    m_playerName->setFont(Tarvel::UI::pixelFont(24, true));
    m_playerName->setStyleSheet(QStringLiteral("color: #ffffff; background: transparent;"));
    m_layout->addWidget(m_playerName, 0);

    m_face = new QWidget(this);
    m_face->setMinimumSize(96, 96);
    // The only item with a stretch factor, so spare height goes to the face and not to the name or
    // the button.
    m_layout->addWidget(m_face, 1);

    m_split = new LaunchSplitButton(this);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(m_split);
    row->addStretch(1);
    m_layout->addLayout(row, 0);
}

void HeroCard::setFaceWidget(QWidget* face)
{
    // Without this test, passing the current face again would schedule the widget in use for
    // deletion.
    if (face == m_face)
        return;
    // The position must be read before the old face leaves the layout. With no old face, the new
    // one goes to index 1, just below the name. A null face leaves the place empty.
    const int at = m_face ? m_layout->indexOf(m_face) : -1;
    if (m_face) {
        m_layout->removeWidget(m_face);
        m_face->deleteLater();
    }
    m_face = face;
    if (m_face)
        m_layout->insertWidget(at < 0 ? 1 : at, m_face, 1);
}

void HeroCard::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal h = height();

    QPainterPath card;
    card.addRoundedRect(QRectF(0, 0, w, h), 16, 16);
    painter.setClipPath(card);

    QLinearGradient body(0, 0, 0, h);
    body.setColorAt(0, QColor(0x17, 0x12, 0x1f));
    body.setColorAt(1, QColor(0x0d, 0x0d, 0x10));
    painter.fillPath(card, body);

    QColor accent = palette().color(QPalette::Highlight);
    accent.setAlpha(46);
    // Fades to the same colour at zero alpha, so the glow thins out without shifting its hue.
    QColor clear = accent;
    clear.setAlpha(0);
    // On a card of 400 by 300 the centre is (200, 105) and the radius 0.65 * 400 = 260.
    QRadialGradient glow(QPointF(0.5 * w, 0.35 * h), 0.65 * qMax(w, h));
    glow.setColorAt(0, accent);
    glow.setColorAt(1, clear);
    painter.fillPath(card, glow);

    painter.setPen(QPen(QColor(0x2a, 0x24, 0x36), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the one-pixel pen inside the edge; on the edge itself half the
    // line would be clipped.
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 16, 16);
}
