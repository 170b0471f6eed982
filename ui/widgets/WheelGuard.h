#pragma once

#include <QObject>

class QWidget;

// Keeps the mouse wheel from changing the combo and spin boxes of a long form while the user
// scrolls it: a wheel over a box that does not have the focus scrolls the page around it
// instead. A box takes the focus from a click or Tab, never from the wheel. Installed on a form's
// root widget, it owns itself through it and covers the boxes present whenever the form is shown.
class WheelGuard : public QObject {
    Q_OBJECT
public:
    static void install(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WheelGuard(QWidget* root);
    void guardBoxes();

    QWidget* m_root;
};
