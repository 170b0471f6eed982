/*
 * Wraps one Qt widget style as a theme and settles its palette once, in the constructor, which the
 * colour getter then hands out. The theme id decides the rest: ids in the native list keep the
 * palette passed in, and at start-up they take a lighter path through apply(). Names and tooltips
 * are looked up from the same id, compared in lower case.
 */
#include "SystemTheme.h"

#include <QApplication>
#include <QObject>
#include <QStyle>
#include <QStyleFactory>

// These are compared with the theme id, not the style name, so "system" covers the default theme
// whatever style it runs on.
const QStringList SystemTheme::S_NATIVE_STYLES{QStringLiteral("windows11"), QStringLiteral("windowsvista"), QStringLiteral("macos"),
                                               QStringLiteral("system"), QStringLiteral("windows")};

// The default theme gets the id "system" but keeps the real style name for qtTheme(). If the
// application started on "fusion", the default theme has the id "system" and still runs on
// "fusion".
SystemTheme::SystemTheme(const QString& styleName, const QPalette& defaultPalette, bool isDefaultTheme)
    : m_widgetTheme(styleName), m_themeName(isDefaultTheme ? QStringLiteral("system") : styleName)
{
    if (S_NATIVE_STYLES.contains(m_themeName)) {
        m_colorPalette = defaultPalette;
        return;
    }
    // create() returns null for a style Qt does not know, and the palette passed in then serves
    // instead. The style is made only to be asked for its palette, which is returned by value, so
    // the style can be deleted straight away.
    if (QStyle* style = QStyleFactory::create(styleName)) {
        m_colorPalette = style->standardPalette();
        delete style;
    } else {
        m_colorPalette = defaultPalette;
    }
}

void SystemTheme::apply(bool initial)
{
    if (initial && S_NATIVE_STYLES.contains(m_themeName)) {
        // At start-up the platform's own colours stay: only the hints, the colour of a field's
        // hint and the square corners change.
        QStyle* base = QStyleFactory::create(qtTheme());
        // The object name is read before the style is handed over, and a style that could not be
        // created gives an empty name.
        installStyle(base, base ? base->objectName() : QString());
        // Read after the style is installed, so the hints are worked out from the palette now in
        // force.
        const QPalette current = QApplication::palette();
        const QPalette hinted = withReadableHints(current);
        // Setting a palette makes Qt notify the widgets, so an unchanged one is not set again.
        if (hinted != current)
            QApplication::setPalette(hinted);
        qApp->setStyleSheet(squareCornerStyleSheet());
        return;
    }
    // A later switch to a native style, and every style outside the list, takes the general path.
    ITheme::apply(initial);
}

QString SystemTheme::name()
{
    const QString lower = m_themeName.toLower();
    if (lower == QLatin1String("windowsvista"))
        return QObject::tr("Windows Vista");
    if (lower == QLatin1String("windows"))
        return QObject::tr("Windows 9x");
    if (lower == QLatin1String("windows11"))
        return QObject::tr("Windows 11");
    if (lower == QLatin1String("system"))
        return QObject::tr("System");
    // A style without a case above shows its id in the original spelling: "Fusion" is not lowered
    // to "fusion".
    return m_themeName;
}

QString SystemTheme::tooltip()
{
    const QString lower = m_themeName.toLower();
    if (lower == QLatin1String("windowsvista"))
        return QObject::tr("Widget style trying to look like your win32 theme");
    if (lower == QLatin1String("windows"))
        return QObject::tr("Windows 9x inspired widget style");
    if (lower == QLatin1String("windows11"))
        return QObject::tr("WinUI 3 inspired Qt widget style");
    if (lower == QLatin1String("fusion"))
        return QObject::tr("The default Qt widget style");
    if (lower == QLatin1String("system"))
        return QObject::tr("Your current system theme");
    // An empty tooltip stands for any style without a text of its own.
    return {};
}
