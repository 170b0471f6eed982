#pragma once

#include <QLabel>

// A label that shows a name from outside (an account's, an instance's, a group's, a server's, a
// world's, a pack's) on one line: as written, never read as markup, and shortened with "…" to
// the width its place gives, the whole text in its tip. Its least width is a few letters, so no
// name widens its window. text() stays the whole text; setText() through a QLabel pointer is
// followed as well.
class NameLabel : public QLabel {
    Q_OBJECT
public:
    explicit NameLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

    // Whether the label shows its text shortened at its present width.
    bool isShortened() const;
    // What it shows of its text at its present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The tip follows the text: the whole of it while shortened, none otherwise.
    void followTip();
};
