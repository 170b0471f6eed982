#pragma once

#include <QColor>
#include <QMap>

#include "MessageLevel.h"

// The applied theme's log colours by level: a level missing from a map has no colour of that kind.
struct LogColors {
    QMap<MessageLevel, QColor> background;
    QMap<MessageLevel, QColor> foreground;
};
