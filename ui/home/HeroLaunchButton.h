#pragma once

#include <QPushButton>
#include <QStringList>

// The hero card's play button: a line of what it does and the instance's name. A line too wide
// for the button is shortened with an ellipsis as the button narrows, the whole text stays in its
// tool tip, and the button asks for the room of the whole lines.
class HeroLaunchButton : public QPushButton {
    Q_OBJECT
public:
    explicit HeroLaunchButton(QWidget* parent = nullptr);

    void setLines(const QStringList& lines);
    QStringList lines() const { return m_lines; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showLines();
    int widestLine(const QStringList& lines) const;

    QStringList m_lines;
};
