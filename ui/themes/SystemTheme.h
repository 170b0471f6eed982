#pragma once

#include "ITheme.h"

// One of the platform's Qt styles as a theme. Native styles keep the platform's palette; the
// others bring their style's standard palette. The default one ("system") runs on the style the
// application started with.
class SystemTheme : public ITheme {
public:
    SystemTheme(const QString& styleName, const QPalette& defaultPalette, bool isDefaultTheme);

    void apply(bool initial) override;
    QString id() override { return m_themeName; }
    QString name() override;
    QString tooltip() override;
    bool hasStyleSheet() override { return false; }
    QString appStyleSheet() override { return {}; }
    QString qtTheme() override { return m_widgetTheme; }
    QPalette colorScheme() override { return m_colorPalette; }
    QColor fadeColor() override { return QColor(128, 128, 128); }
    double fadeAmount() override { return 0.5; }

    static const QStringList S_NATIVE_STYLES;

private:
    QPalette m_colorPalette;
    QString m_widgetTheme;
    QString m_themeName;
};
