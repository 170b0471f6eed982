#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <array>
#include <functional>

#include "ConcurrentTask.h"
#include "NetRequest.h"

class QNetworkAccessManager;

// The way the launcher runs HTTP(S) transfers: a named composite of requests sharing the application's
// network access manager, at most a set number at once, with automatic retry rounds for the requests
// that failed. Whoever starts it holds it by its shared pointer until it has finished.
class NetJob : public ConcurrentTask {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<NetJob>;

    // maxConcurrent -1 follows the setting "NumberOfConcurrentDownloads" (6 when that is not positive).
    explicit NetJob(const QString& jobName, QNetworkAccessManager* network, int maxConcurrent = -1);
    ~NetJob() override = default;

    bool addNetAction(Net::NetRequest::Ptr action);
    // The number of entries the job holds: queued, running and done.
    int size() const { return totalSize(); }

    // What a job that still fails after its automatic rounds asks the user.
    struct RetryQuestion {
        struct FailedRequest {
            QUrl url;
            QString error;
        };
        QString jobName;
        int attempts = 0;
        int finishedRequests = 0;
        int failedRequests = 0;
        QList<FailedRequest> failed;
    };
    // Asks the question without blocking and calls the answer later (true: retry). The user
    // interface installs one; without it a job fails at once.
    using RetryPrompt = std::function<void(const RetryQuestion& question, std::function<void(bool retry)> answer)>;
    static void installRetryPrompt(RetryPrompt prompt);

    // Whether a failure may ask the user to retry, within the setting "NumberOfManualRetries".
    void setAskRetry(bool askRetry) { m_askRetry = askRetry; }
    void setRetryPrompt(bool askRetry) { m_askRetry = askRetry; }
    bool askRetry() const { return m_askRetry; }

    QList<Net::NetRequest*> getFailedActions() const;
    bool canAbort() const override;

public Q_SLOTS:
    bool abort() override;
    void emitFailed(QString reason) override;

protected Q_SLOTS:
    void executeNextSubTask() override;

protected:
    void updateState() override;
    int busyCount() const override;

private:
    void startNextTransfer();
    bool shouldAskToRetry() const;
    void retryFailed();

    QPointer<QNetworkAccessManager> m_network;  // the services' own, which may go first
    int m_try = 1;
    int m_manualTry = 0;
    bool m_askRetry = true;
    std::array<int, 3> m_shownCounts = {-1, -1, -1};  // running, done, total of the status text
};
