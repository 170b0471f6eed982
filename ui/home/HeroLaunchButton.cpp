#include "HeroLaunchButton.h"

#include <QEvent>
#include <QStyle>
#include <QStyleOptionButton>

#include "StringUtils.h"

HeroLaunchButton::HeroLaunchButton(QWidget* parent) : QPushButton(parent)
{
}

void HeroLaunchButton::setLines(const QStringList& lines)
{
    m_lines = lines;
    // Names come from packs and users: the tip shows them as written, never as markup.
    setToolTip(StringUtils::plainToolTip(lines.join(QLatin1Char('\n'))));
    // Whole until the layout has given the button its new width, then shortened to it.
    QStringList shown;
    for (const QString& line : lines)
        shown.append(StringUtils::plainButtonText(line));
    setText(shown.join(QLatin1Char('\n')));
    QMetaObject::invokeMethod(
        this, [this] { showLines(); }, Qt::QueuedConnection);
}

QSize HeroLaunchButton::sizeHint() const
{
    // The hint of the lines shown, widened by what the ellipses took away.
    QSize hint = QPushButton::sizeHint();
    QStringList shown = text().split(QLatin1Char('\n'));
    for (QString& line : shown)
        line.replace(QStringLiteral("&&"), QStringLiteral("&"));
    hint.rwidth() += qMax(0, widestLine(m_lines) - widestLine(shown));
    return hint;
}

void HeroLaunchButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    showLines();
}

void HeroLaunchButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // A theme's style sheet changes the font and the padding around the text.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        showLines();
}

void HeroLaunchButton::showLines()
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    const QFontMetrics metrics = fontMetrics();
    QStringList shown;
    for (const QString& line : std::as_const(m_lines))
        shown.append(StringUtils::plainButtonText(metrics.elidedText(line, Qt::ElideRight, room)));
    const QString joined = shown.join(QLatin1Char('\n'));
    if (joined != text())
        setText(joined);
}

int HeroLaunchButton::widestLine(const QStringList& lines) const
{
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (const QString& line : lines)
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}
