#include "ModListView.h"

#include "ListHeaderView.h"
#include "SingleLineDelegate.h"

#include <QAccessible>
#include <QEvent>

ModListView::ModListView(QWidget* parent) : QTreeView(parent)
{
    setHeader(new ListHeaderView(Qt::Horizontal, this));
    setItemDelegate(new SingleLineDelegate(this));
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

    m_loadingHold.setSingleShot(true);
    m_loadingHold.setInterval(LoadingPaintIntervalMs);
    connect(&m_loadingHold, &QTimer::timeout, this, [this] { releasePaints(); });
}

void ModListView::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    m_paceLoading = loading;
    if (loading && !m_paintsHeld)
        holdPaints();
    else if (!loading)
        releasePaints();
}

void ModListView::holdPaints()
{
    // Updates asked while the viewport's are off are dropped; turning them on again repaints all.
    if (!viewport()->updatesEnabled())
        return;
    m_paintsHeld = true;
    viewport()->setUpdatesEnabled(false);
    m_loadingHold.start();
}

void ModListView::releasePaints()
{
    m_loadingHold.stop();
    if (!m_paintsHeld)
        return;
    m_paintsHeld = false;
    if (m_changesSkipped) {
        m_changesSkipped = false;
        scheduleDelayedItemsLayout();
    }
    // A re-sort at the end of loading lays the rows out on the next turn: done first, the rows
    // are drawn once, in their new order.
    executeDelayedItemsLayout();
    viewport()->setUpdatesEnabled(true);
}

void ModListView::stopPacing()
{
    m_paceLoading = false;
    releasePaints();
}

bool ModListView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            stopPacing();
            break;
        default:
            break;
    }
    const bool handled = QTreeView::viewportEvent(event);
    // The next drawing waits for the interval; posted, so that the paint just done is flushed first.
    if (event->type() == QEvent::Paint && m_paceLoading && !m_paintsHeld)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_paceLoading && !m_paintsHeld)
                    holdPaints();
            },
            Qt::QueuedConnection);
    return handled;
}

void ModListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Held, the tree would work out the area of every changed row only to drop the update: the
    // release lays out and draws all rows anew instead.
    if (m_paintsHeld && !QAccessible::isActive()) {
        m_changesSkipped = true;
        return;
    }
    QTreeView::dataChanged(topLeft, bottomRight, roles);
}

void ModListView::keyPressEvent(QKeyEvent* event)
{
    stopPacing();
    QTreeView::keyPressEvent(event);
}

void ModListView::scrollContentsBy(int dx, int dy)
{
    // A scroll while held would be dropped: the user moves the list, so it is drawn as it goes.
    stopPacing();
    QTreeView::scrollContentsBy(dx, dy);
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
