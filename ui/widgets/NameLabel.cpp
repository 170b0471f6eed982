/*
 * Fits a one-line name into whatever width it is given, cutting it at the right and offering the
 * whole text as a tip. Nothing about the cut is stored: shownText() works it out from the present
 * width, isShortened() compares that with text(), and both painting and the tip ask anew.
 */
#include "NameLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "StringUtils.h"

namespace {
// Room for about this many letters at least, "…" included.
constexpr int kLeastLetters = 6;
}  // namespace

NameLabel::NameLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

QSize NameLabel::minimumSizeHint() const
{
    const QSize whole = QLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    // With average letters 7 pixels wide and no margins this gives 42: a name 200 wide may shrink
    // to 42, one 30 wide keeps its 30.
    const int least = fontMetrics().averageCharWidth() * kLeastLetters + margins.left() + margins.right() + 2 * margin();
    return {qMin(whole.width(), least), whole.height()};
}

QString NameLabel::shownText() const
{
    const int room = contentsRect().width() - 2 * margin();
    return fontMetrics().elidedText(text(), Qt::ElideRight, qMax(room, 0));
}

bool NameLabel::isShortened() const
{
    return shownText() != text();
}

void NameLabel::followTip()
{
    const QString wanted = isShortened() ? StringUtils::plainToolTip(text()) : QString();
    if (toolTip() != wanted)
        setToolTip(wanted);
}

bool NameLabel::event(QEvent* event)
{
    // The tip is settled before the base class handles the event, so a ToolTip event already finds
    // the right text.
    if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange || event->type() == QEvent::ToolTip)
        followTip();
    return QLabel::event(event);
}

void NameLabel::paintEvent(QPaintEvent* event)
{
    // The text may have been set through QLabel, which tells nobody: the tip is brought up to date here.
    followTip();
    if (!isShortened()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    // contentsRect() does not take off margin(), so it is subtracted here, as in shownText().
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextSingleLine;
    style()->drawItemText(&painter, room, flags, palette(), isEnabled(), shownText(), foregroundRole());
}
