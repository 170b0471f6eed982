#pragma once

#include "FusionTheme.h"

// The classic dark look with square corners; also the base of the user's custom themes.
class DarkTheme : public FusionTheme {
public:
    QString id() override { return QStringLiteral("dark"); }
    QString name() override;
    bool hasStyleSheet() override { return true; }
    QString appStyleSheet() override;
    QPalette colorScheme() override;
    QColor fadeColor() override { return QColor(0x31, 0x31, 0x31); }
    double fadeAmount() override { return 0.5; }
};
