#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

#include "ShownText.h"

// Finds outside text drawn as markup: the fixtures give every outside name a bold tag, a link and
// a picture, and any label, tip or item tip that holds one of them raw while Qt would draw it as
// rich text shows the markup interpreted. Text escaped for a rich label holds "&lt;", not the tag.
namespace DrawnMarkup {

// The fixtures' own marks, so that the program's own markup (a link it builds) is not taken
// for theirs.
inline bool holdsMark(const QString& text, const QStringList& marks)
{
    for (const QString& mark : marks)
        if (text.contains(mark, Qt::CaseInsensitive))
            return true;
    return false;
}

// A tip is drawn as rich text when Qt guesses so; it has no format of its own.
inline bool tipDrawsMarkup(const QString& tip, const QStringList& marks)
{
    return holdsMark(tip, marks) && Qt::mightBeRichText(tip);
}

inline QString describe(const QObject* object)
{
    QString path;
    for (const QObject* at = object; at; at = at->parent()) {
        const QString part = QString::fromLatin1(at->metaObject()->className()) +
                             (at->objectName().isEmpty() ? QString() : QLatin1Char('#') + at->objectName());
        path = path.isEmpty() ? part : part + QLatin1Char('/') + path;
        if (at->isWidgetType() && static_cast<const QWidget*>(at)->isWindow())
            break;
    }
    return path;
}

// The places under the root (the root included) that draw a fixture's markup, one line each.
inline QStringList found(const QWidget* root, const QStringList& marks)
{
    QStringList result;
    for (const QWidget* widget : ShownText::widgetsOf(root)) {
        if (const auto* label = qobject_cast<const QLabel*>(widget);
            label && holdsMark(label->text(), marks) && ShownText::drawsRichText(label))
            result.append(describe(widget) + QStringLiteral(" label: ") + label->text());
        if (tipDrawsMarkup(widget->toolTip(), marks))
            result.append(describe(widget) + QStringLiteral(" tip: ") + widget->toolTip());
        if (const auto* box = qobject_cast<const QMessageBox*>(widget);
            box && holdsMark(box->informativeText(), marks) &&
            (box->textFormat() != Qt::PlainText && Qt::mightBeRichText(box->informativeText())))
            result.append(describe(widget) + QStringLiteral(" informative text: ") + box->informativeText());
        if (const auto* view = qobject_cast<const QAbstractItemView*>(widget); view && view->model()) {
            const QAbstractItemModel* model = view->model();
            // The first rows are enough: every row of a list takes its tip from the same code.
            for (int row = 0; row < std::min(model->rowCount(view->rootIndex()), 40); ++row) {
                for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
                    const QModelIndex index = model->index(row, column, view->rootIndex());
                    const QString tip = index.data(Qt::ToolTipRole).toString();
                    if (tipDrawsMarkup(tip, marks))
                        result.append(describe(widget) + QStringLiteral(" item tip: ") + tip);
                }
            }
        }
    }
    return result;
}

}  // namespace DrawnMarkup
