#pragma once

#include <QStackedWidget>

// The stack of the main window's screens: the home page and each screen shown in place over it.
// Whatever a screen asks for, the least size it gives the window stays within the room the
// window's screen has for it, so that no screen pushes the window past the screen's edge.
class ScreenStack : public QStackedWidget {
    Q_OBJECT
public:
    using QStackedWidget::QStackedWidget;

    QSize minimumSizeHint() const override;
    // The most the stack may take: the screen's free area less the rest of the window around
    // the stack (the whole free area before the window is shown).
    QSize room() const;
};
