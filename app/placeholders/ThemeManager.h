#pragma once

#include <QSet>
#include <QString>

// Placeholder for the theme manager: it knows the ids of the built-in default widget theme
// and icon theme and applies nothing. The real manager replaces this file.
class ThemeManager {
public:
    ThemeManager() = default;

    bool hasWidgetTheme(const QString& id) const { return m_widgetThemes.contains(id); }
    bool hasIconTheme(const QString& id) const { return m_iconThemes.contains(id); }
    void applyCurrentlySelectedTheme(bool initial) { Q_UNUSED(initial) }

private:
    QSet<QString> m_widgetThemes{QStringLiteral("tarvel")};
    QSet<QString> m_iconThemes{QStringLiteral("flat")};
};
