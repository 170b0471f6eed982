#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

#include "LogColors.h"

class QStyle;

// A widget theme: the Qt style, palette, application style sheet and "theme:" search paths of the
// whole application at once. Themes are owned by the theme manager's registry.
class ITheme {
public:
    virtual ~ITheme() = default;

    // Installs the theme on the application; initial is true only for the first one at start-up.
    virtual void apply(bool initial);
    virtual QString id() = 0;
    virtual QString name() = 0;
    virtual QString tooltip() { return {}; }
    virtual bool hasStyleSheet() = 0;
    virtual QString appStyleSheet() = 0;
    virtual QString qtTheme() = 0;
    virtual QPalette colorScheme() = 0;
    virtual QColor fadeColor() = 0;
    virtual double fadeAmount() = 0;
    virtual LogColors logColorScheme() { return defaultLogColors(colorScheme()); }
    virtual QStringList searchPaths() { return {}; }
    virtual QString baseStyleSheet() { return squareCornerStyleSheet(); }
    // Whether the theme's own sheet marks the keyboard focus of lists, text views, sliders and
    // fields; otherwise the installed style lays its focus frame over them.
    virtual bool sheetMarksFocus() { return false; }

    // The palette with its disabled group blended toward the colour by the bias.
    static QPalette fadeInactive(QPalette palette, double bias, const QColor& color);
    static LogColors defaultLogColors(const QPalette& palette);
    // The palette with a hint colour that reads on its base: a style's default, the text at half
    // strength, does not quite.
    static QPalette withReadableHints(QPalette palette);
    // Wraps the style in the hint proxy, names it and makes it the application style.
    static void installStyle(QStyle* base, const QString& objectName);
    // The application style the themes installed, seen through the sheet style Qt lays over it
    // while an application style sheet is set; otherwise the application style itself.
    static QStyle* installedStyle();
    static QString installedStyleName();
    // Keeps the square look of the classic themes under a sheet that rounds corners; tool tips
    // take the palette's tool-tip colours (the application's palette unless one is given).
    static QString squareCornerStyleSheet();
    static QString squareCornerStyleSheet(const QPalette& palette);
};
