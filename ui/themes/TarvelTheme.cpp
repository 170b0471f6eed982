#include "TarvelTheme.h"

#include <QObject>
#include <algorithm>
#include <iterator>

#include "Rainbow.h"
#include "TarvelStyleSheet.h"
#include "widgets/TarvelUI.h"

namespace {
const QColor DefaultAccent(124, 58, 237);

// A progress bar's percentage lies over its chunk and its groove, drawn in one colour, the one
// that reads on the accent. Light text keeps the near-black groove; dark text gets the accent
// dimmed just as far as the text still reads, or lightened where that sets it further apart
// from the chunk.
QColor progressGroove(const QColor& accent, const QColor& text)
{
    const QColor base(0x0c, 0x0c, 0x0f);
    if (Rainbow::contrast(base, text) >= 4.5)
        return base;
    QColor dimmed = accent;
    for (int step = 1; step <= 20; ++step) {
        const QColor next = Rainbow::mix(accent, base, step / 20.0);
        if (Rainbow::contrast(next, text) < 4.6)
            break;
        dimmed = next;
    }
    const QColor lightened = Rainbow::mix(accent, Qt::white, 0.6);
    return Rainbow::contrast(dimmed, accent) >= Rainbow::contrast(lightened, accent) ? dimmed : lightened;
}

// The accent moved toward white until it stands out of every dark fill a control lies on or has.
QColor focusMark(const QColor& accent)
{
    const QColor fills[] = {QColor(0x0c, 0x0c, 0x0f), QColor(0x10, 0x10, 0x13), QColor(0x17, 0x17, 0x1b), QColor(0x1c, 0x1c, 0x21),
                            QColor(0x1f, 0x1f, 0x25)};
    for (int step = 0; step <= 20; ++step) {
        const QColor mark = Rainbow::mix(accent, Qt::white, step / 20.0);
        if (std::all_of(std::begin(fills), std::end(fills), [&](const QColor& fill) { return Rainbow::contrast(mark, fill) >= 3.4; }))
            return mark;
    }
    return Qt::white;
}
}  // namespace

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
    const QColor text = textOnAccent(accent);
    return TarvelStyleSheet::templateText().arg(accent.name(QColor::HexRgb).toLower(), hover.name(QColor::HexRgb).toLower(), translucent,
                                                text.name(QColor::HexRgb).toLower(), textOnAccent(hover).name(QColor::HexRgb).toLower(),
                                                progressGroove(accent, text).name(QColor::HexRgb).toLower(),
                                                focusMark(accent).name(QColor::HexRgb).toLower());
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
    palette.setColor(QPalette::PlaceholderText, QColor(0x7e, 0x7e, 0x83));
    return fadeInactive(palette, fadeAmount(), fadeColor());
}
