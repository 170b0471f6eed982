#include "VersionListView.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>

#include "widgets/SizeKeepingDelegate.h"

VersionListView::VersionListView(QWidget* parent) : QTreeView(parent)
{
    m_emptyString = tr("No versions are currently available.");
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Every row is one line of text. Scrolling per pixel would otherwise measure every row of
    // the list to size the scroll bar, and the columns that fit their contents the first 1,000
    // rows, at each keystroke of the search: the columns fit the rows in view.
    setUniformRowHeights(true);
    header()->setResizeContentsPrecision(0);
    setItemDelegate(new SizeKeepingDelegate(this));
}

void VersionListView::setModel(QAbstractItemModel* model)
{
    if (this->model())
        disconnect(this->model(), &QAbstractItemModel::layoutChanged, this, &VersionListView::recount);
    m_itemCount = model ? model->rowCount() : 0;
    updateEmptyViewPort();
    QTreeView::setModel(model);
    // A search brings its rows as a layout change.
    if (model)
        connect(model, &QAbstractItemModel::layoutChanged, this, &VersionListView::recount);
}

void VersionListView::recount()
{
    m_itemCount = model() ? model()->rowCount() : 0;
    updateEmptyViewPort();
}

void VersionListView::setEmptyString(const QString& text)
{
    m_emptyString = text;
    updateEmptyViewPort();
}

void VersionListView::setEmptyErrorString(const QString& text)
{
    m_emptyErrorString = text;
    updateEmptyViewPort();
}

void VersionListView::setLoadFailed(bool failed)
{
    m_loadFailed = failed;
    updateEmptyViewPort();
}

QString VersionListView::shownEmptyText() const
{
    return m_loadFailed && !m_emptyErrorString.isEmpty() ? m_emptyErrorString : m_emptyString;
}

void VersionListView::updateEmptyViewPort()
{
    setAccessibleDescription(shownEmptyText());
    if (m_itemCount == 0)
        viewport()->update();
}

void VersionListView::reset()
{
    m_itemCount = model() ? model()->rowCount() : 0;
    updateEmptyViewPort();
    QTreeView::reset();
}

void VersionListView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    m_itemCount += end - start + 1;
    updateEmptyViewPort();
    QTreeView::rowsInserted(parent, start, end);
}

void VersionListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    m_itemCount -= end - start + 1;
    updateEmptyViewPort();
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

QRect VersionListView::emptyTextArea() const
{
    return viewport()->rect().adjusted(10, 10, -10, -10);
}

QFont VersionListView::bubbleFont() const
{
    const int ordinary = QWidget::font().pointSize();
    QFont font(QStringLiteral("sans"));
    font.setWeight(QFont::Bold);
    // Large where there is room; a short box, as under a loader's list, gets smaller text rather
    // than a bubble cut at its top and bottom.
    const QRect area = emptyTextArea();
    const int smallest = qMin(20, ordinary > 0 ? ordinary : 9);
    for (int size = 20; size > smallest; size--) {
        font.setPointSize(size);
        const QRect box = QFontMetrics(font).boundingRect(area, Qt::AlignHCenter | Qt::TextWordWrap, shownEmptyText());
        if (box.height() <= area.height() && box.width() <= area.width())
            return font;
    }
    font.setPointSize(smallest);
    return font;
}

QRect VersionListView::emptyTextRect(const QFont& font) const
{
    QRect box = QFontMetrics(font).boundingRect(emptyTextArea(), Qt::AlignHCenter | Qt::TextWordWrap, shownEmptyText());
    box.moveCenter(viewport()->rect().center());
    return box;
}

QRect VersionListView::emptyBubbleRect() const
{
    return emptyTextRect(bubbleFont()).adjusted(-10, -10, 10, 10);
}

void VersionListView::paintEvent(QPaintEvent* event)
{
    if (m_itemCount != 0) {
        QTreeView::paintEvent(event);
        return;
    }
    const QFont font = bubbleFont();
    const QRect text = emptyTextRect(font);
    const QRect bubble = text.adjusted(-10, -10, 10, 10);
    if (!event->region().intersects(bubble))
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::WindowText));
    painter.drawRoundedRect(bubble, 5, 5);
    QColor ink = palette().color(QPalette::Base);
    ink.setAlpha(190);
    painter.setPen(ink);
    painter.drawText(text, Qt::AlignHCenter | Qt::TextWordWrap, shownEmptyText());
}
