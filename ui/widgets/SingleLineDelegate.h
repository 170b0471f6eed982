#pragma once

#include <QStyledItemDelegate>

// An item delegate that draws a cell of one line of text as the style does, laying the text out
// once: to place the check box, the icon and the text and then to elide and draw it, the style
// lays a cell's text out five times, most of the time a long list takes to draw. Cells it does
// not cover (wrapped or several lines, an icon above or below, a cell being edited, a style that
// draws cells its own way, a sheet rule that colours an item's text) are drawn by the style alone.
class SingleLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Whether a cell of one line in the view, selected or not, gets its text laid out once here
    // rather than by the style; a style sheet whose item rules set the text's colour or font keeps
    // the cells those rules reach.
    static bool laysOutTextOnce(const QWidget* view, bool selected);
};
