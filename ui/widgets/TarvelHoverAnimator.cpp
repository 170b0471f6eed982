/*
 * Turns a button's mouse, hover and enabled-state events into fades of one opacity effect on the
 * glow, and its geometry events into a resize of the glow. The filter picks a target and animateTo
 * restarts the single animation towards it. The constructor does not install the filter; whoever
 * creates the animator does.
 */
#include "TarvelHoverAnimator.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPropertyAnimation>

#include "TarvelHoverGlow.h"
#include "TarvelUI.h"

TarvelHoverAnimator::TarvelHoverAnimator(QAbstractButton* button, TarvelHoverGlow* glow)
    : QObject(button), m_button(button), m_glow(glow), m_effect(new QGraphicsOpacityEffect(glow))
{
    m_effect->setOpacity(0.0);
    m_glow->setGraphicsEffect(m_effect);
    m_animation = new QPropertyAnimation(m_effect, "opacity", this);
    m_animation->setDuration(DurationMs);
}

double TarvelHoverAnimator::opacity() const
{
    return m_effect->opacity();
}

void TarvelHoverAnimator::animateTo(double opacity)
{
    // The setting is read on each call, so a change takes effect at the next fade. The animation
    // is stopped first, or it would overwrite the 0.
    if (!Tarvel::UI::animationsEnabled()) {
        m_animation->stop();
        m_effect->setOpacity(0.0);
        return;
    }
    m_animation->stop();
    // Starting from the present opacity avoids a jump: a Leave at 0.08 fades from 0.08 to 0.
    m_animation->setStartValue(m_effect->opacity());
    m_animation->setEndValue(opacity);
    m_animation->start();
}

void TarvelHoverAnimator::fitGlow()
{
    m_glow->setGeometry(0, 0, m_button->width(), m_button->height());
}

bool TarvelHoverAnimator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_button)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (m_button->isEnabled())
                animateTo(PressedOpacity);
            break;
        case QEvent::MouseButtonRelease:
            if (m_button->isEnabled()) {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                // A release after dragging off the button fades to 0; one inside it brings the
                // hover glow back.
                animateTo(m_button->rect().contains(mouse->position().toPoint()) ? HoverOpacity : 0.0);
            }
            break;
        case QEvent::Enter:
            animateTo(m_button->isEnabled() ? HoverOpacity : 0.0);
            break;
        case QEvent::Leave:
            animateTo(0.0);
            break;
        // Enabling starts no fade; the glow returns with the next Enter or release inside.
        case QEvent::EnabledChange:
            if (!m_button->isEnabled())
                animateTo(0.0);
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            fitGlow();
            break;
        default:
            break;
    }
    return false;
}
