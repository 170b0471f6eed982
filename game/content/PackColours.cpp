/*
 * Turns colour names into colours and moves a colour toward black or white until its contrast is
 * high enough on a list of backgrounds. For rich text, each matching span has its colour resolved
 * by name, corrected, and written back as "#rrggbb", while the text around it is copied unchanged.
 * The test behind the correction is the WCAG contrast ratio, computed from relative luminance.
 * Calls share nothing but a constant table and a constant pattern.
 */
#include "content/PackColours.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

constexpr double Readable = 4.6;  // a little above 4.5, for the rounding of mixed channels

double luminance(const QColor& colour)
{
    // Channels are gamma-encoded in sRGB, so each is made linear before the weighted sum; adding
    // the raw values would misjudge mid tones.
    const auto linear = [](double channel) { return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the argument order does not matter. The ratio runs from 1
    // for equal colours to 21 for black and white: 1.05 / 0.05.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool readsOnAll(const QColor& colour, const QList<QColor>& backgrounds)
{
    return std::all_of(backgrounds.cbegin(), backgrounds.cend(),
                       [&](const QColor& background) { return contrast(colour, background) >= Readable; });
}

// A blend of the channels toward the ink: the hue stays, only the lightness moves.
QColor toward(const QColor& colour, const QColor& ink, double amount)
{
    // Amount 0 gives the colour and 1 the ink: channel 85 toward 255 at 0.5 becomes 170. Alpha is
    // not carried over.
    const auto channel = [&](int from, int to) { return int(std::lround(from + (to - from) * amount)); };
    return QColor(channel(colour.red(), ink.red()), channel(colour.green(), ink.green()), channel(colour.blue(), ink.blue()));
}

}  // namespace

namespace PackColours {

QColor named(const QString& written)
{
    static const QHash<QString, QColor> game = {
        {QStringLiteral("black"), QColor(0x00, 0x00, 0x00)},      {QStringLiteral("dark_blue"), QColor(0x00, 0x00, 0xaa)},
        {QStringLiteral("dark_green"), QColor(0x00, 0xaa, 0x00)}, {QStringLiteral("dark_aqua"), QColor(0x00, 0xaa, 0xaa)},
        {QStringLiteral("dark_red"), QColor(0xaa, 0x00, 0x00)},   {QStringLiteral("dark_purple"), QColor(0xaa, 0x00, 0xaa)},
        {QStringLiteral("gold"), QColor(0xff, 0xaa, 0x00)},       {QStringLiteral("gray"), QColor(0xaa, 0xaa, 0xaa)},
        {QStringLiteral("dark_gray"), QColor(0x55, 0x55, 0x55)},  {QStringLiteral("blue"), QColor(0x55, 0x55, 0xff)},
        {QStringLiteral("green"), QColor(0x55, 0xff, 0x55)},      {QStringLiteral("aqua"), QColor(0x55, 0xff, 0xff)},
        {QStringLiteral("red"), QColor(0xff, 0x55, 0x55)},        {QStringLiteral("light_purple"), QColor(0xff, 0x55, 0xff)},
        {QStringLiteral("yellow"), QColor(0xff, 0xff, 0x55)},     {QStringLiteral("white"), QColor(0xff, 0xff, 0xff)},
    };
    const QString name = written.trimmed().toLower();
    if (const auto it = game.constFind(name); it != game.cend())
        return it.value();
    // Asked after the table, because Qt knows some of the same names with other values: "green" is
    // 55ff55 in the table but 008000 in Qt.
    return QColor::fromString(name);
}

QColor readable(const QColor& colour, const QList<QColor>& backgrounds)
{
    const QColor given = colour.toRgb();
    if (backgrounds.isEmpty() || readsOnAll(given, backgrounds))
        return given;
    const QColor first = backgrounds.first();
    // The first background alone decides the direction, so the order of the list matters. On
    // 808080 black reaches about 5.3 and white about 3.9, so black is chosen.
    const QColor ink = contrast(first, Qt::black) >= contrast(first, Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
    // Steps of 5 percent, from 0.05 to 0.95; the first one that passes is the one nearest to the
    // given colour. A full step would be the ink itself, which is returned below without another
    // test.
    for (int step = 1; step < 20; ++step) {
        const QColor moved = toward(given, ink, step / 20.0);
        if (readsOnAll(moved, backgrounds))
            return moved;
    }
    return ink;
}

QString readableText(const QString& richText, const QList<QColor>& backgrounds)
{
    // Only the spans the program writes: a pack's own text is escaped, so it holds no such tag.
    static const QRegularExpression span(QStringLiteral("(<span style=\"color: )([^;\"<>]+)(;)"));
    QString result;
    qsizetype last = 0;
    for (const QRegularExpressionMatch& match : span.globalMatch(richText)) {
        const QColor colour = named(match.captured(2));
        // Skipping leaves last where it was, so the span is copied unchanged along with the next
        // piece or the tail.
        if (!colour.isValid())
            continue;
        result += richText.mid(last, match.capturedStart(2) - last);
        result += readable(colour, backgrounds).name(QColor::HexRgb);
        last = match.capturedEnd(2);
    }
    result += richText.mid(last);
    return result;
}

}  // namespace PackColours
