#pragma once

#include <QFileInfo>

#include "ITheme.h"

// A user theme from the data folder's "themes" folder: a folder with a "theme.json" manifest, its
// style sheet and a "resources" folder for the "theme:" prefix, or one loose ".qss"/".css" file.
// Built over a base theme that supplies the palette; problems are logged and leave defaults.
class CustomTheme : public ITheme {
public:
    CustomTheme(ITheme* baseTheme, const QFileInfo& file, bool isManifest);

    QString id() override { return m_id; }
    QString name() override { return m_name; }
    QString tooltip() override { return m_tooltip; }
    bool hasStyleSheet() override { return true; }
    QString appStyleSheet() override { return m_styleSheet; }
    QString qtTheme() override { return m_widgets; }
    QPalette colorScheme() override { return m_palette; }
    QColor fadeColor() override { return m_fadeColor; }
    double fadeAmount() override { return m_fadeAmount; }
    LogColors logColorScheme() override { return m_logColors; }
    QStringList searchPaths() override;

private:
    // Reads the manifest into the fields; hasCustomLogColors tells whether it had "logColors".
    bool read(const QString& path, bool& hasCustomLogColors);

    QPalette m_palette;
    QColor m_fadeColor;
    double m_fadeAmount = 0.5;
    QString m_styleSheet;
    QString m_name;
    QString m_id;
    QString m_widgets;
    QString m_qssFilePath = QStringLiteral("themeStyle.css");
    LogColors m_logColors;
    QString m_tooltip;
};
