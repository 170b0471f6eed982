/*
 * Keeps one column of a tree wide enough for the names in view and gives it the space the other
 * columns leave. Signals from header, model and scroll bar are gathered into one queued relayout,
 * while a resize of the viewport is handled at once. Rows are read again only when m_measure is
 * set, and the widest name found is remembered until forget.
 */
#include "NameColumnFirst.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>
#include <utility>

NameColumnFirst::NameColumnFirst(QTreeView* tree, int nameColumn) : QObject(tree), m_tree(tree), m_column(nameColumn)
{
    QHeaderView* header = tree->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(m_column, QHeaderView::Interactive);
    tree->viewport()->installEventFilter(this);
    tree->installEventFilter(this);
    // Another column's new width changes what is left for the names; the name column's own
    // change is the user's, or ours.
    connect(header, &QHeaderView::sectionResized, this, [this](int section) {
        if (section != m_column && !m_resizing)
            schedule();
    });
    connect(header, &QHeaderView::sectionCountChanged, this, &NameColumnFirst::schedule);
    // The model is looked up only here, so the tree needs its model before this object is created.
    if (QAbstractItemModel* model = tree->model()) {
        connect(model, &QAbstractItemModel::modelReset, this, &NameColumnFirst::forget);
        // Rows that go leave the widest name shown at most as wide as it was: a filter that
        // narrows the list at each keystroke reads no name again.
        connect(model, &QAbstractItemModel::rowsRemoved, this, &NameColumnFirst::schedule);
        connect(model, &QAbstractItemModel::rowsInserted, this, &NameColumnFirst::scheduleMeasure);
        connect(model, &QAbstractItemModel::rowsMoved, this, &NameColumnFirst::scheduleMeasure);
        connect(model, &QAbstractItemModel::layoutChanged, this, &NameColumnFirst::scheduleMeasure);
        connect(model, &QAbstractItemModel::dataChanged, this, &NameColumnFirst::scheduleMeasure);
    }
    connect(tree->verticalScrollBar(), &QScrollBar::valueChanged, this, &NameColumnFirst::scheduleMeasure);
    scheduleMeasure();
}

void NameColumnFirst::forget()
{
    // Measuring can only raise this width, so a reset model or a new font has to start again from
    // zero.
    m_wanted = 0;
    scheduleMeasure();
}

void NameColumnFirst::scheduleMeasure()
{
    // Set even when a relayout is already queued, so that one measures too.
    m_measure = true;
    schedule();
}

void NameColumnFirst::measureShownRows()
{
    QAbstractItemModel* model = m_tree->model();
    if (!model)
        return;
    const int rows = model->rowCount(m_tree->rootIndex());
    if (rows == 0)
        return;
    const QModelIndex top = m_tree->indexAt(QPoint(0, 0));
    const QModelIndex bottom = m_tree->indexAt(QPoint(0, m_tree->viewport()->height() - 1));
    const int first = top.isValid() ? top.row() : 0;
    // A view not laid out yet, or taller than its rows, shows them all from the first.
    const int last = std::min(bottom.isValid() ? bottom.row() : rows - 1, first + m_tree->viewport()->height());
    for (int row = first; row <= last; ++row)
        m_wanted = std::max(m_wanted, m_tree->sizeHintForIndex(model->index(row, m_column, m_tree->rootIndex())).width());
}

void NameColumnFirst::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first, so a change arising during relayout can queue another.
            m_pending = false;
            relayout();
        },
        Qt::QueuedConnection);
}

void NameColumnFirst::relayout()
{
    QHeaderView* header = m_tree->header();
    // Returning before m_measure is taken keeps the request for a later relayout.
    if (m_column >= header->count() || header->isSectionHidden(m_column))
        return;
    if (std::exchange(m_measure, false))
        measureShownRows();
    const int room = m_tree->viewport()->width();
    int others = 0;
    for (int section = 0; section < header->count(); ++section) {
        if (section != m_column && !header->isSectionHidden(section))
            others += header->sectionSize(section);
    }
    int wanted = std::max(m_wanted, header->sectionSizeHint(m_column));
    // The size hint of a cell leaves out the indent drawn before it in the first visible column.
    if (m_tree->rootIsDecorated() && header->visualIndex(m_column) == 0)
        wanted += m_tree->indentation();
    // With room 500 and others 200, a wanted 250 becomes 300, filling the gap; 400 stays 400 and
    // the columns overflow; 700 is cut to 500.
    const int width = std::max({std::min(wanted, room), room - others, header->minimumSectionSize()});
    if (width == header->sectionSize(m_column))
        return;
    m_resizing = true;
    header->resizeSection(m_column, width);
    m_resizing = false;
}

bool NameColumnFirst::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree->viewport() && event->type() == QEvent::Resize) {
        // A taller view shows rows not read yet.
        m_measure = true;
        // The viewport already has its new size when this event arrives, so the width need not
        // wait for the event loop.
        relayout();
    } else if (watched == m_tree && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        forget();
    return QObject::eventFilter(watched, event);
}
