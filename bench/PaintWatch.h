/*
 * Lets a benchmark block until a widget has painted, by pumping the event loop while an event
 * filter looks for the paint. Call reset before triggering the paint to be measured, since a flag
 * left from an earlier one makes wait return at once.
 */
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <cstdio>

namespace Bench {

// Notes the next paint of a widget; the wait returns once that paint has been done.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    void reset() { m_painted = false; }
    bool painted() const { return m_painted; }
    bool wait()
    {
        QElapsedTimer guard;
        guard.start();
        while (!m_painted) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (guard.elapsed() > 30000) {
                std::fprintf(stderr, "no paint within 30 s\n");
                return false;
            }
        }
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter runs before the widget paints, but wait tests the flag only after
        // processEvents returns.
        if (watched == m_widget && event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    QWidget* m_widget;
    bool m_painted = false;
};

}  // namespace Bench
