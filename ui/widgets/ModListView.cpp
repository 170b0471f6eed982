#include "ModListView.h"

ModListView::ModListView(QWidget* parent) : QTreeView(parent)
{
    setAllColumnsShowFocus(true);
    setExpandsOnDoubleClick(false);
    setRootIsDecorated(false);
    setSortingEnabled(true);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHeaderHidden(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDropIndicatorShown(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    viewport()->setAcceptDrops(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void ModListView::setModel(QAbstractItemModel* model)
{
    QTreeView::setModel(model);
    QHeaderView* head = header();
    head->setStretchLastSection(false);
    const int count = head->count();
    if (!model || count < 1)
        return;
    const bool titled = !model->headerData(0, head->orientation(), Qt::DisplayRole).toString().isEmpty();
    const int stretched = titled ? 0 : 1;
    for (int section = 0; section < count; ++section)
        head->setSectionResizeMode(section, section == stretched ? QHeaderView::Stretch : QHeaderView::Interactive);
}

void ModListView::setResizeModes(const QList<QHeaderView::ResizeMode>& modes)
{
    QHeaderView* head = header();
    for (int section = 0; section < modes.size() && section < head->count(); ++section)
        head->setSectionResizeMode(section, modes[section]);
}
