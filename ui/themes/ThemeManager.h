#pragma once

#include <QDir>
#include <QList>
#include <QMap>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

#include "CatPack.h"
#include "ITheme.h"
#include "IconTheme.h"
#include "LogColors.h"

// The one registry of widget themes, icon themes and background cat packs, owned by the
// application for the whole run. It finds the built-ins, one theme per platform style and the
// user's themes in the data folder's "themes", "iconthemes" and "catpacks" folders, and applies
// the ones the settings name. Nothing here reaches the user: problems are logged.
class ThemeManager {
public:
    ThemeManager();
    ~ThemeManager();

    QList<ITheme*> getValidApplicationThemes();
    QList<IconTheme*> getValidIconThemes();
    QList<CatPack*> getCatPackList();

    bool isValidApplicationTheme(const QString& id) const { return m_themes.contains(id); }
    bool isValidIconTheme(const QString& id) const { return m_icons.contains(id); }

    void setApplicationTheme(const QString& id, bool initial = false);
    void applyCurrentlySelectedTheme(bool initial = false);
    LogColors getLogColors() const { return m_logColors; }

    QDir getIconThemesFolder() const { return m_iconThemeFolder; }
    QDir getApplicationThemesFolder() const { return m_applicationThemeFolder; }
    QDir getCatPacksFolder() const { return m_catPacksFolder; }

    // Drops every theme and cat pack and finds them again; nothing is re-applied.
    void refresh();

    QString addTheme(std::unique_ptr<ITheme> theme);
    QString addIconTheme(IconTheme theme);
    QString addCatPack(std::unique_ptr<CatPack> catPack);

    // The image of the pack, or of the one "BackgroundCat" names when the id is empty.
    QString getCatPack(QString catName = QString());

    void initializeCatPacks();

    static const QStringList builtinIcons;

private:
    void initializeThemes();
    void initializeIcons();
    void initializeWidgets();

    std::map<QString, std::unique_ptr<ITheme>> m_themes;
    QMap<QString, IconTheme> m_icons;
    QDir m_iconThemeFolder{QStringLiteral("iconthemes")};
    QDir m_applicationThemeFolder{QStringLiteral("themes")};
    QDir m_catPacksFolder{QStringLiteral("catpacks")};
    std::map<QString, std::unique_ptr<CatPack>> m_catPacks;
    QPalette m_defaultPalette;
    QString m_defaultStyle;
    LogColors m_logColors;
};
