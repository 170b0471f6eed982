#pragma once

#include <QEvent>
#include <QObject>

// Stand-in for the interface's tool-tip filter, installed on gamescope where tool tips
// steal the game's focus: it swallows every tool-tip event.
class ToolTipFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip)
            return true;
        return QObject::eventFilter(watched, event);
    }
};
