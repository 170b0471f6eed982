#pragma once

#include <QCloseEvent>
#include <QDebug>
#include <QList>
#include <QMainWindow>
#include <QUrl>

#include "BuildConfig.h"

// Placeholder for the main window: an empty window with the program's title that reports
// when it closes. Imports are only logged. The real window replaces this file.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr) : QMainWindow(parent)
    {
        setWindowTitle(BuildConfig.displayName);
        resize(800, 600);
    }

    void processURLs(const QList<QUrl>& urls)
    {
        for (const QUrl& url : urls)
            qWarning() << "Importing is not available yet, ignoring" << url.toString();
    }

Q_SIGNALS:
    void isClosing();

public Q_SLOTS:
    void updatesAllowedChanged(bool allowed) { Q_UNUSED(allowed) }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        Q_EMIT isClosing();
        event->accept();
    }
};
