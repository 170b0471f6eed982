/*
 * Draws one row of the page list: an optional category caption, a rounded background for the
 * selected or hovered row, a focus frame, the icon and the shortened name. sizeHint() and paint()
 * both ask categoryCaption() and add the same caption height, so these must change together or the
 * row's contents no longer fit.
 */
#include "PageSelectorDelegate.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "pages/PageModel.h"
#include "themes/HintOverrideProxyStyle.h"
#include "widgets/TarvelUI.h"

PageSelectorDelegate::PageSelectorDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    m_captionFont = Tarvel::UI::pixelFont(8, true);
    m_captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
}

// Only the first row of a run shows its caption: categories A, A, B give "A", nothing, "B". The
// neighbour comes from the view's own model, so when filtering hides the first row of a group, the
// next one takes over the caption.
QString PageSelectorDelegate::categoryCaption(const QModelIndex& index)
{
    const QString caption = index.data(PageModel::CategoryRole).toString();
    if (caption.isEmpty())
        return QString();
    if (index.row() == 0)
        return caption;
    const QModelIndex previous = index.model()->index(index.row() - 1, index.column(), index.parent());
    return previous.data(PageModel::CategoryRole).toString() == caption ? QString() : caption;
}

QSize PageSelectorDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics metrics(option.font);
    int width = metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 66;
    // A font 17 high gives 33 and is raised to 38; one 30 high gives 46.
    int height = std::max(metrics.height() + 16, 38);
    const QString caption = categoryCaption(index);
    if (!caption.isEmpty()) {
        const QFontMetrics captionMetrics(m_captionFont);
        height += captionMetrics.height() + 10;
        width = std::max(width, captionMetrics.horizontalAdvance(caption) + 28);
    }
    return QSize(width, height);
}

void PageSelectorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);

    const QRect rect = opt.rect;
    const int left = rect.left();
    const int right = rect.right();
    const int bottom = rect.bottom();
    int top = rect.top();

    const QString caption = categoryCaption(index);
    if (!caption.isEmpty()) {
        const QFontMetrics captionMetrics(m_captionFont);
        QColor captionColor = opt.palette.color(QPalette::Text);
        captionColor.setAlpha(150);
        painter->setFont(m_captionFont);
        painter->setPen(captionColor);
        const QRect captionRect(QPoint(left + 12, top + 6), QPoint(right - 4, top + 5 + captionMetrics.height()));
        painter->drawText(captionRect, Qt::AlignLeft | Qt::AlignVCenter, caption);
        top += captionMetrics.height() + 10;
    }

    // QRect's right and bottom are the last pixels inside, hence the + 1. A row 200 wide from 0
    // has right 199 and gets a background 192 wide, with 4 free on both sides.
    const QRectF background(left + 4, top + 2, (right - 4) - (left + 4) + 1, (bottom - 2) - (top + 2) + 1);
    QPainterPath path;
    path.addRoundedRect(background, 8, 8);
    if (opt.state & QStyle::State_Selected) {
        QColor highlight = opt.palette.color(QPalette::Highlight);
        highlight.setAlpha(56);
        painter->fillPath(path, highlight);
    } else if (opt.state & QStyle::State_MouseOver) {
        painter->fillPath(path, opt.palette.color(QPalette::Button));
    }
    // The current page of the list that has the keyboard focus, in the colour of the focus marks.
    if (opt.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(HintOverrideProxyStyle::focusColour(opt.palette), 2));
        painter->setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so moving the path in by 1 keeps the frame
        // within the background.
        painter->drawRoundedRect(background.adjusted(1, 1, -1, -1), 7, 7);
    }

    // Centres the icon below the caption: with top 0 and bottom 37 it starts at 2 + (12 - 2) / 2 =
    // 7, leaving 7 pixels above and below.
    const QRect iconRect(left + 14, (top + 2) + ((bottom - 25) - (top + 2)) / 2, 24, 24);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull())
        icon.paint(painter, iconRect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);

    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(QPalette::Text));
    // The width equals that of the rectangle drawn into below: 140 for a row 200 wide.
    const QString text = QFontMetrics(opt.font).elidedText(opt.text, Qt::ElideRight, (right - 14) - (left + 45));
    painter->drawText(QRect(QPoint(left + 45, top + 2), QPoint(right - 15, bottom - 2)), Qt::AlignLeft | Qt::AlignVCenter, text);

    painter->restore();
}
