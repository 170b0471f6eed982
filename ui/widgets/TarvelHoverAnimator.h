#pragma once

#include <QObject>

class QAbstractButton;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
class TarvelHoverGlow;

// Drives a button's hover glow from the button's own events: it is the button's event filter
// (never consuming an event) and a child of the button, so it lives exactly as long as the button.
class TarvelHoverAnimator : public QObject {
    Q_OBJECT
public:
    // Opacities of the glow while hovered and while pressed. The glow lies over the label, so a
    // press clears it and the style's own pressed look shows: any more glow would wash the text
    // of a button filled with the accent below a readable contrast.
    static constexpr double HoverOpacity = 0.16;
    static constexpr double PressedOpacity = 0.0;
    static constexpr int DurationMs = 160;

    TarvelHoverAnimator(QAbstractButton* button, TarvelHoverGlow* glow);

    // Fades from the current opacity to the target; with animations off the glow goes dark at once.
    void animateTo(double opacity);

    TarvelHoverGlow* glow() const { return m_glow; }
    double opacity() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitGlow();

    QAbstractButton* m_button;
    TarvelHoverGlow* m_glow;
    QGraphicsOpacityEffect* m_effect;
    QPropertyAnimation* m_animation;
};
