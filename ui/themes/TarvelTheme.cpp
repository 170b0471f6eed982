#include "TarvelTheme.h"

#include <QObject>

#include "Rainbow.h"
#include "TarvelStyleSheet.h"
#include "widgets/TarvelUI.h"

namespace {
const QColor DefaultAccent(124, 58, 237);
}

QColor TarvelTheme::textOnAccent(const QColor& accent)
{
    // White as long as it reads: a light accent (amber, green, teal) takes black instead.
    return Rainbow::textOn(accent, Qt::white);
}

QString TarvelTheme::name()
{
    return QObject::tr("Tarvel");
}

QString TarvelTheme::tooltip()
{
    return QObject::tr("The default Tarvel Launcher look — dark and minimal with a tarvel accent.");
}

QColor TarvelTheme::accentColor()
{
    const QColor accent =
        QColor::fromString(Tarvel::UI::globalSetting(QStringLiteral("AccentColor"), QStringLiteral("#7c3aed")).toString());
    return accent.isValid() ? accent : DefaultAccent;
}

QString TarvelTheme::appStyleSheet()
{
    const QColor accent = accentColor();
    const QString translucent = QStringLiteral("rgba(%1, %2, %3, 56)").arg(accent.red()).arg(accent.green()).arg(accent.blue());
    const QColor hover = accent.lighter(135);
    return TarvelStyleSheet::templateText().arg(accent.name(QColor::HexRgb).toLower(), hover.name(QColor::HexRgb).toLower(), translucent,
                                                textOnAccent(accent).name(QColor::HexRgb).toLower(),
                                                textOnAccent(hover).name(QColor::HexRgb).toLower());
}

QPalette TarvelTheme::colorScheme()
{
    const QColor accent = accentColor();
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x10, 0x10, 0x13));
    palette.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xea));
    palette.setColor(QPalette::Base, QColor(0x0c, 0x0c, 0x0f));
    palette.setColor(QPalette::AlternateBase, QColor(0x17, 0x17, 0x1b));
    palette.setColor(QPalette::ToolTipBase, QColor(0x1a, 0x1a, 0x1f));
    palette.setColor(QPalette::ToolTipText, QColor(0xf0, 0xf0, 0xf4));
    palette.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xea));
    palette.setColor(QPalette::Button, QColor(0x1c, 0x1c, 0x21));
    palette.setColor(QPalette::ButtonText, QColor(0xe6, 0xe6, 0xea));
    palette.setColor(QPalette::BrightText, QColor(0xff, 0x53, 0x70));
    palette.setColor(QPalette::Link, accent.lighter(135));
    palette.setColor(QPalette::LinkVisited, accent.lighter(115));
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, textOnAccent(accent));
    palette.setColor(QPalette::PlaceholderText, QColor(0x6b, 0x6b, 0x73));
    return fadeInactive(palette, fadeAmount(), fadeColor());
}
