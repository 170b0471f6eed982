/*
 * Shapes the line edit that a view opens for a rename and vets the typed text before the model
 * sees it. An empty name or one with a slash ends in renameRefused without a call to setData.
 */
#include "CenteredEditingDelegate.h"

#include <QLineEdit>

QWidget* CenteredEditingDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The base class picks the editor by the value's type; one that is not a line edit keeps its
    // default look.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setAlignment(Qt::AlignHCenter);
        line->setFrame(true);
        line->setMaximumWidth(192);
    }
    return editor;
}

void CenteredEditingDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    const int needed = editor->sizeHint().height();
    QRect geometry = editor->geometry();
    if (geometry.height() >= needed)
        return;
    // Grown about the label's middle, then kept inside the item's cell.
    geometry.setTop(geometry.center().y() - needed / 2);
    // setTop moved only the upper edge, so the height is set after it. With needed 24 and a label
    // from y 100 to 109, the middle is 104, the top 92 and the bottom 115.
    geometry.setHeight(needed);
    if (geometry.bottom() > option.rect.bottom())
        geometry.moveBottom(option.rect.bottom());
    // Checked after the bottom, so an editor taller than its cell keeps its top in view and runs
    // over below.
    if (geometry.top() < option.rect.top())
        geometry.moveTop(option.rect.top());
    editor->setGeometry(geometry);
}

void CenteredEditingDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return QStyledItemDelegate::setModelData(editor, model, index);
    const QString name = line->text();
    // The folder model turns these down without a word.
    if (name.isEmpty())
        Q_EMIT renameRefused(tr("A screenshot's name cannot be empty."));
    else if (name.contains(QLatin1Char('/')))
        Q_EMIT renameRefused(tr("The name \"%1\" cannot be used: a screenshot's name cannot hold \"/\".").arg(name));
    else if (!model->setData(index, name, Qt::EditRole))
        Q_EMIT renameRefused(tr("The screenshot could not be renamed to \"%1\".").arg(name));
}
