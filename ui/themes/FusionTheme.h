#pragma once

#include "ITheme.h"

// Base of the built-in themes: all run on Qt's Fusion style.
class FusionTheme : public ITheme {
public:
    QString qtTheme() override { return QStringLiteral("Fusion"); }
};
