#include "NetJob.h"

#include <QPointer>

#include "ApplicationServices.h"
#include "ByteArraySink.h"
#include "StringUtils.h"
#include "settings/SettingsObject.h"

namespace {
constexpr int kDefaultConcurrency = 6;
constexpr int kAutomaticRounds = 2;

NetJob::RetryPrompt& installedRetryPrompt()
{
    static NetJob::RetryPrompt prompt;
    return prompt;
}
}  // namespace

void NetJob::installRetryPrompt(RetryPrompt prompt)
{
    installedRetryPrompt() = std::move(prompt);
}

NetJob::NetJob(const QString& jobName, QNetworkAccessManager* network, int maxConcurrent)
    : ConcurrentTask(jobName, kDefaultConcurrency),
      m_network(network),
      m_heldAnswers(kHeldAnswersLimit,
                    tr("The answers of '%1' are too large together: they go past %2.")
                        .arg(jobName, StringUtils::humanReadableFileSize(double(kHeldAnswersLimit), false, 0)))
{
    // Past the bound nothing more is asked: what waits in the queue is dropped unsent.
    QPointer<NetJob> self(this);
    m_heldAnswers.setWhenPassed([self] {
        if (self)
            self->m_queue.clear();
    });
    if (maxConcurrent == -1) {
        if (auto* services = Tarvel::services()) {
            if (const auto settings = services->settings())
                maxConcurrent = settings->get(QStringLiteral("NumberOfConcurrentDownloads")).toInt();
        }
    }
    if (maxConcurrent > 0)
        setMaxConcurrent(maxConcurrent);
}

bool NetJob::admits(int count)
{
    if (m_heldAnswers.passed())
        return false;
    if (!isRunning()) {
        // A job run again (the icons of a list, say) counts each run's additions on their own.
        m_addedWhileRunning = 0;
        return true;
    }
    m_addedWhileRunning += count;
    if (m_addedWhileRunning <= kMaxAddedWhileRunning)
        return true;
    m_heldAnswers.pass(
        m_ownTooLargeReason
            ? QString()
            : tr("The answers of '%1' ask for more than %2 items: that is too large.").arg(objectName()).arg(kMaxAddedWhileRunning));
    return false;
}

void NetJob::prepare(const Net::NetRequest::Ptr& action)
{
    if (auto* memory = dynamic_cast<Net::ByteArraySink*>(action->sink()))
        action->addValidator(m_heldAnswers.validator(memory->output()));
    action->setNetwork(m_network);
    // Its slot is free for the next transfer while the file is committed on the writer thread.
    connect(action.get(), &Net::NetRequest::transferEnded, this, &NetJob::startNextTransfer);
}

bool NetJob::addNetAction(Net::NetRequest::Ptr action)
{
    if (!admits(1))
        return false;
    prepare(action);
    addTask(action);
    if (isRunning()) {
        // Otherwise it would wait for a running request to end even with a slot free.
        QMetaObject::invokeMethod(
            this, [this] { executeNextSubTask(); }, Qt::QueuedConnection);
    } else {
        // A job started again gives its new requests their automatic rounds again.
        m_try = 1;
    }
    return true;
}

bool NetJob::addNetActionsFirst(const QList<Net::NetRequest::Ptr>& actions)
{
    if (!admits(int(qMin<qsizetype>(actions.size(), kMaxAddedWhileRunning + 1))))
        return false;
    for (auto it = actions.crbegin(); it != actions.crend(); ++it) {
        prepare(*it);
        m_queue.prepend(*it);
    }
    if (isRunning()) {
        for (qsizetype i = 0; i < actions.size() && i < maxConcurrent(); ++i)
            QMetaObject::invokeMethod(
                this, [this] { executeNextSubTask(); }, Qt::QueuedConnection);
    } else {
        m_try = 1;
    }
    return true;
}

void NetJob::setTooLargeReason(const QString& reason)
{
    m_heldAnswers.setReason(reason);
    m_ownTooLargeReason = true;
}

void NetJob::startNextTransfer()
{
    // At once rather than through two turns of the event loop, each behind the replies' queued data:
    // on a fast network that wait is a good part of a small file's time.
    if (isRunning() && !m_queue.isEmpty() && busyCount() < maxConcurrent())
        startSubTask(m_queue.dequeue(), StartNow);
}

int NetJob::busyCount() const
{
    // The limit is on transfers: a request that is only committing its file counts no more, up to as
    // many of those again, so that a slow disk still holds the job back.
    int finishing = 0;
    for (const auto& task : m_doing) {
        if (auto* request = qobject_cast<Net::NetRequest*>(task.get()); request && request->isFinishing())
            ++finishing;
    }
    return int(m_doing.size()) - qMin(finishing, maxConcurrent());
}

QList<Net::NetRequest*> NetJob::getFailedActions() const
{
    QList<Net::NetRequest*> failed;
    for (const auto& task : m_failed) {
        if (auto* request = qobject_cast<Net::NetRequest*>(task.get()))
            failed.append(request);
    }
    return failed;
}

