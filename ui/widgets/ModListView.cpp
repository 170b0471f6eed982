#include "ModListView.h"

#include "ListHeaderView.h"

ModListView::ModListView(QWidget* parent) : QTreeView(parent)
{
    setHeader(new ListHeaderView(Qt::Horizontal, this));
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

    // The tree repaints the columns right of a resized one from a timer of its own, which fires
    // after the paint the resize was already part of: rows arriving bring the scroll bar, the
    // stretched column narrows, and the whole list is drawn twice. Marked at once, the columns
    // join the paint already due; only the scroll bars wait for the next turn of the loop.
    disconnect(header(), &QHeaderView::sectionResized, this, nullptr);
    connect(header(), &QHeaderView::sectionResized, this, [this](int section) { sectionResized(section); });
}

void ModListView::sectionResized(int section)
{
    const int x = columnViewportPosition(section);
    const int width = viewport()->width();
    const int height = viewport()->height();
    viewport()->update(isRightToLeft() ? QRect(0, 0, x + columnWidth(section), height) : QRect(x, 0, width - x, height));
    if (m_geometriesPending)
        return;
    m_geometriesPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_geometriesPending = false;
            updateGeometries();
        },
        Qt::QueuedConnection);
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
