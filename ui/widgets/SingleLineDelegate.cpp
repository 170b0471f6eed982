#include "SingleLineDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QTextLayout>

#include <optional>

namespace {

// The styles whose cells are Qt's common ones, text and all; a proxy in front changes nothing
// of how a cell is drawn unless it draws cells itself, which none of ours does.
bool drawsCommonCells(const QStyle* style)
{
    while (const auto* proxy = qobject_cast<const QProxyStyle*>(style))
        style = proxy->baseStyle();
    const char* name = style->metaObject()->className();
    return qstrcmp(name, "QFusionStyle") == 0 || qstrcmp(name, "QWindowsStyle") == 0;
}

bool isSingleLine(const QString& text)
{
    // U+009C separates the variants of a text that eliding chooses between.
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar(0x9C))
            return false;
    }
    return true;
}

QTextLine layOut(QTextLayout& layout, qreal width)
{
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (first.isValid()) {
        first.setLineWidth(width);
        first.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    return first;
}

}  // namespace

void SingleLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    constexpr auto own = QStyle::State_Editing | QStyle::State_HasFocus;
    const bool shortcut = (opt.features & QStyleOptionViewItem::HasDisplay) && !(opt.features & QStyleOptionViewItem::WrapText) &&
                          !(opt.state & own) && opt.showDecorationSelected &&
                          (opt.decorationPosition == QStyleOptionViewItem::Left || opt.decorationPosition == QStyleOptionViewItem::Right) &&
                          isSingleLine(opt.text) && drawsCommonCells(style);
    if (!shortcut) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }

    // Without its text the style draws the background, check box and icon with no text layout;
    // the text's place does not depend on the text when the whole cell shows as selected.
    const QString text = opt.text;
    opt.text = QString();
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(margin, 0, -margin, 0);

    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    QTextLayout layout(text, opt.font);
    layout.setTextOption(textOption);
    QTextLine line = layOut(layout, area.width());
    if (!line.isValid())
        return;
    const QSize bounds = layout.boundingRect().size().toSize();
    const QPointF position(area.x(), QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment, bounds, area).top());
    std::optional<QTextLayout> elided;
    QTextLayout* shown = &layout;
    if (line.naturalTextWidth() > area.width()) {
        elided.emplace(QFontMetrics(opt.font).elidedText(text, opt.textElideMode, area.width()), opt.font);
        elided->setTextOption(textOption);
        layOut(*elided, area.width());
        shown = &*elided;
    }

    QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    shown->draw(painter, position);
    painter->restore();
}
