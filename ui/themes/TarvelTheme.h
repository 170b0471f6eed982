#pragma once

#include "FusionTheme.h"

// The default look: dark and rounded, with the accent colour the user picks ("AccentColor").
// Palette and style sheet are computed on every call, so they follow the setting.
class TarvelTheme : public FusionTheme {
public:
    QString id() override { return QStringLiteral("tarvel"); }
    QString name() override;
    QString tooltip() override;
    bool hasStyleSheet() override { return true; }
    QString appStyleSheet() override;
    QPalette colorScheme() override;
    QColor fadeColor() override { return QColor(16, 16, 19); }
    double fadeAmount() override { return 0.5; }
    QString baseStyleSheet() override { return {}; }
    bool sheetMarksFocus() override { return true; }

    // The accent of "AccentColor"; #7c3aed when the value is no colour name.
    static QColor accentColor();
    // What text on the accent is drawn in: white, or black where white would not read.
    static QColor textOnAccent(const QColor& accent);
};
