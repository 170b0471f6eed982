#pragma once

#include <QDialog>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <functional>

// What the labels and text views of a widget tree show a user: their texts as drawn and the links
// among them, decided the way the widgets decide it (a label guesses rich text unless told).
namespace ShownText {

inline bool drawsRichText(const QLabel* label)
{
    return label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

inline QStringList anchorsOf(const QTextDocument& document)
{
    QStringList links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString href = it.fragment().charFormat().anchorHref();
            if (!href.isEmpty())
                links.append(href);
        }
    }
    return links;
}

inline QList<const QWidget*> widgetsOf(const QWidget* root)
{
    QList<const QWidget*> widgets{root};
    for (const QWidget* child : root->findChildren<const QWidget*>())
        widgets.append(child);
    return widgets;
}

// The link targets a user could click.
inline QStringList links(const QWidget* root)
{
    QStringList result;
    for (const QWidget* widget : widgetsOf(root)) {
        if (const auto* label = qobject_cast<const QLabel*>(widget); label && drawsRichText(label)) {
            QTextDocument document;
            document.setHtml(label->text());
            result += anchorsOf(document);
        } else if (const auto* view = qobject_cast<const QTextEdit*>(widget)) {
            result += anchorsOf(*view->document());
        }
    }
    return result;
}

// The texts as drawn, one per label or text view.
inline QStringList texts(const QWidget* root)
{
    QStringList result;
    for (const QWidget* widget : widgetsOf(root)) {
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (!drawsRichText(label)) {
                result.append(label->text());
                continue;
            }
            QTextDocument document;
            document.setHtml(label->text());
            result.append(document.toPlainText());
        } else if (const auto* view = qobject_cast<const QTextEdit*>(widget)) {
            result.append(view->toPlainText());
        }
    }
    return result;
}

// A button's, tab's or action's text as drawn: "&&" is one '&', any other '&' marks the character
// after it as the shortcut key and is not drawn.
inline QString onButton(const QString& text)
{
    QString drawn;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        drawn.append(text.at(i));
    }
    return drawn;
}

inline bool anyContains(const QStringList& shown, const QString& part)
{
    for (const QString& text : shown)
        if (text.contains(part))
            return true;
    return false;
}

// An answer for a waiting dialog that notes what it shows, then answers as then does (or rejects it).
inline std::function<int(QDialog*)> noteShown(QStringList& texts, QStringList& links, std::function<int(QDialog*)> then = {})
{
    return [&texts, &links, then = std::move(then)](QDialog* dialog) {
        texts = ShownText::texts(dialog);
        links = ShownText::links(dialog);
        if (then)
            return then(dialog);
        dialog->reject();
        return int(QDialog::Rejected);
    };
}

// Clicks the middle of the first place the browser draws that text, as a user would; false when
// the text is not shown.
inline bool clickText(QTextBrowser* browser, const QString& text)
{
    const QTextCursor found = browser->document()->find(text);
    if (found.isNull())
        return false;
    QTextCursor middle(browser->document());
    middle.setPosition(found.selectionStart() + int(text.size()) / 2);
    browser->setTextCursor(middle);
    browser->ensureCursorVisible();
    const QPoint where = browser->cursorRect(middle).center();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, where);
    return true;
}

}  // namespace ShownText
