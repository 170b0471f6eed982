#include "VersionListView.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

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

namespace {

// The bubble's padding around its text, and its least distance to the viewport's edges.
constexpr int kBubblePadding = 10;
constexpr int kBubbleGap = 2;
// Sizes of the empty text, largest first: large where there is room; a short box, as under a
// loader's list, or a large system font, gets smaller text rather than a bubble cut at its edges.
constexpr int kLargestPointSize = 20;
constexpr int kSmallestPointSize = 7;

// The text wrapped into lines of the width: at word boundaries only, where a word longer than
// the width stands out of its line; else also inside such a word.
QStringList wrapLines(const QString& text, const QFont& font, int width, bool breakWords)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(breakWords ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

}  // namespace

VersionListView::EmptyText VersionListView::layOutEmptyText() const
{
    const QString text = shownEmptyText();
    EmptyText result;
    result.font = QFont(QStringLiteral("sans"));
    result.font.setWeight(QFont::Bold);
    // A box too short for the padding and a line of the smallest text pads less above and below.
    const QRect view = viewport()->rect();
    QFont smallest = result.font;
    smallest.setPointSize(kSmallestPointSize);
    result.padding = std::clamp((view.height() - 2 * kBubbleGap - QFontMetrics(smallest).height()) / 2, 0, kBubblePadding);
    const int inset = kBubblePadding + kBubbleGap;
    const QRect area = view.adjusted(inset, result.padding + kBubbleGap, -inset, -result.padding - kBubbleGap);
    const int width = std::max(1, area.width());
    // Whole words at any size first; words break only where even the smallest size cannot hold them.
    bool fits = false;
    for (const bool breakWords : {false, true}) {
        for (int size = kLargestPointSize; size >= kSmallestPointSize && !fits; size--) {
            result.font.setPointSize(size);
            const QFontMetrics metrics(result.font);
            result.lines = wrapLines(text, result.font, width, breakWords);
            const bool fitsHeight = result.lines.size() * metrics.height() <= area.height();
            const bool fitsWidth = std::all_of(result.lines.cbegin(), result.lines.cend(),
                                               [&](const QString& line) { return metrics.horizontalAdvance(line) <= width; });
            fits = fitsHeight && fitsWidth;
        }
        if (fits)
            break;
    }
    // Even the smallest size may not fit a tiny box: the lines that fit are shown, the last of
    // them ending in "…", and each line is cut to the width.
    const QFontMetrics metrics(result.font);
    const qsizetype room = std::max<qsizetype>(1, std::max(0, area.height()) / metrics.height());
    if (result.lines.size() > room) {
        const QString rest = result.lines.mid(room - 1).join(QLatin1Char(' '));
        result.lines = result.lines.mid(0, room - 1);
        result.lines.append(rest);
    }
    int widest = 0;
    for (QString& line : result.lines) {
        line = metrics.elidedText(line, Qt::ElideRight, width);
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    result.rect = QRect(0, 0, std::min(widest, width), int(result.lines.size()) * metrics.height());
    result.rect.moveCenter(viewport()->rect().center());
    return result;
}

QRect VersionListView::EmptyText::bubble() const
{
    return rect.adjusted(-kBubblePadding, -padding, kBubblePadding, padding);
}

QRect VersionListView::emptyBubbleRect() const
{
    return layOutEmptyText().bubble();
}

QStringList VersionListView::emptyTextLines() const
{
    return layOutEmptyText().lines;
}

void VersionListView::paintEvent(QPaintEvent* event)
{
    if (m_itemCount != 0) {
        QTreeView::paintEvent(event);
        return;
    }
    const EmptyText text = layOutEmptyText();
    const QRect bubble = text.bubble();
    if (!event->region().intersects(bubble))
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(text.font);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::WindowText));
    painter.drawRoundedRect(bubble, 5, 5);
    QColor ink = palette().color(QPalette::Base);
    ink.setAlpha(190);
    painter.setPen(ink);
    const int lineHeight = QFontMetrics(text.font).height();
    QRect line(text.rect.left(), text.rect.top(), text.rect.width(), lineHeight);
    for (const QString& words : text.lines) {
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, words);
        line.translate(0, lineHeight);
    }
}
