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

QFont VersionListView::bubbleFont() const
{
    QFont font(QStringLiteral("sans"));
    font.setPointSize(20);
    font.setWeight(QFont::Bold);
    return font;
}

QRect VersionListView::emptyTextRect() const
{
    const QRect area = viewport()->rect().adjusted(10, 10, -10, -10);
    QRect box = QFontMetrics(bubbleFont()).boundingRect(area, Qt::AlignHCenter | Qt::TextWordWrap, shownEmptyText());
    box.moveCenter(viewport()->rect().center());
    return box;
}

QRect VersionListView::emptyBubbleRect() const
{
    return emptyTextRect().adjusted(-10, -10, 10, 10);
}

void VersionListView::paintEvent(QPaintEvent* event)
{
    if (m_itemCount != 0) {
        QTreeView::paintEvent(event);
        return;
    }
    const QRect bubble = emptyBubbleRect();
    if (!event->region().intersects(bubble))
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(bubbleFont());
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::WindowText));
    painter.drawRoundedRect(bubble, 5, 5);
    QColor text = palette().color(QPalette::Base);
    text.setAlpha(190);
    painter.setPen(text);
    painter.drawText(emptyTextRect(), Qt::AlignHCenter | Qt::TextWordWrap, shownEmptyText());
}
