#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <array>
#include <functional>

#include "ConcurrentTask.h"
#include "NetRequest.h"
#include "SharedSizeLimit.h"

class QNetworkAccessManager;

// The way the launcher runs HTTP(S) transfers: a named composite of requests sharing the application's
// network access manager, at most a set number at once, with automatic retry rounds for the requests
// that failed. Whoever starts it holds it by its shared pointer until it has finished.
// The answers its requests collect in memory stay under one bound for the whole job, and answers can
// make it ask for no more than a set number of requests: past either the job fails as too large, once,
// without sending what it had not sent yet.
class NetJob : public ConcurrentTask {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<NetJob>;

    // What the in-memory answers of one job may hold together.
    static constexpr qint64 kHeldAnswersLimit = Net::SharedSizeLimit::kListPagesLimit;
    // How many requests may be added while the job runs: what its answers (a list and its pages or
    // items) make it ask for. Room for any real list.
    static constexpr int kMaxAddedWhileRunning = 10000;

    // maxConcurrent -1 follows the setting "NumberOfConcurrentDownloads" (6 when that is not positive).
    explicit NetJob(const QString& jobName, QNetworkAccessManager* network, int maxConcurrent = -1);
    ~NetJob() override = default;

    // False, and not added, when the job refuses more requests (past the bound or the count): whoever
    // adds from an answer stops there.
    bool addNetAction(Net::NetRequest::Ptr action);
    // Ahead of the queued requests, in their order: the rest of a list before the lists still to
    // start, so that few are held open at once. False, with none added, past the count.
    bool addNetActionsFirst(const QList<Net::NetRequest::Ptr>& actions);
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

    // The one bound of the job's in-memory answers: a caller counts what it keeps made of them with
    // its keep().
    const Net::SharedSizeLimit& heldAnswers() const { return m_heldAnswers; }
    // The refusal past the bound or the count in the words of the caller's task.
    void setTooLargeReason(const QString& reason);
    // Whether the job ended, or will end, failed as too large.
    bool failedAsTooLarge() const { return m_heldAnswers.passed(); }

public Q_SLOTS:
    bool abort() override;
    void emitFailed(QString reason) override;
    void emitSucceeded() override;

protected Q_SLOTS:
    void executeNextSubTask() override;

protected:
    void updateState() override;
    int busyCount() const override;

private:
    // Whether the job takes this many more requests; past its count it fails as too large.
    bool admits(int count);
    void prepare(const Net::NetRequest::Ptr& action);
    void startNextTransfer();
    bool shouldAskToRetry() const;
    void retryFailed();

    QPointer<QNetworkAccessManager> m_network;  // the services' own, which may go first
    int m_try = 1;
    int m_manualTry = 0;
    bool m_askRetry = true;
    std::array<int, 3> m_shownCounts = {-1, -1, -1};  // running, done, total of the status text
    Net::SharedSizeLimit m_heldAnswers;
    int m_addedWhileRunning = 0;
    bool m_ownTooLargeReason = false;
};
