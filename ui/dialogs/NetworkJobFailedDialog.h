#pragma once

#include <QDialog>

#include "NetJob.h"

namespace Ui {
class NetworkJobFailedDialog;
}

// Opened by a network job whose requests still fail after the automatic rounds: lists the
// failed downloads, lets the user copy their addresses, and asks to retry (accept) or abort.
// Shown with open(); deletes itself when closed.
class NetworkJobFailedDialog : public QDialog {
    Q_OBJECT
public:
    NetworkJobFailedDialog(const QString& jobName, int attempts, int requests, int failed, QWidget* parent = nullptr);
    ~NetworkJobFailedDialog() override;

    void addFailedRequest(const QUrl& url, const QString& error);
    QString requestCountText() const;

    // Opens the dialog for a job's question; the answer comes when it is closed.
    static void askToRetry(const NetJob::RetryQuestion& question, std::function<void(bool retry)> answer);
    // Makes network jobs open this dialog when they ask to retry.
    static void installAsRetryPrompt();

public Q_SLOTS:
    void copyUrl() const;

private:
    Ui::NetworkJobFailedDialog* ui;
};
