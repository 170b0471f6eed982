#pragma once

#include <QPointer>
#include <QWidget>

#include "profiles/ToastNotifier.h"

class QLabel;

// A short notice near the bottom of a window: it stays for the given time and fades out,
// without taking focus or catching clicks, then deletes itself.
class Toast : public QWidget {
    Q_OBJECT
public:
    // Shows the text over the widget's window; a null widget shows nothing.
    static Toast* show(QWidget* widget, const QString& text, int milliseconds = 2000);

    QString text() const;

public Q_SLOTS:
    void startFadeOut();

private:
    Toast(QWidget* host, const QString& text);

    QLabel* m_label = nullptr;
};

// The notifier the launch profiles take: a toast over its window while that window lives.
class WidgetToastNotifier : public ToastNotifier {
    Q_OBJECT
public:
    explicit WidgetToastNotifier(QWidget* window) : ToastNotifier(window), m_window(window) {}

    void showToast(const QString& text) override { Toast::show(m_window, text, 2000); }

private:
    QPointer<QWidget> m_window;
};
