#include "NameColumnFirst.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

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
    watchModel();
    measureAll();
    relayout();
}

void NameColumnFirst::watchModel()
{
    QAbstractItemModel* model = m_tree->model();
    if (!model)
        return;
    const auto again = [this] {
        measureAll();
        schedule();
    };
    // Rows that go or move leave the widest name at most as wide as it was: the column keeps its
    // width rather than reading every row again at each keystroke of a filter.
    connect(model, &QAbstractItemModel::modelReset, this, again);
    connect(model, &QAbstractItemModel::layoutChanged, this, &NameColumnFirst::schedule);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &NameColumnFirst::schedule);
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
        if (parent.isValid())
            return;
        measureRows(first, last);
        schedule();
    });
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
        if (topLeft.parent().isValid() || topLeft.column() > m_column || bottomRight.column() < m_column)
            return;
        measureRows(topLeft.row(), bottomRight.row());
        schedule();
    });
}

void NameColumnFirst::measureAll()
{
    m_wanted = 0;
    if (QAbstractItemModel* model = m_tree->model())
        measureRows(0, model->rowCount() - 1);
}

void NameColumnFirst::measureRows(int first, int last)
{
    QAbstractItemModel* model = m_tree->model();
    if (!model || first > last)
        return;
    // A change of many rows at once, such as a folder of thousands parsed, reads only so many.
    last = std::min(last, first + MeasuredRows - 1);
    for (int row = first; row <= last; ++row)
        m_wanted = std::max(m_wanted, m_tree->sizeHintForIndex(model->index(row, m_column)).width());
}

void NameColumnFirst::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pending = false;
            relayout();
        },
        Qt::QueuedConnection);
}

void NameColumnFirst::relayout()
{
    QHeaderView* header = m_tree->header();
    if (m_column >= header->count() || header->isSectionHidden(m_column))
        return;
    const int room = m_tree->viewport()->width();
    int others = 0;
    for (int section = 0; section < header->count(); ++section) {
        if (section != m_column && !header->isSectionHidden(section))
            others += header->sectionSize(section);
    }
    int wanted = std::max(m_wanted, header->sectionSizeHint(m_column));
    if (m_tree->rootIsDecorated() && header->visualIndex(m_column) == 0)
        wanted += m_tree->indentation();
    const int width = std::max({std::min(wanted, room), room - others, header->minimumSectionSize()});
    if (width == header->sectionSize(m_column))
        return;
    m_resizing = true;
    header->resizeSection(m_column, width);
    m_resizing = false;
}

bool NameColumnFirst::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree->viewport() && event->type() == QEvent::Resize)
        relayout();
    else if (watched == m_tree && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
        measureAll();
        schedule();
    }
    return QObject::eventFilter(watched, event);
}