bool NetJob::canAbort() const
{
    for (const auto& task : m_queue) {
        if (!task->canAbort())
            return false;
    }
    for (const auto& task : m_doing) {
        if (!task->canAbort())
            return false;
    }
    return true;
}

void NetJob::executeNextSubTask()
{
    if (isRunning() && m_queue.isEmpty() && m_doing.isEmpty() && !m_failed.isEmpty() && m_try <= kAutomaticRounds) {
        m_try++;
        const auto failed = m_failed;
        for (auto it = failed.cbegin(); it != failed.cend(); ++it) {
            auto* request = qobject_cast<Net::NetRequest*>(it.value().get());
            // A 404 is final, and so are an answer too large and a redirect refused; a request its maker
            // said is never resent (an upload, a paste, a sign-in) is the user's to send again. Anything
            // else that is not a request is not retried either.
            if (!request || request->replyStatusCode() == 404 || request->failedAsTooLarge() || request->failedOnRedirect() ||
                !request->mayResend())
                continue;
            m_done.remove(it.key());
            m_failed.remove(it.key());
            m_queue.enqueue(it.value());
        }
    }
    ConcurrentTask::executeNextSubTask();
}

bool NetJob::abort()
{
    for (const auto& task : std::as_const(m_queue))
        m_failed.insert(task.get(), task);
    m_queue.clear();
    if (!isRunning())
        return true;

    // Entries taken from the queue whose start has not run yet never ran: they cannot be asked to stop.
    const auto notStarted = m_awaitingStart;
    for (Task* task : notStarted) {
        const auto owned = m_doing.value(task);
        dropRunningSubTask(task);
        if (owned)
            m_failed.insert(task, owned);
    }

    // Ends the job as aborted even with nothing running (between two retry rounds, say): the scheduling
    // step that is still pending then finds the job ended and starts no further round.
    bool allAborted = true;
    const auto running = m_doing.values();
    for (const auto& task : running)
        allAborted = task->abort() && allAborted;

    if (!isRunning())
        return allAborted;
    // Even when every file was in place before the abort reached it (a commit that had already
    // renamed), the job ends as aborted: its requests tell which files arrived, and whoever waits for
    // the job to succeed must not start its next stage after a cancel.
    if (allAborted)
        emitAborted();
    else
        ConcurrentTask::emitFailed(tr("Failed to abort all tasks in the NetJob!"));
    return allAborted;
}

bool NetJob::shouldAskToRetry() const
{
    if (!m_askRetry || !installedRetryPrompt() || !isRunning() || !m_queue.isEmpty() || !m_doing.isEmpty())
        return false;
    auto* services = Tarvel::services();
    const auto settings = services ? services->settings() : nullptr;
    if (!settings || m_manualTry >= settings->get(QStringLiteral("NumberOfManualRetries")).toInt())
        return false;
    // An unknown host or a dead network session will not heal by asking again.
    for (Net::NetRequest* request : getFailedActions()) {
        const auto error = request->error();
        if (error != QNetworkReply::HostNotFoundError && error != QNetworkReply::NetworkSessionFailedError)
            return true;
    }
    return false;
}

void NetJob::emitSucceeded()
{
    // Requests left unsent past the bound are no success.
    if (m_heldAnswers.passed())
        emitFailed(m_heldAnswers.reason());
    else
        ConcurrentTask::emitSucceeded();
}

void NetJob::emitFailed(QString reason)
{
    // Said once, whatever number of requests it stopped; asking again cannot heal it.
    if (m_heldAnswers.passed()) {
        ConcurrentTask::emitFailed(m_heldAnswers.reason());
        return;
    }
    if (!shouldAskToRetry()) {
        ConcurrentTask::emitFailed(reason);
        return;
    }
    m_manualTry++;
    RetryQuestion question;
    question.jobName = objectName();
    question.attempts = m_try;
    question.finishedRequests = int(m_done.size());
    question.failedRequests = int(m_failed.size());
    for (Net::NetRequest* request : getFailedActions())
        question.failed.append({request->url(), request->errorString()});
    QPointer<NetJob> guard(this);
    installedRetryPrompt()(question, [guard, reason](bool retry) {
        if (!guard || !guard->isRunning())
            return;
        if (retry)
            guard->retryFailed();
        else
            guard->ConcurrentTask::emitFailed(reason);
    });
}

void NetJob::retryFailed()
{
    m_try = 1;
    const auto failed = m_failed;
    for (auto it = failed.cbegin(); it != failed.cend(); ++it) {
        m_done.remove(it.key());
        m_failed.remove(it.key());
        m_queue.enqueue(it.value());
    }
    executeTask();
}

void NetJob::updateState()
{
    const int total = totalSize();
    const int running = int(m_doing.size());
    const int done = int(m_done.size());
    Q_EMIT progress(done, total);
    // Called for every progress report of every request: the text is made only when it changes.
    if (running != m_shownCounts[0] || done != m_shownCounts[1] || total != m_shownCounts[2]) {
        m_shownCounts = {running, done, total};
        // One pass over the text for all three numbers: it changes with every start and every end.
        setStatus(tr("Executing %1 task(s) (%2 out of %3 are done)")
                      .arg(QString::number(running), QString::number(done), QString::number(total)));
    }
}
