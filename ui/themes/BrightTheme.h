#pragma once

#include "FusionTheme.h"

// A light look with square corners and no style sheet of its own.
class BrightTheme : public FusionTheme {
public:
    QString id() override { return QStringLiteral("bright"); }
    QString name() override;
    bool hasStyleSheet() override { return false; }
    QString appStyleSheet() override { return {}; }
    QPalette colorScheme() override;
    QColor fadeColor() override { return Qt::white; }
    double fadeAmount() override { return 0.5; }
};
