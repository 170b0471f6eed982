/*
 * Measures the header's titles once and returns the kept size until something it depends on
 * changes. Changes that come with a signal or an event drop the kept size through forget; the
 * others are found in sizeHint by comparing the state stored with it.
 */
#include "ListHeaderView.h"

#include <QEvent>
#include <QStyle>

ListHeaderView::ListHeaderView(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent)
{
    connect(this, &QHeaderView::sectionCountChanged, this, &ListHeaderView::forget);
}

void ListHeaderView::setModel(QAbstractItemModel* model)
{
    // Only the connections made here are cut, so the former model can no longer clear the hint
    // while those of Qt's header stay untouched.
    for (const QMetaObject::Connection& connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    QHeaderView::setModel(model);
    forget();
    if (!model)
        return;
    // Sections added or removed change the count, which forgets by its own signal.
    m_modelConnections = {
        connect(model, &QAbstractItemModel::headerDataChanged, this, &ListHeaderView::forget),
        connect(model, &QAbstractItemModel::modelReset, this, &ListHeaderView::forget),
        connect(model, &QAbstractItemModel::layoutChanged, this, &ListHeaderView::forget),
    };
}

QList<bool> ListHeaderView::hiddenSections() const
{
    QList<bool> hidden;
    hidden.reserve(count());
    for (int section = 0; section < count(); ++section)
        hidden.append(isSectionHidden(section));
    return hidden;
}

QSize ListHeaderView::sizeHint() const
{
    // Hidden sections, the sort indicator and the style change without a signal to forget by.
    QList<bool> hidden = hiddenSections();
    if (m_sizeHint && hidden == m_hidden && font() == m_font && style() == m_style && isSortIndicatorShown() == m_sortIndicatorShown)
        return *m_sizeHint;
    // Measured here rather than by Qt's header, whose own kept hint outlives a hidden section.
    QSize hint(0, 0);
    const int sections = count();
    int measured = 0;
    int section = 0;
    // Measures up to 100 visible sections from the front, then up to 100 from the back, stopping
    // where the first loop ended so none is measured twice. With 250 visible sections these are 0
    // to 99 and 249 to 150; 100 to 149 are left out, which bounds the cost.
    for (; section < sections && measured < 100; ++section) {
        if (!hidden[section]) {
            hint = hint.expandedTo(sectionSizeFromContents(section));
            ++measured;
        }
    }
    measured = 0;
    for (int last = sections - 1; last >= section && measured < 100; --last) {
        if (!hidden[last]) {
            hint = hint.expandedTo(sectionSizeFromContents(last));
            ++measured;
        }
    }
    m_sizeHint = hint;
    m_hidden = std::move(hidden);
    m_font = font();
    m_style = style();
    m_sortIndicatorShown = isSortIndicatorShown();
    return *m_sizeHint;
}

bool ListHeaderView::event(QEvent* event)
{
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Polish:
        case QEvent::LanguageChange:
        case QEvent::LocaleChange:
        case QEvent::ScreenChangeInternal:
            // Done before the base class handles the event, so a hint asked for meanwhile is
            // measured anew.
            forget();
            break;
        default:
            break;
    }
    return QHeaderView::event(event);
}
