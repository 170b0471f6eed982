#pragma once

#include <QPointer>
#include <QWidget>

class QWindow;

// The small frameless box that stays over a window while a launch is being prepared. It
// follows its anchor: re-centres when the anchor moves or changes size, hides while the
// anchor is hidden or minimised, comes back with it and closes with it. The owner fills it
// (a layout on the notice itself) and decides when it goes away; whoever closes it sets the
// closing flag first, so that the anchor's next show or state change does not bring it back.
// It is a top-level window of its own, not a child of the anchor, so the anchor may be
// destroyed before it.
class LaunchNotice : public QWidget {
    Q_OBJECT
public:
    explicit LaunchNotice(QWidget* anchor);

    QWidget* anchor() const { return m_anchor; }

    bool isClosing() const { return m_closing; }
    void setClosing(bool closing) { m_closing = closing; }

    // Fits the size to the contents and centres the notice over the anchor, never at a
    // negative coordinate.
    void reposition();

Q_SIGNALS:
    void cancelRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchAnchorWindow();
    void followAnchor(bool anchorMinimised);

    QPointer<QWidget> m_anchor;
    // The anchor's native window, watched once it exists.
    QPointer<QWindow> m_anchorWindow;
    bool m_closing = false;
};
