/*
 * Carries a tree view's column layout to and from its model. loadColumns() applies the stored
 * state once and then follows visibility changes; the menu's entries change the view first and
 * then call saveColumns(). The callbacks hold the model through a QPointer, so they do nothing
 * once it is gone.
 */
#include "ResourceColumns.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QTreeView>

#include "content/ResourceFolderModel.h"

namespace ResourceColumns {

namespace {

void applyVisibility(ResourceFolderModel* model, QTreeView* tree)
{
    const QList<bool> hideable = model->columnsHideable();
    const QList<bool> shown = model->columnsShown();
    // Columns that cannot be hidden are left as they are, and the shorter list sets the end.
    for (int column = 0; column < hideable.size() && column < shown.size(); ++column) {
        if (hideable[column])
            tree->setColumnHidden(column, !shown[column]);
    }
}

}  // namespace

void loadColumns(ResourceFolderModel* model, QTreeView* tree)
{
    const QByteArray state = model->savedHeaderState();
    if (!state.isEmpty())
        tree->header()->restoreState(state);
    // Comes after restoreState(), which also restores hidden sections: for hideable columns the
    // model's list has the last word.
    applyVisibility(model, tree);
    QPointer<ResourceFolderModel> guarded(model);
    model->connectColumnVisibilityChanged(tree, [guarded, tree] {
        if (guarded)
            applyVisibility(guarded, tree);
    });
}

void saveColumns(ResourceFolderModel* model, QTreeView* tree)
{
    model->saveHeaderState(tree->header()->saveState());
    QList<bool> shown;
    // One entry per column, hideable or not, so that positions in the list match column numbers.
    for (int column = 0; column < model->columnNames().size(); ++column)
        shown.append(!tree->isColumnHidden(column));
    model->saveColumnsShown(shown);
}

QMenu* createHeaderContextMenu(ResourceFolderModel* model, QTreeView* tree)
{
    auto* menu = new QMenu(tree);
    QPointer<ResourceFolderModel> guarded(model);

    QAction* override = menu->addAction(QCoreApplication::translate("ResourceFolderModel", "Override Columns Visibility"));
    override->setCheckable(true);
    // Checked before the signal is connected, so building the menu saves nothing; the column
    // entries below follow the same order.
    override->setChecked(model->columnsOverride());
    QObject::connect(override, &QAction::toggled, tree, [guarded, tree](bool checked) {
        if (!guarded)
            return;
        guarded->setColumnsOverride(checked);
        saveColumns(guarded, tree);
    });

    menu->addSeparator()->setText(QCoreApplication::translate("ResourceFolderModel", "Show / Hide Columns"));

    const QStringList names = model->columnNames();
    const QList<bool> hideable = model->columnsHideable();
    for (int column = 0; column < model->columnCount() && column < hideable.size(); ++column) {
        if (!hideable[column])
            continue;
        QAction* entry = menu->addAction(names.value(column));
        entry->setCheckable(true);
        entry->setChecked(!tree->isColumnHidden(column));
        QObject::connect(entry, &QAction::toggled, tree, [guarded, tree, column](bool checked) {
            if (!guarded)
                return;
            tree->setColumnHidden(column, !checked);
            QHeaderView* header = tree->header();
            // Columns sized to their contents are fitted again after the change, before saving, so
            // the stored header state has the new widths.
            for (int section = 0; section < header->count(); ++section) {
                if (header->sectionResizeMode(section) == QHeaderView::ResizeToContents)
                    tree->resizeColumnToContents(section);
            }
            saveColumns(guarded, tree);
        });
    }
    return menu;
}

}  // namespace ResourceColumns
