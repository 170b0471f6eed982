/*
 * Draws a project row by hand in layers: background, check box, icon, title, description and focus
 * mark. The check box and icon take the left of the row, and what remains sets the width for the
 * text. Text goes through a cache: a RowKey of the row's texts, font and size finds a RowText, or
 * paint() has one laid out and stores it. editorEvent() rebuilds the check box's option as paint()
 * does, tests clicks against its rectangle and reports a hit by signal, leaving the model alone.
 */
#include "ProjectItemDelegate.h"

#include <QApplication>
#include <QCache>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

#include "themes/HintOverrideProxyStyle.h"

namespace {

constexpr int TitleRole = Qt::UserRole + 1;
constexpr int DescriptionRole = Qt::UserRole + 2;
constexpr int InstalledRole = Qt::UserRole + 3;

const QStyle* styleOf(const QStyleOptionViewItem& opt)
{
    return opt.widget ? opt.widget->style() : QApplication::style();
}

// A text laid out once for drawing: shaping is the larger share of painting a row, and a list
// paints the same rows again as it scrolls back, as logos arrive and as rows are hovered.
struct LaidOut {
    std::unique_ptr<QTextLayout> layout;
    int lineCount = 0;  // none when the text is empty
};

// Breaks the text into lines placed lineHeight apart. An empty text still yields one valid line of
// length zero; it ends the loop uncounted, so lineCount stays 0 and paint() draws nothing.
LaidOut layOut(const QString& text, const QFont& font, qreal width, int lineHeight, QTextOption::WrapMode wrap = QTextOption::WordWrap)
{
    LaidOut result;
    result.layout = std::make_unique<QTextLayout>(text, font);
    // Keeps the shaped glyphs after endLayout(); without it they would be dropped and shaped again
    // at a later draw.
    result.layout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(wrap);
    result.layout->setTextOption(option);
    result.layout->beginLayout();
    while (true) {
        QTextLine line = result.layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (line.textLength() == 0)
            break;
        line.setPosition(QPointF(0, result.lineCount * lineHeight));
        ++result.lineCount;
    }
    result.layout->endLayout();
    return result;
}

// The description as drawn below the title: one or two lines, the last elided when the text goes on.
LaidOut layoutDescription(const QString& raw, const QStyleOptionViewItem& opt, int width, int room)
{
    const QString description = raw.simplified();
    const int lineHeight = opt.fontMetrics.height();
    LaidOut whole = layOut(description, opt.font, width, lineHeight);
    // Two lines are allowed only when the room exceeds two and a half line heights: with lines of
    // 16 the limit is 40, so a room of 44 takes two and a room of 40 only one.
    if (whole.lineCount <= 1 || (whole.lineCount == 2 && 2.5 * lineHeight < room))
        return whole;

    const auto lineText = [&](int i) {
        const QTextLine line = whole.layout->lineAt(i);
        // The slice keeps the space at which the line wrapped, while naturalTextWidth() leaves it
        // out. The slice is thus wider than the width later given to elidedText(), which is what
        // makes it cut the text and add the ellipsis.
        return std::pair{description.mid(line.textStart(), line.textLength()), int(line.naturalTextWidth())};
    };
    QString text;
    if (2.5 * lineHeight >= room) {
        const auto [first, firstWidth] = lineText(0);
        text = opt.fontMetrics.elidedText(first, opt.textElideMode, firstWidth);
    } else {
        const auto [second, secondWidth] = lineText(1);
        text = lineText(0).first + opt.fontMetrics.elidedText(second, opt.textElideMode, secondWidth);
    }
    LaidOut shown = layOut(text, opt.font, width, lineHeight);
    // The shortened text can wrap once more than expected. Lines beyond the second stay in the
    // layout but are not drawn, since paint() goes by lineCount.
    shown.lineCount = std::min(shown.lineCount, 2);
    return shown;
}

// A row's title and description as laid out for one width and font.
struct RowText {
    LaidOut title;
    int titleHeight = 0;
    LaidOut description;
};

// What decides a row's texts; the metrics follow from the fonts.
struct RowKey {
    QString title;
    QString description;
    QFont font;
    bool bold;
    int width;
    int height;
    Qt::TextElideMode elideMode;

