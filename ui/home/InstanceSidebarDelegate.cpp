/*
 * Draws each instance as a card with icon, name, a line on when it was played and a star if
 * pinned, and handles renaming in place. paint() works out all positions from the row's rectangle,
 * takes its fonts from deriveFonts() and the second line from playedText(). For a rename,
 * updateEditorGeometry() lays the editor over the text and setModelData() cleans the name, writes
 * it to the model and then emits textChanged.
 */
#include "InstanceSidebarDelegate.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include "BaseInstance.h"
#include "InstanceList.h"
#include "Time.h"
#include "themes/HintOverrideProxyStyle.h"

namespace {
constexpr int MaxNameLength = 128;
}

// lastLaunch and now are in milliseconds, totalSeconds in seconds. A lastLaunch of zero or less
// means never played. Divisions round down: 5400000 ms ago, an hour and a half, reads as 1 hour. A
// launch time later than now gives a negative difference and so "just now".
QString InstanceSidebarDelegate::playedText(qint64 lastLaunch, qint64 totalSeconds, qint64 now)
{
    QString played;
    if (lastLaunch <= 0) {
        played = tr("Never played");
    } else {
        const qint64 ago = now - lastLaunch;
        if (ago < 60000)
            played = tr("Played just now");
        else if (ago < 3600000)
            played = tr("Played %n minute(s) ago", nullptr, int(ago / 60000));
        else if (ago < 86400000)
            played = tr("Played %n hour(s) ago", nullptr, int(ago / 3600000));
        else
            played = tr("Played %n day(s) ago", nullptr, int(ago / 86400000));
    }
    if (totalSeconds > 0)
        played += QStringLiteral(" \u00B7 ") + Time::prettifyDuration(totalSeconds, false);
    return played;
}

// Keeps the bold and small fonts between calls, as paint() asks for them for every row, and
// derives them again only when the base font differs. The flag forces the first derivation even if
// the font equals the default one in m_baseFont.
void InstanceSidebarDelegate::deriveFonts(const QFont& font) const
{
    if (m_fontsDerived && font == m_baseFont)
        return;
    m_baseFont = font;
    m_boldFont = font;
    m_boldFont.setWeight(QFont::Bold);
    m_smallFont = font;
    // pointSize() is -1 for a font sized in pixels; the small font then keeps the base size, as
    // does a font of one point.
    if (font.pointSize() > 1)
        m_smallFont.setPointSize(font.pointSize() - 1);
    m_fontsDerived = true;
}

void InstanceSidebarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // May be null: the icon and name are drawn all the same, and only the played line and the star
    // are left out.
    const auto* instance = static_cast<const BaseInstance*>(index.data(InstanceList::InstanceObjectRole).value<void*>());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QRect row = opt.rect;
    const int x1 = row.left();
    const int y1 = row.top();
    const int x2 = row.right();
    const int y2 = row.bottom();
    // QRect's right() and bottom() are the last pixels inside, hence the + 1 here.
    const int w = x2 - x1 + 1;
    const int h = y2 - y1 + 1;
    const QPalette& palette = opt.palette;

    const QRectF card(x1 + 4, y1 + 2, w - 8, h - 4);
    // Selection comes before hover, so a selected row looks the same under the mouse.
    if (opt.state & QStyle::State_Selected) {
        QColor fill = palette.color(QPalette::Highlight);
        fill.setAlpha(56);
        QPainterPath path;
        path.addRoundedRect(card, 8, 8);
        painter->fillPath(path, fill);
    } else if (opt.state & QStyle::State_MouseOver) {
        QPainterPath path;
        path.addRoundedRect(card, 8, 8);
        painter->fillPath(path, palette.color(QPalette::Button));
    }
    // The current row of the list that has the keyboard focus, in the colour of the focus marks:
    // the highlight itself can be as light as the list on a light theme.
    if (opt.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(HintOverrideProxyStyle::focusColour(palette), 2));
        painter->setBrush(Qt::NoBrush);
        // Inset by one pixel so that the pen, two wide, stays within the card.
        painter->drawRoundedRect(card.adjusted(1, 1, -1, -1), 8, 8);
    }

    // Centred in the card's height: in a row of 52 the card is 48 high, and the icon starts 2 +
    // (48 - 32) / 2 = 10 below the row's top.
    const QRect iconRect(x1 + 14, y1 + 2 + (h - 4 - 32) / 2, 32, 32);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull())
        icon.paint(painter, iconRect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);

    deriveFonts(opt.font);

    const bool pinned = instance && instance->isPinned();
    // Keeps text clear of the star. In a row from 0 to 299 the text runs from 55 to 284, 230
    // pixels; pinned, it is 212 wide and ends at 266, before the star's box at 271. textWidth and
    // right must change together, or the elided text no longer matches its rectangle.
    const int reserve = pinned ? 18 : 0;
    const int left = x1 + 55;
    const int textWidth = x2 - 14 - reserve - left;
    const int right = x2 - 15 - reserve;

    const int boldHeight = QFontMetrics(m_boldFont).height();
    const int smallHeight = QFontMetrics(m_smallFont).height();
    // Centres the two lines and the 2 pixels between them as one block. Heights of 16 and 14 in a
    // row of 52 give an offset of 2 + (48 - 32) / 2 = 10.
    const int top = y1 + 2 + ((h - 4) - (boldHeight + 2 + smallHeight)) / 2;

    painter->setFont(m_boldFont);
    painter->setPen(palette.color(QPalette::Text));
    const QString name = QFontMetrics(m_boldFont).elidedText(opt.text, Qt::ElideRight, textWidth);
    painter->drawText(QRect(QPoint(left, top), QPoint(right, top + boldHeight - 1)), Qt::AlignLeft | Qt::AlignVCenter, name);

    if (instance) {
        const QString played = playedText(instance->lastLaunch(), instance->totalTimePlayed(), QDateTime::currentMSecsSinceEpoch());
        QColor faint = palette.color(QPalette::Text);
        faint.setAlpha(150);
        painter->setFont(m_smallFont);
        painter->setPen(faint);
        const int lineTop = top + boldHeight + 2;
        painter->drawText(QRect(QPoint(left, lineTop), QPoint(right, lineTop + smallHeight - 1)), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(m_smallFont).elidedText(played, Qt::ElideRight, textWidth));
    }

    if (pinned) {
        QFont starFont = opt.font;
        starFont.setPointSize(opt.font.pointSize() + 1);
        painter->setFont(starFont);
        painter->setPen(palette.color(QPalette::Highlight));
        painter->drawText(QRect(QPoint(x2 - 28, y1 + 2), QPoint(x2 - 15, y2 - 2)), Qt::AlignCenter, QStringLiteral("\u2605"));
    }

    painter->restore();
}

// Leaves room for two lines of text, but never less than 52: a font height of 16 gives 50 and so
// 52, while 20 gives 58.
QSize InstanceSidebarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(index)
    return QSize(option.rect.width(), qMax(52, 2 * option.fontMetrics.height() + 18));
}

// Starts the editor at 56, about where paint() puts the name, so the icon, which ends at 45, stays
// in view during a rename.
void InstanceSidebarDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(index)
    editor->setGeometry(option.rect.adjusted(56, 8, -10, -8));
}

void InstanceSidebarDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Trimmed before it is cut, so blanks in front do not use up the permitted length.
    const QString after = line->text().trimmed().left(MaxNameLength);
    // A blank name is dropped: the instance keeps its old one and no signal is sent.
    if (after.isEmpty())
        return;
    // Read before setData(), which replaces the name shown for this index.
    const QString before = model->data(index, Qt::DisplayRole).toString();
    const QString instanceId = model->data(index, InstanceList::InstanceIdRole).toString();
    // The name goes to the instance while the index still names it: the follow-up may move the
    // folder and reload the list, after which this row can hold another instance.
    model->setData(index, after, Qt::EditRole);
    // setModelData is const in the base class; the signal is the follow-up the main window needs.
    Q_EMIT const_cast<InstanceSidebarDelegate*>(this)->textChanged(instanceId, before, after);
}
