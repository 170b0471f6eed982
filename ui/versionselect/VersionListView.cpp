#include "VersionListView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <tuple>

namespace {

// Fits the columns to the rows in view at every keystroke of the search without laying out the
// same text again: a cell's size follows from what its style option holds, read afresh each time.
class SizeKeepingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QVariant given = index.data(Qt::SizeHintRole);
        if (given.isValid())
            return given.toSize();
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const Key key{opt.text,
                      opt.font.key(),
                      int(opt.features),
                      opt.decorationSize,
                      int(opt.decorationPosition),
                      int(opt.displayAlignment),
                      opt.rect.isValid() ? opt.rect.width() : -1,
                      opt.icon.isNull(),
                      style};
        const auto known = m_sizes.constFind(key);
        if (known != m_sizes.cend())
            return *known;
        // A long list may bring many texts; the sizes are only a shortcut.
        if (m_sizes.size() > 20000)
            m_sizes.clear();
        const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
        m_sizes.insert(key, size);
        return size;
    }

private:
    struct Key {
        QString text;
        QString font;
        int features;
        QSize decorationSize;
        int decorationPosition;
        int alignment;
        int width;
        bool noIcon;
        const QStyle* style;
        bool operator==(const Key& other) const
        {
            return std::tie(text, font, features, decorationSize, decorationPosition, alignment, width, noIcon, style) ==
                   std::tie(other.text, other.font, other.features, other.decorationSize, other.decorationPosition, other.alignment,
                            other.width, other.noIcon, other.style);
        }
        friend size_t qHash(const Key& key, size_t seed = 0) { return qHashMulti(seed, key.text, key.width, key.features); }
    };
    mutable QHash<Key, QSize> m_sizes;
};

}  // namespace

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
