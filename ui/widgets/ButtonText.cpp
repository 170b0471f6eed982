#include "ButtonText.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>

namespace {

const char* const FittedProperty = "tarvelFitsWidth";
// The least a layout may narrow a long text to, in average characters.
constexpr int LeastCharacters = 20;

// The option QPushButton paints itself with, reached through a member pointer since it is
// protected, so that a shortened text is drawn with all else as the button's own.
class OptionAccess : public QPushButton {
public:
    static void fill(const QPushButton* button, QStyleOptionButton* option)
    {
        const auto init = &OptionAccess::initStyleOption;
        (button->*init)(option);
    }
};

int textWidth(const QAbstractButton* button, const QString& text)
{
    return button->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

// The width the style leaves the text of the button at its present size.
int roomForText(const QPushButton* button)
{
    QStyleOptionButton option;
    OptionAccess::fill(button, &option);
    int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    if (!option.icon.isNull())
        room -= option.iconSize.width() + 4;
    if (option.features & QStyleOptionButton::HasMenu)
        room -= button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button);
    return room;
}

QString withoutMnemonics(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain.append(text.at(i));
    }
    return plain;
}

bool fitted(const QAbstractButton* button)
{
    return button && button->property(FittedProperty).toBool();
}

// Keeps the button's least width at its text shortened to about twenty characters, never below
// a least its owner set, and never above what the whole text needs.
void updateLeastWidth(QPushButton* button)
{
    const int own = button->property("tarvelOwnLeastWidth").toInt();
    const int hint = button->sizeHint().width();
    const int excess = textWidth(button, button->text()) - button->fontMetrics().averageCharWidth() * LeastCharacters;
    const int least = excess > 0 ? std::max(own, hint - excess) : own;
    if (button->minimumWidth() != least)
        button->setMinimumWidth(least);
}

void paintShortened(QPushButton* button)
{
    QStyleOptionButton option;
    OptionAccess::fill(button, &option);
    option.text = ButtonText::shownText(button);
    QStylePainter painter(button);
    painter.drawControl(QStyle::CE_PushButton, option);
}

class ShortenedText : public QObject {
public:
    explicit ShortenedText(QPushButton* button) : QObject(button), m_button(button) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_button)
            return false;
        switch (event->type()) {
            case QEvent::Polish:
            case QEvent::Show:
            case QEvent::FontChange:
            case QEvent::StyleChange:
                updateLeastWidth(m_button);
                return false;
            case QEvent::Paint:
                // A text set since is known here first.
                updateLeastWidth(m_button);
                // The keyboard's ring paints the button through paint() itself, then draws over it.
                if (!ButtonText::isShortened(m_button) || (m_button->property("tarvelFocusRing").toBool() && m_button->hasFocus()))
                    return false;
                paintShortened(m_button);
                return true;
            case QEvent::ToolTip:
                if (!ButtonText::isShortened(m_button))
                    return false;
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), ButtonText::toolTip(m_button), m_button);
                return true;
            default:
                return false;
        }
    }

private:
    QPushButton* m_button;
};

}  // namespace

namespace ButtonText {

void fitToWidth(QPushButton* button)
{
    if (!button || fitted(button))
        return;
    button->setProperty(FittedProperty, true);
    button->setProperty("tarvelOwnLeastWidth", button->minimumWidth());
    button->installEventFilter(new ShortenedText(button));
    updateLeastWidth(button);
}

void fitToWidthBelow(QWidget* widget)
{
    if (!widget)
        return;
    for (QPushButton* button : widget->findChildren<QPushButton*>())
        fitToWidth(button);
}

bool isShortened(const QAbstractButton* button)
{
    const auto* push = qobject_cast<const QPushButton*>(button);
    if (!fitted(push) || push->text().isEmpty())
        return false;
    return textWidth(push, push->text()) > roomForText(push);
}

QString shownText(const QAbstractButton* button)
{
    if (!isShortened(button))
        return button ? button->text() : QString();
    const auto* push = static_cast<const QPushButton*>(button);
    return push->fontMetrics().elidedText(push->text(), Qt::ElideRight, std::max(0, roomForText(push)), Qt::TextShowMnemonic);
}

QString toolTip(const QAbstractButton* button)
{
    if (!button)
        return {};
    const QString own = button->toolTip();
    if (!isShortened(button))
        return own;
    // As rich text, so that the text shows as written whatever it holds.
    const auto paragraph = [](const QString& text) {
        return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(text.toHtmlEscaped());
    };
    QString tip = paragraph(withoutMnemonics(button->text()));
    if (!own.isEmpty())
        tip += Qt::mightBeRichText(own) ? own : paragraph(own);
    return tip;
}

void paint(QAbstractButton* button, QEvent* event)
{
    if (!button || !event)
        return;
    auto* push = qobject_cast<QPushButton*>(button);
    if (push && isShortened(push))
        paintShortened(push);
    else
        static_cast<QObject*>(button)->event(event);
}

}  // namespace ButtonText
