#include "ITheme.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

#include "HintOverrideProxyStyle.h"
#include "Rainbow.h"

namespace {
// The application owns and replaces its style; the pointer clears itself when that happens.
QPointer<QStyle> s_installed;
}  // namespace

void ITheme::installStyle(QStyle* base, const QString& objectName)
{
    auto* proxy = new HintOverrideProxyStyle(base);
    proxy->setObjectName(objectName);
    QApplication::setStyle(proxy);
    s_installed = proxy;
}

QStyle* ITheme::installedStyle()
{
    QStyle* current = QApplication::style();
    if (s_installed && (current == s_installed || current->inherits("QStyleSheetStyle")))
        return s_installed;
    return current;
}

QString ITheme::installedStyleName()
{
    return installedStyle()->objectName();
}

void ITheme::apply(bool)
{
    const QString proxyName = QStringLiteral("tarvel-hint-proxy:") + qtTheme();
    if (installedStyleName() != proxyName)
        installStyle(QStyleFactory::create(qtTheme()), proxyName);
    if (auto* proxy = qobject_cast<HintOverrideProxyStyle*>(s_installed.data()))
        proxy->setFocusMarkedBySheet(sheetMarksFocus());
    QApplication::setPalette(withReadableHints(colorScheme()));
    qApp->setStyleSheet(baseStyleSheet() + appStyleSheet());
    QDir::setSearchPaths(QStringLiteral("theme"), searchPaths());
}

QPalette ITheme::fadeInactive(QPalette palette, double bias, const QColor& color)
{
    auto blend = [&](QPalette::ColorRole role) {
        palette.setColor(QPalette::Disabled, role, Rainbow::mix(palette.color(QPalette::Active, role), color, bias));
    };
    for (auto role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::AlternateBase, QPalette::ToolTipBase,
                      QPalette::ToolTipText, QPalette::Text, QPalette::Button, QPalette::ButtonText, QPalette::BrightText, QPalette::Link,
                      QPalette::Highlight, QPalette::HighlightedText})
        blend(role);
    return palette;
}

QPalette ITheme::withReadableHints(QPalette palette)
{
    constexpr double Readable = 4.6;  // a little above 4.5, for the rounding of mixed channels
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        const QColor base = palette.color(group, QPalette::Base);
        const QColor text = palette.color(group, QPalette::Text);
        const QColor given = palette.color(group, QPalette::PlaceholderText);
        // What a half-transparent hint shows over the base.
        const QColor hint = Rainbow::mix(base, QColor(given.red(), given.green(), given.blue()), given.alphaF());
        if (Rainbow::contrast(hint, base) >= Readable)
            continue;
        QColor readable = text;
        for (int step = 1; step < 20; ++step) {
            const QColor mixed = Rainbow::mix(hint, text, step / 20.0);
            if (Rainbow::contrast(mixed, base) >= Readable) {
                readable = mixed;
                break;
            }
        }
        palette.setColor(group, QPalette::PlaceholderText, readable);
    }
    return palette;
}

