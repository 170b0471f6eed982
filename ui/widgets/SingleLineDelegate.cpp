#include "SingleLineDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QTextLayout>

#include <vector>

#include "themes/HintOverrideProxyStyle.h"
#include "themes/ITheme.h"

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

// Which cells a style sheet takes the text of into its own hands: a rule on view items that sets
// anything but their box and background (a colour, a font) reaches only the sheet's own drawing.
struct SheetItemRules {
    bool selected = false;  // only the selected cells
    bool all = false;
};

bool onlyBoxAndBackground(const QString& body)
{
    for (const QString& declaration : body.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = declaration.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
        if (name.isEmpty())
            continue;
        static const char* const allowed[] = {"padding", "margin", "border", "background"};
        bool ok = false;
        for (const char* prefix : allowed)
            ok = ok || name.startsWith(QLatin1String(prefix));
        if (!ok)
            return false;
    }
    return true;
}

SheetItemRules readItemRules(QString sheet)
{
    static const QRegularExpression comments(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption);
    sheet.remove(comments);
    SheetItemRules rules;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = sheet.indexOf(QLatin1Char('{'), from);
        if (open < 0)
            break;
        const qsizetype close = sheet.indexOf(QLatin1Char('}'), open);
        const QString selectors = sheet.mid(from, open - from);
        const QString body = sheet.mid(open + 1, close < 0 ? -1 : close - open - 1);
        from = close < 0 ? sheet.size() : close + 1;
        if (!selectors.contains(QLatin1String("::item")) || onlyBoxAndBackground(body))
            continue;
        for (const QString& selector : selectors.split(QLatin1Char(','))) {
            const qsizetype item = selector.indexOf(QLatin1String("::item"));
            if (item < 0)
                continue;
            // Menus and status bars have items of their own, which no item view draws.
            const QString type = selector.left(item).trimmed().section(QLatin1Char(' '), -1);
            if (type == QLatin1String("QMenu") || type == QLatin1String("QMenuBar") || type == QLatin1String("QStatusBar"))
                continue;
            if (selector.mid(item + 6).trimmed() == QLatin1String(":selected"))
                rules.selected = true;
            else
                rules.all = true;
        }
    }
    return rules;
}

// Sheets are read once each: the copies held keep their texts alive, so the same data is the same text.
SheetItemRules itemRules(const QString& sheet)
{
    static std::vector<std::pair<QString, SheetItemRules>> read;
    for (const auto& [text, rules] : read) {
        if (text.constData() == sheet.constData() && text.size() == sheet.size())
            return rules;
    }
    if (read.size() >= 16)
        read.erase(read.begin());
    read.emplace_back(sheet, readItemRules(sheet));
    return read.back().second;
}

// Whether the cell's text is drawn as Qt's common cells draw it, so that it may be drawn here.
bool drawsCommonText(const QStyle* style, const QWidget* widget, bool selected)
{
    if (!style->inherits("QStyleSheetStyle"))
        return drawsCommonCells(style);
    const auto coversCell = [selected](const QString& sheet) {
        if (sheet.isEmpty())
            return false;
        const SheetItemRules rules = itemRules(sheet);
        return rules.all || (selected && rules.selected);
    };
    if (coversCell(qApp->styleSheet()))
        return false;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (coversCell(w->styleSheet()))
            return false;
    }
    // An item rule the sheet draws goes through the common cells; without one the sheet hands the
    // cell to the style below it.
    return drawsCommonCells(ITheme::installedStyle());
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

const SingleLineDelegate::Shaped* SingleLineDelegate::shaped(const QString& text,
                                                             const QFont& font,
                                                             int width,
                                                             const QTextOption& option,
                                                             Qt::TextElideMode elide) const
{
    if (!(font == m_font) || m_fontKey.isEmpty()) {
        m_font = font;
        m_fontKey = font.key();
    }
    const Key key{text, m_fontKey, width, int(option.alignment()) | (int(option.textDirection()) << 16) | (int(elide) << 20)};
    if (const Shaped* found = m_shaped.object(key))
        return found;
    auto* made = new Shaped(text, font);
    made->layout.setTextOption(option);
    const QTextLine line = layOut(made->layout, width);
    made->valid = line.isValid();
    if (made->valid) {
        made->bounds = made->layout.boundingRect().size().toSize();
        if (line.naturalTextWidth() > width) {
            made->elided = std::make_unique<QTextLayout>(QFontMetrics(font).elidedText(text, elide, width), font);
            made->elided->setTextOption(option);
            layOut(*made->elided, width);
        }
    }
    m_shaped.insert(key, made);
    return made;
}

bool SingleLineDelegate::laysOutTextOnce(const QWidget* view, bool selected)
{
    return drawsCommonText(view ? view->style() : QApplication::style(), view, selected);
}

void SingleLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The current cell of the view that has the focus gets the mark of the focus here, whatever
    // the style or a sheet's outline does with its own.
    const bool focused = opt.state & QStyle::State_HasFocus;
    opt.state &= ~QStyle::State_HasFocus;
    const auto markFocus = [&] {
        if (focused)
            HintOverrideProxyStyle::drawFocusRing(painter, opt.rect, opt.palette, HintOverrideProxyStyle::FocusRing::Mark);
    };
    const bool shortcut = (opt.features & QStyleOptionViewItem::HasDisplay) && !(opt.features & QStyleOptionViewItem::WrapText) &&
                          !(opt.state & QStyle::State_Editing) && opt.showDecorationSelected &&
                          (opt.decorationPosition == QStyleOptionViewItem::Left || opt.decorationPosition == QStyleOptionViewItem::Right) &&
                          isSingleLine(opt.text) && drawsCommonText(style, widget, opt.state & QStyle::State_Selected);
    if (!shortcut) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        markFocus();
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
    const Shaped* laidOut = shaped(text, opt.font, area.width(), textOption, opt.textElideMode);
    if (!laidOut->valid) {
        markFocus();
        return;
    }
    const QPointF position(area.x(), QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment, laidOut->bounds, area).top());
    const QTextLayout* shown = laidOut->elided ? laidOut->elided.get() : &laidOut->layout;

    QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    shown->draw(painter, position);
    painter->restore();
    markFocus();
}
