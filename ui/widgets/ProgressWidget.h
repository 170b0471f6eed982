#pragma once

#include <QPointer>
#include <QWidget>

#include "Task.h"

class QLabel;
class QProgressBar;

// The inline, non-blocking counterpart of the progress dialog: a label and a bar that follow
// one task at a time. The task is borrowed and forgotten when it is destroyed.
class ProgressWidget : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWidget(QWidget* parent = nullptr, bool createStatusLabel = true);

    void setHideIfInactive(bool hide) { m_hideIfInactive = hide; }
    QLabel* statusLabel() const { return m_label; }
    QProgressBar* progressBar() const { return m_bar; }

public Q_SLOTS:
    void watch(Task* task);
    void start(Task* task);
    bool exec(Task::Ptr task);
    void show();
    void hide();

private Q_SLOTS:
    void handleTaskFinish();
    void handleTaskStatus(const QString& status);
    void handleTaskProgress(qint64 current, qint64 total);
    void taskDestroyed();

private:
    QLabel* m_label = nullptr;
    QProgressBar* m_bar;
    Task* m_task = nullptr;
    bool m_hideIfInactive = false;
};
