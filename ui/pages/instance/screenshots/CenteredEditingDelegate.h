#pragma once

#include <QStyledItemDelegate>

// The in-place editor of a screenshot's name: centred, framed, no wider than a grid cell.
class CenteredEditingDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
