/*
 * Places chips by hand from their size hints instead of using a layout, so that chips which do not
 * fit can be hidden. Adding a chip, changing the spacing, a resize and a layout request each lead
 * to placeChips(), which decides what is on show; shownCount() reads the outcome back from the
 * chips' hidden flags. The list holds QPointers, so a chip deleted elsewhere turns null and is
 * passed over.
 */
#include "ChipRow.h"

#include <QEvent>
#include <QStyle>
#include <algorithm>

ChipRow::ChipRow(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ChipRow::addChip(QWidget* chip)
{
    if (!chip)
        return;
    chip->setParent(this);
    m_chips.append(chip);
    // The tab order follows the row, as it would in a layout.
    if (m_chips.size() > 1 && m_chips.at(m_chips.size() - 2))
        setTabOrder(m_chips.at(m_chips.size() - 2), chip);
    updateGeometry();
    placeChips();
}

void ChipRow::clear()
{
    for (const QPointer<QWidget>& chip : std::as_const(m_chips)) {
        if (chip) {
            // Hidden at once, since deleteLater() leaves the chip alive until control returns to
            // the event loop.
            chip->hide();
            chip->deleteLater();
        }
    }
    m_chips.clear();
    updateGeometry();
}

QList<QWidget*> ChipRow::chips() const
{
    QList<QWidget*> out;
    for (const QPointer<QWidget>& chip : m_chips) {
        if (chip)
            out.append(chip);
    }
    return out;
}

int ChipRow::shownCount() const
{
    int shown = 0;
    for (const QPointer<QWidget>& chip : m_chips) {
        // isHidden() tells whether the chip itself was hidden; isVisible() would also be false
        // while the window is not yet shown.
        if (chip && !chip->isHidden())
            ++shown;
    }
    return shown;
}

void ChipRow::setSpacing(int spacing)
{
    m_spacing = spacing;
    updateGeometry();
    placeChips();
}

QSize ChipRow::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QPointer<QWidget>& chip : m_chips) {
        if (!chip)
            continue;
        const QSize hint = chip->sizeHint();
        // A gap is added only once there is some width before it: hints of 40 and 60 with a
        // spacing of 8 make 108.
        width += (width > 0 ? m_spacing : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    return {width, height};
}

QSize ChipRow::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void ChipRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChips();
}

bool ChipRow::event(QEvent* event)
{
    // A chip's text, font or style may change its width after it was placed.
    if (event->type() == QEvent::LayoutRequest)
        placeChips();
    return QWidget::event(event);
}

void ChipRow::placeChips()
{
    // In a width of 100 with spacing 8, hints of 40, 50 and 10 go so: the first at 0, the second
    // at 48 ending at 98, and the third, which would start at 106, is hidden.
    int x = 0;
    bool full = false;
    for (const QPointer<QWidget>& chip : std::as_const(m_chips)) {
        if (!chip)
            continue;
        const QSize hint = chip->sizeHint();
        // Once one is left out, so are those after it: the row never skips a chip to show a later one.
        full = full || x + hint.width() > width();
        if (full) {
            chip->hide();
            continue;
        }
        const QRect place(x, (height() - hint.height()) / 2, hint.width(), hint.height());
        // Positions are reckoned from the left; visualRect() mirrors them in a right-to-left
        // layout.
        chip->setGeometry(QStyle::visualRect(layoutDirection(), rect(), place));
        chip->show();
        x += hint.width() + m_spacing;
    }
}
