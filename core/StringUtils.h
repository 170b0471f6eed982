#pragma once

#include <QPair>
#include <QString>

namespace StringUtils {

// Natural order: "file2" before "file10", white space skipped, digit runs compared by length
// first. Texts equal by these rules are ordered by a plain comparison, so the order is total.
int naturalCompare(const QString& a, const QString& b, Qt::CaseSensitivity cs);

// Inserts "<br>" after a closing list tag that only white space separates from an image, so
// that the image does not render glued to the list.
QString htmlListPatch(QString html);

// The text before and after the first separator; the whole text and an empty second part when
// the separator does not occur.
QPair<QString, QString> splitFirst(const QString& text, QChar separator, Qt::CaseSensitivity cs = Qt::CaseSensitive);
QPair<QString, QString> splitFirst(const QString& text, const QString& separator, Qt::CaseSensitivity cs = Qt::CaseSensitive);

// A tool tip that shows text from outside as written: a tip that starts like markup would be drawn
// as rich text (and could show local images), so text holding '<' or '&' is escaped in a paragraph
// that keeps its line breaks. Other text is given back as it is.
QString plainToolTip(const QString& text);

// A button's, tab's, action's or menu's text that shows a name from outside as written: such a
// text takes '&' as the mark of a shortcut key, so each is doubled and the name gets no key of its own.
QString plainButtonText(const QString& text);

// "1.50 MiB" (binary units) or "1.57 MB" (decimal units); never plain bytes.
QString humanReadableFileSize(double bytes, bool decimalUnits = false, int decimals = 2);

}  // namespace StringUtils
