#pragma once

#include <QWidget>

// The highlight layer of a hovered button: a child of the button covering it, painted in the
// palette's highlight colour and faded in and out through an opacity effect by its animator.
class TarvelHoverGlow : public QWidget {
    Q_OBJECT
public:
    explicit TarvelHoverGlow(QWidget* button);

protected:
    void paintEvent(QPaintEvent* event) override;
};
