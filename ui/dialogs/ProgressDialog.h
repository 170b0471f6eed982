#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QUuid>

#include "Task.h"

class SubTaskProgressBar;
class QProgressBar;

namespace Ui {
class ProgressDialog;
}

// Runs one task in front of the user: a modal window with the task's status, details, overall
// and per-step progress and an optional abort ("skip") button. Made per run, usually on the
// caller's stack; the task is borrowed and must outlive the dialog's run.
class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgressDialog(QWidget* parent = nullptr);
    ~ProgressDialog() override;

    // 1 when the task succeeded, 0 otherwise.
    int execWithTask(Task* task);
    void setSkipButton(bool present, const QString& label = QString());
    void updateSize(bool recenterParent = false);

    // Puts a 64-bit progress into a progress bar's int range, keeping the ratio.
    static void setScaledProgress(QProgressBar* bar, qint64 current, qint64 total);

    // For tests: the step rows by step id.
    const QHash<QUuid, SubTaskProgressBar*>& stepRows() const { return m_taskProgress; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private Q_SLOTS:
    void onTaskStarted();
    void onTaskFailed(QString failure);
    void onTaskSucceeded();
    void changeStatus(const QString& status);
    void changeProgress(qint64 current, qint64 total);
    void changeStepProgress(const TaskStepProgress& task_progress);
    void on_skipButton_clicked(bool checked);

private:
    Ui::ProgressDialog* ui;
    Task* m_task = nullptr;
    QList<QMetaObject::Connection> m_taskConnections;
    bool m_isMultiStep = false;
    QHash<QUuid, SubTaskProgressBar*> m_taskProgress;
};
