#pragma once

#include <QStyledItemDelegate>

// The in-place editor of a screenshot's name: centred, framed, no wider than a grid cell, and
// as tall as its text even where the label under the thumbnail is laid out shorter. A name the
// folder cannot take is not committed; renameRefused says why.
class CenteredEditingDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

Q_SIGNALS:
    void renameRefused(const QString& reason) const;
};
