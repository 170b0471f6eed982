#pragma once

#include <QWidget>

// Placeholder for the launcher log window opened from the main window; nothing opens it yet.
class ViewLogWindow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

Q_SIGNALS:
    void isClosing();
};
