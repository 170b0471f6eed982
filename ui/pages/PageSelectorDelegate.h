#pragma once

#include <QFont>
#include <QStyledItemDelegate>

// Draws the rows of the page list: rounded selection and hover, icon, elided caption, and a
// category caption above the first row of each run of rows sharing one.
class PageSelectorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PageSelectorDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The caption to draw above the row, or empty.
    static QString categoryCaption(const QModelIndex& index);

private:
    QFont m_captionFont;
};
