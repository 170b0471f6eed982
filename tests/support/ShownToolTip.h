#pragma once

#include <QString>
#include <QTextDocument>

// The text a tool tip shows, decided the way the tool tip decides it: as rich text when it starts
// like markup, else as it is.
inline QString shownToolTip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}
