/*
 * Shows a short notice as a frameless window of its own, centred near the bottom of a host window.
 * The static show builds, sizes and places it, then starts a timer; the timer runs startFadeOut,
 * whose animation ends in close, and the delete-on-close attribute frees the object. A caller
 * therefore need not delete the returned pointer, and must expect it to go stale.
 */
#include "Toast.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

#include "themes/Rainbow.h"

Toast::Toast(QWidget* host, const QString& text) : QWidget(host, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("toast"));

    m_label = new QLabel(text, this);
    m_label->setTextFormat(Qt::PlainText);  // notices name instances and profiles
    m_label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);

    // A theme may give tool tips a text colour that does not read on their base (the dark theme
    // draws its tool tips from its sheet instead): the notice then takes black or white.
    const QPalette palette = host->palette();
    const QColor base = palette.color(QPalette::ToolTipBase);
    m_label->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border: 1px solid %3; padding: 8px 16px; }")
                               .arg(base.name(QColor::HexRgb),
                                    Rainbow::textOn(base, palette.color(QPalette::ToolTipText)).name(QColor::HexRgb),
                                    palette.color(QPalette::Mid).name(QColor::HexRgb)));
}

Toast* Toast::show(QWidget* widget, const QString& text, int milliseconds)
{
    // Callers must expect null here, for no toast is made.
    if (!widget)
        return nullptr;
    QWidget* host = widget->window();
    auto* toast = new Toast(host, text);
    // The size must be settled first, as the placement below uses it. A 200 by 40 toast over an
    // 800 by 600 window at (100, 100) has its anchor at (500, 700) and lands at (400, 612).
    toast->adjustSize();
    const QPoint anchor = host->mapToGlobal(QPoint(host->width() / 2, host->height()));
    toast->move(anchor.x() - toast->width() / 2, anchor.y() - toast->height() - 48);
    // Qualified because the static show of this class hides the one of QWidget.
    toast->QWidget::show();
    // With the toast as context, the timer does nothing if the toast is gone before it fires.
    QTimer::singleShot(milliseconds, toast, &Toast::startFadeOut);
    return toast;
}

QString Toast::text() const
{
    return m_label->text();
}

void Toast::startFadeOut()
{
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(400);
    fade->setStartValue(windowOpacity());
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, this, &QWidget::close);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