    bool operator==(const RowKey& other) const
    {
        return width == other.width && height == other.height && bold == other.bold && elideMode == other.elideMode &&
               title == other.title && description == other.description && font == other.font;
    }
};

// Must cover no field that operator== ignores, or equal keys could land in different buckets and
// miss each other.
size_t qHash(const RowKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.title, key.description, key.font, key.bold, key.width, key.height, int(key.elideMode));
}

}  // namespace

// The texts of the most recently painted rows.
struct ProjectItemDelegate::DescriptionCache {
    // Each row is inserted at the default cost of 1, so this holds up to 2000 rows and drops the
    // least recently used first.
    QCache<RowKey, RowText> rows{2000};
};

ProjectItemDelegate::ProjectItemDelegate(QWidget* parent) : QStyledItemDelegate(parent), m_descriptions(new DescriptionCache)
{
}

// Defined here, where DescriptionCache is complete, because the unique_ptr needs the full type to
// delete it.
ProjectItemDelegate::~ProjectItemDelegate() = default;

QStyleOptionViewItem ProjectItemDelegate::makeCheckboxStyleOption(const QStyleOptionViewItem& opt, const QStyle* style) const
{
    QStyleOptionViewItem checkboxOpt = opt;
    checkboxOpt.state &= ~QStyle::State_HasFocus;
    if (checkboxOpt.checkState == Qt::Checked)
        checkboxOpt.state |= QStyle::State_On;
    else
        checkboxOpt.state |= QStyle::State_Off;

    // Only the size of the style's rectangle is used. The box sits 5 pixels from the row's left
    // edge and is centred vertically: in a row 64 high, a box 16 high starts 32 - 8 = 24 below the
    // top.
    const QRect indicator = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &checkboxOpt, opt.widget);
    const int w = indicator.width();
    const int h = indicator.height();
    checkboxOpt.rect = QRect(opt.rect.left() + 5, opt.rect.top() + opt.rect.height() / 2 - h / 2, w, h);
    return checkboxOpt;
}

void ProjectItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();

    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);

    const bool installed = index.data(InstalledRole).toBool();
    const bool selected = option.state & QStyle::State_Selected;
    const bool checked = opt.checkState == Qt::Checked;
    const QStyle* style = styleOf(opt);

    QRect rect = opt.rect;

    if (style->objectName().startsWith(QLatin1String("windows"))) {
        if (selected)
            painter->fillRect(rect, opt.palette.brush(QPalette::Current, QPalette::Highlight));
    } else {
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
    }
    if (selected)
        painter->setPen(opt.palette.color(QPalette::Current, QPalette::HighlightedText));

    const bool hasCheckbox = opt.features & QStyleOptionViewItem::HasCheckIndicator;
    if (hasCheckbox) {
        const QStyleOptionViewItem checkboxOpt = makeCheckboxStyleOption(opt, style);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &checkboxOpt, painter, opt.widget);
        // setX() moves the left edge alone, so the row's remaining area becomes narrower and its
        // right edge stays put.
        rect.setX(checkboxOpt.rect.right());
    }

    // Set after the background and check box are drawn, so only the icon and texts are dimmed.
    if (installed && !checked && !selected)
        painter->setOpacity(0.4);

    // Without an icon a square as high as the row is left free. In a row 64 high, a 48 by 48 icon
    // gets a margin of 8, and 48 + 2 * 8 gives the same 64, so texts line up in both cases.
    int iconWidth = rect.height();
    int margin = 0;
    if (!opt.icon.isNull()) {
        iconWidth = opt.decorationSize.width();
        const int iconHeight = opt.decorationSize.height();
        margin = (rect.height() - iconHeight) / 2;
        if (hasCheckbox)
            rect.translate((rect.height() - iconHeight) / 4, 0);
        if (iconWidth > 0 && iconHeight > 0) {
            const QRect iconRect(rect.left() + margin, rect.top() + margin, opt.decorationSize.width(), opt.decorationSize.height());
            opt.icon.paint(painter, iconRect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        }
    }

    QRect textRect = rect;
    textRect.setLeft(rect.left() + iconWidth + 2 * margin);

    const QString name = index.data(TitleRole).toString();
    const QString title = installed ? tr("%1 [installed]").arg(name) : name;

    // The title already carries the installed mark, so that state reaches the key through it.
    RowKey key{title, index.data(DescriptionRole).toString(), opt.font, checked, textRect.width(), textRect.height(), opt.textElideMode};
    const RowText* text = m_descriptions->rows.object(key);
    if (!text) {
        QFont titleFont = opt.font;
        if (checked)
            titleFont.setWeight(QFont::Bold);
        titleFont.setPointSize(titleFont.pointSize() + 2);
        const QFontMetrics titleMetrics(titleFont);
        auto* laidOut = new RowText;
        laidOut->titleHeight = titleMetrics.height();
        // The title is one line, however long: a name too long for the row is elided, and the
        // installed mark after it stays whole.
        QString shownTitle = titleMetrics.elidedText(title, Qt::ElideRight, key.width);
        if (installed && shownTitle != title) {
            // The mark's width is measured from the translated pattern with an empty name. With
            // 200 pixels for the title and a mark of 70, the name is elided to 130.
            const int mark = titleMetrics.horizontalAdvance(tr("%1 [installed]").arg(QString()));
            shownTitle = tr("%1 [installed]").arg(titleMetrics.elidedText(name, Qt::ElideRight, std::max(0, key.width - mark)));
        }
        laidOut->title = layOut(shownTitle, titleFont, key.width, laidOut->titleHeight, QTextOption::NoWrap);
        laidOut->description = layoutDescription(key.description, opt, key.width, textRect.height() - laidOut->titleHeight);
        text = laidOut;
        // The cache takes ownership and may delete other rows here, but not this one, whose cost
        // is far below the limit, so text stays valid for the drawing below. The key is moved from
        // and must not be read after this.
        m_descriptions->rows.insert(std::move(key), laidOut);
    }

    // The title's baseline sits one title line below the top.
    if (text->title.lineCount > 0) {
        const QTextLine line = text->title.layout->lineAt(0);
        line.draw(painter, QPointF(textRect.left(), textRect.top() + text->titleHeight - line.ascent()));
    }
    if (text->description.lineCount > 0) {
        const int room = textRect.height() - text->titleHeight;
        const int lineHeight = opt.fontMetrics.height();
        // Centres the description in the room below the title. With a title of 20 in a row of 64
        // the room is 44: one line of 16 starts at 20 + 22 - 8 = 34, two start at 20 + 22 - 16 =
        // 26.
        const int top = text->description.lineCount == 1 ? textRect.top() + text->titleHeight + room / 2 - lineHeight / 2
                                                         : textRect.top() + text->titleHeight + room / 2 - lineHeight;
        // All lines get the same top because each already holds its own offset from layOut().
        for (int i = 0; i < text->description.lineCount; ++i)
            text->description.layout->lineAt(i).draw(painter, QPointF(textRect.left(), top));
    }

    // The current row of the list that has the keyboard focus: the row is drawn here, not by the
    // style, so the style's mark is drawn here too.
    if (option.state & QStyle::State_HasFocus) {
        // The row may have been dimmed above; the focus mark is drawn at full strength.
        painter->setOpacity(1.0);
        HintOverrideProxyStyle::drawFocusRing(painter, option.rect, opt.palette, HintOverrideProxyStyle::FocusRing::Mark);
    }

    painter->restore();
}

bool ProjectItemDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Presses and double clicks on the box are reported as handled too, but only a release emits
    // the signal. A double click brings two releases and so emits it twice.
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    auto* mouseEvent = static_cast<QMouseEvent*>(event);
    if (mouseEvent->button() != Qt::LeftButton)
        return false;

    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QStyleOptionViewItem checkboxOpt = makeCheckboxStyleOption(opt, styleOf(opt));

    const bool hit = checkboxOpt.rect.contains(mouseEvent->position().toPoint());
    if (hit && type == QEvent::MouseButtonRelease)
        Q_EMIT checkboxClicked(index);
    return hit;
}
