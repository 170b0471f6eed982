#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// A row of chips side by side that shows as many of them, from the first, as its width holds
// and leaves out the rest, so that what a row is given to show never widens the window holding
// it. The chips are children of the row; the row owns and deletes them.
class ChipRow : public QWidget {
    Q_OBJECT
public:
    explicit ChipRow(QWidget* parent = nullptr);

    // Takes the chip as the last of the row.
    void addChip(QWidget* chip);
    // Deletes every chip (later, so a chip whose click led here may finish its event).
    void clear();
    QList<QWidget*> chips() const;
    // The chips the width holds, those on show.
    int shownCount() const;
    void setSpacing(int spacing);

    // All the chips side by side.
    QSize sizeHint() const override;
    // None of them: the row may be as narrow as its holder needs.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeChips();

    QList<QPointer<QWidget>> m_chips;
    int m_spacing = 8;
};
