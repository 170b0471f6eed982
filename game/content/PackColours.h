#pragma once

#include <QColor>
#include <QList>
#include <QString>

// Colours that mods and packs bring for their texts (the game's colour codes and names, a pack's
// own colours), made to read where they are shown: each keeps its hue and moves toward black or
// white until it reads at 4.5:1 on every background it may lie on. The backgrounds are given by
// who draws the text; nothing here knows a theme.
namespace PackColours {

// A colour as a pack writes it: one of the game's names ("dark_blue", "gold"), which mean the
// game's own colours, or a colour Qt reads ("#ffaa00"). Invalid for anything else.
QColor named(const QString& written);

QColor readable(const QColor& colour, const QList<QColor>& backgrounds);

// The rich text with the colour of each span the program wrote for a pack's colour (its style
// starting with "color:") made readable on the backgrounds; the rest stays as it is.
QString readableText(const QString& richText, const QList<QColor>& backgrounds);

}  // namespace PackColours
