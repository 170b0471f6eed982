#pragma once

#include <QObject>

// Installed on the application under the gamescope compositor, where tool tips steal the game's
// focus: it swallows every tool-tip event.
class ToolTipFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
