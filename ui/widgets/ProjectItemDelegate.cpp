#include "ProjectItemDelegate.h"

#include <QApplication>
#include <QCache>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr int TitleRole = Qt::UserRole + 1;
constexpr int DescriptionRole = Qt::UserRole + 2;
constexpr int InstalledRole = Qt::UserRole + 3;

const QStyle* styleOf(const QStyleOptionViewItem& opt)
{
    return opt.widget ? opt.widget->style() : QApplication::style();
}

// The description as drawn below the title: one or two lines, the last elided when the text goes on.
struct DescriptionLines {
    QString text;
    int lineCount = 0;  // none when the description is empty
};

DescriptionLines layoutDescription(const QString& raw, const QStyleOptionViewItem& opt, int width, int room)
{
    const QString description = raw.simplified();
    QTextLayout layout(description, opt.font);
    struct LineText {
        qreal width;
        QString text;
    };
    QList<LineText> lines;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (line.textLength() == 0)
            break;
        lines.append({line.naturalTextWidth(), description.mid(line.textStart(), line.textLength())});
    }
    layout.endLayout();

    DescriptionLines result;
    if (lines.isEmpty())
        return result;
    const int lineHeight = opt.fontMetrics.height();
    result.lineCount = 1;
    if (lines.size() == 1) {
        result.text = lines.at(0).text;
    } else if (2.5 * lineHeight >= room) {
        result.text = opt.fontMetrics.elidedText(lines.at(0).text, opt.textElideMode, int(lines.at(0).width));
    } else {
        result.text = lines.at(0).text;
        if (lines.size() == 2)
            result.text += lines.at(1).text;
        else
            result.text += opt.fontMetrics.elidedText(lines.at(1).text, opt.textElideMode, int(lines.at(1).width));
        result.lineCount = 2;
    }
    return result;
}

// What decides a description's lines; the metrics follow from the font.
struct DescriptionKey {
    QString description;
    QFont font;
    int width;
    int room;
    Qt::TextElideMode elideMode;

    bool operator==(const DescriptionKey& other) const
    {
        return width == other.width && room == other.room && elideMode == other.elideMode && description == other.description &&
               font == other.font;
    }
};

size_t qHash(const DescriptionKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.description, key.font, key.width, key.room, int(key.elideMode));
}

}  // namespace

// Laying a description out is a large share of a row's painting, and a list paints the same rows
// again as it scrolls back, as logos arrive and as rows are hovered; the lines are kept for the
// most recently painted rows.
struct ProjectItemDelegate::DescriptionCache {
    QCache<DescriptionKey, DescriptionLines> lines{2000};
};

ProjectItemDelegate::ProjectItemDelegate(QWidget* parent) : QStyledItemDelegate(parent), m_descriptions(new DescriptionCache)
{
}

ProjectItemDelegate::~ProjectItemDelegate() = default;

QStyleOptionViewItem ProjectItemDelegate::makeCheckboxStyleOption(const QStyleOptionViewItem& opt, const QStyle* style) const
{
    QStyleOptionViewItem checkboxOpt = opt;
    checkboxOpt.state &= ~QStyle::State_HasFocus;
    if (checkboxOpt.checkState == Qt::Checked)
        checkboxOpt.state |= QStyle::State_On;
    else
        checkboxOpt.state |= QStyle::State_Off;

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
        rect.setX(checkboxOpt.rect.right());
    }

    if (installed && !checked && !selected)
        painter->setOpacity(0.4);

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

    QString title = index.data(TitleRole).toString();
    if (installed)
        title = tr("%1 [installed]").arg(title);

    QFont titleFont = opt.font;
    if (checked)
        titleFont.setWeight(QFont::Bold);
    titleFont.setPointSize(titleFont.pointSize() + 2);
    const int titleHeight = QFontMetrics(titleFont).height();
    painter->save();
    painter->setFont(titleFont);
    painter->drawText(textRect.left(), textRect.top() + titleHeight, title);
    painter->restore();

    const int room = textRect.height() - titleHeight;
    DescriptionKey key{index.data(DescriptionRole).toString(), opt.font, textRect.width(), room, opt.textElideMode};
    const DescriptionLines* lines = m_descriptions->lines.object(key);
    if (!lines) {
        auto* laidOut = new DescriptionLines(layoutDescription(key.description, opt, key.width, room));
        lines = laidOut;
        m_descriptions->lines.insert(std::move(key), laidOut);
    }

    if (lines->lineCount > 0) {
        const int lineHeight = opt.fontMetrics.height();
        const int top = lines->lineCount == 1 ? textRect.top() + titleHeight + room / 2 - lineHeight / 2
                                              : textRect.top() + titleHeight + room / 2 - lineHeight;
        painter->drawText(QRect(textRect.left(), top, textRect.width(), lines->lineCount * lineHeight), Qt::TextWordWrap, lines->text);
    }

    painter->restore();
}

bool ProjectItemDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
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