LogColors ITheme::defaultLogColors(const QPalette& palette)
{
    const QColor bg = palette.color(QPalette::Base);
    const QColor fg = palette.color(QPalette::Text);
    const bool lightOnDark = Rainbow::luma(fg) > Rainbow::luma(bg);
    // Each level keeps its hue, moved toward black or white as far as it takes to read on the
    // line's background: orange and red as they are fade into a light base.
    auto readableOn = [](const QColor& color, const QColor& background) {
        constexpr double Readable = 4.6;  // a little above 4.5, for the rounding of mixed channels
        if (Rainbow::contrast(color, background) >= Readable)
            return color;
        const QColor ink =
            Rainbow::contrast(background, Qt::black) >= Rainbow::contrast(background, Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
        for (int step = 1; step < 20; ++step) {
            const QColor mixed = Rainbow::mix(color, ink, step / 20.0);
            if (Rainbow::contrast(mixed, background) >= Readable)
                return mixed;
        }
        return ink;
    };
    auto blend = [&](const QColor& color) { return readableOn(lightOnDark ? Rainbow::tint(fg, color, 0.5) : color, bg); };

    LogColors colors;
    colors.background[MessageLevel::Fatal] = Qt::black;
    colors.foreground[MessageLevel::Launcher] = blend(QColor(128, 0, 128));
    colors.foreground[MessageLevel::Debug] = blend(QColor(0, 128, 0));
    colors.foreground[MessageLevel::Warning] = blend(QColor(255, 165, 0));
    colors.foreground[MessageLevel::Error] = blend(QColor(255, 0, 0));
    colors.foreground[MessageLevel::Fatal] =
        readableOn(lightOnDark ? Rainbow::tint(fg, QColor(255, 0, 0), 0.5) : QColor(255, 0, 0), colors.background[MessageLevel::Fatal]);
    return colors;
}

QString ITheme::squareCornerStyleSheet()
{
    return squareCornerStyleSheet(QApplication::palette());
}

QString ITheme::squareCornerStyleSheet(const QPalette& palette)
{
    // A tip drawn by the sheet fills with the window's colour unless told otherwise, while its
    // text keeps the tool-tip colour: both are named here, the text made to read on the fill.
    const QColor tipFill = palette.color(QPalette::Active, QPalette::ToolTipBase);
    const QColor tipText = Rainbow::textOn(tipFill, palette.color(QPalette::Active, QPalette::ToolTipText));
    const QString toolTip = QStringLiteral(
                                "QToolTip { color: %1; background-color: %2; border: 1px solid palette(mid); border-radius: 0px; "
                                "padding: 2px 4px; }\n")
                                .arg(tipText.name(QColor::HexRgb), tipFill.name(QColor::HexRgb));

    // The keyboard focus takes a frame twice as wide in a colour of its own, the inner pixel over
    // the button's fill: the highlight's thin line is the look of hover and default as well, and
    // hardly stands out of a light window.
    const QString focus = HintOverrideProxyStyle::focusColour(palette).name(QColor::HexRgb);
    const QString focusRules = QStringLiteral(
                                   "QPushButton:focus { border: 2px solid %1; padding: 3px 11px; }\n"
                                   "QToolButton:focus, QToolButton[autoRaise=\"true\"]:focus { border: 2px solid %1; padding: 2px 5px; }\n"
                                   "QToolButton[popupMode=\"1\"]:focus { padding-right: 17px; }\n")
                                   .arg(focus);

    // A rule that only squares a corner hands the whole widget to sheet drawing, which then draws
    // it without frame, fill or margins. So each widget named here gets a complete rule, in the
    // palette's colours; the rest (menus, scroll bars, edits, combo and spin boxes, frames,
    // progress bars, item views) keep their native drawing, which is square or nearly so.
    return QStringLiteral("\n") + toolTip +
           QStringLiteral(
               "QPushButton { border: 1px solid palette(mid); border-radius: 0px; background: palette(button); padding: 4px 12px; }\n"
               "QPushButton:hover, QPushButton:default { border: 1px solid palette(highlight); }\n"
               "QPushButton:pressed, QPushButton:checked { background: palette(base); }\n"
               "QPushButton:flat { border: 1px solid transparent; background: transparent; }\n"
               "QPushButton:flat:hover { border: 1px solid palette(mid); }\n"
               "QToolButton { border: 1px solid palette(mid); border-radius: 0px; background: palette(button); padding: 3px 6px; }\n"
               "QToolButton:hover { border: 1px solid palette(highlight); }\n"
               "QToolButton:pressed, QToolButton:checked { background: palette(base); }\n"
               "QToolButton[autoRaise=\"true\"] { border: 1px solid transparent; background: transparent; }\n"
               "QToolButton[autoRaise=\"true\"]:hover { border: 1px solid palette(mid); background: palette(button); }\n"
               "QToolButton[autoRaise=\"true\"]:pressed, QToolButton[autoRaise=\"true\"]:checked { border: 1px solid palette(mid); "
               "background: palette(base); }\n"
               "QToolButton[popupMode=\"1\"] { padding-right: 18px; }\n"
               "QToolButton::menu-button { border: 1px solid palette(mid); width: 14px; }\n") +
           focusRules +
           QStringLiteral(
               "QLineEdit QToolButton, QAbstractSpinBox QToolButton { border: none; background: transparent; padding: 0px; }\n"
               "QGroupBox { border: 1px solid palette(mid); border-radius: 0px; margin-top: 1.5em; padding: 4px 2px 2px 2px; }\n"
               "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px; padding: 0px 3px; }\n"
               "QTabWidget::pane { border: 1px solid palette(mid); border-radius: 0px; top: -1px; }\n"
               "QTabBar::tab { border: 1px solid palette(mid); border-radius: 0px; background: palette(button); padding: 4px 10px; }\n"
               "QTabBar::tab:selected { background: palette(window); border-bottom-color: palette(window); }\n"
               "QTabBar::tab:!selected { margin-top: 2px; }\n"
               "QTabBar::tab:hover { border-top-color: palette(highlight); }\n");
}
