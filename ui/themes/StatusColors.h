#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QPalette;

// Colours of warnings, confirmations and errors that texts carry by hand (amber, green, red):
// each keeps its hue but moves toward black or white until it reads at 4.5:1 or more on the
// palette's window, base and alternate base, so one text reads under every theme.
namespace StatusColors {

enum class Kind { Warning, Ok, Error };

QColor readable(Kind kind, const QPalette& palette);

// The rich text with the hand-written colours #f5c211 and "orange" (a warning), "green" and
// #008000 (fine), "red" (an error), in a style or a font's color attribute, replaced by the
// palette's readable ones. Translations keep those colour
// names in their markup, so translated texts are treated alike.
QString themed(const QString& richText, const QPalette& palette);

// Shows the rich text themed for the label's palette, and themes it again when the palette
// changes (a theme applied while the label is shown); a text set on the label meanwhile by
// other means is themed then too.
void setText(QLabel* label, const QString& richText);

}  // namespace StatusColors
