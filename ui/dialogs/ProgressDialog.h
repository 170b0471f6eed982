#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include "Task.h"

class SubTaskProgressBar;
class QProgressBar;

namespace Ui {
class ProgressDialog;
}

// Runs one task in front of the user: a modal window with the task's status, details, overall
// and per-step progress and an abort ("skip") button while the task can stop. Made per run,
// usually on the caller's stack; the task is borrowed and must outlive the dialog's run.
class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgressDialog(QWidget* parent = nullptr);
    ~ProgressDialog() override;

    // 1 when the task succeeded, 0 otherwise.
    int execWithTask(Task* task);
    // Abort shows, and Escape and the window's close stop the task, whenever the task runs and says
    // it can be aborted (canAbort). A present button stays shown, greyed while the task cannot
    // stop; the label replaces "Abort".
    void setSkipButton(bool present, const QString& label = QString());
    void updateSize(bool recenterParent = false);

    // Puts a 64-bit progress into a progress bar's int range, keeping the ratio.
    static void setScaledProgress(QProgressBar* bar, qint64 current, qint64 total);

    // Whether the user asked to close the window this dialog belongs to while the task ran: the
    // task was asked to stop, and the window closes once it has ended.
    bool closesItsWindow() const { return m_closeHostWhenDone; }

    // For tests: the step rows by step id, as last drawn.
    const QHash<QUuid, SubTaskProgressBar*>& stepRows() const { return m_taskProgress; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void onTaskStarted();
    void onTaskFailed(QString failure);
    void onTaskSucceeded();
    void changeStatus(const QString& status);
    void changeProgress(qint64 current, qint64 total);
    void changeStepProgress(const TaskStepProgress& task_progress);
    void on_skipButton_clicked(bool checked);
    void refreshAbortable();

private:
    void abortIfItCanStop();
    void scheduleRefresh();
    void refresh();
    void refreshStatus();
    void refreshSteps();

    Ui::ProgressDialog* ui;
    Task* m_task = nullptr;
    QList<QMetaObject::Connection> m_taskConnections;
    bool m_isMultiStep = false;
    bool m_placed = false;
    bool m_skipPresent = false;
    // The window this dialog is shown over while it runs a task; its close is held until the end.
    QPointer<QWidget> m_host;
    bool m_closeHostWhenDone = false;
    QHash<QUuid, SubTaskProgressBar*> m_taskProgress;

    // A task can report thousands of changes a second; they are kept here and drawn at most once
    // per frame, or less often when drawing takes long, so a burst costs one layout and one paint
    // instead of one per change.
    QTimer m_refreshTimer;
    bool m_statusChanged = false;
    QString m_status;
    QString m_details;
    bool m_progressChanged = false;
    qint64 m_progressCurrent = 0;
    qint64 m_progressTotal = 100;
    bool m_stepsChanged = false;
    QList<QUuid> m_stepOrder;  // running steps in the order they started
    QHash<QUuid, TaskStepProgress> m_steps;
    QList<SubTaskProgressBar*> m_rows;  // in layout order; those past the running steps are hidden
};
