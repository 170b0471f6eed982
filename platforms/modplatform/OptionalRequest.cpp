/*
 * Runs a wrapped network request as a task of its own and ends succeeded after a good answer and
 * after a failure alike; only answered() tells the two apart.
 */
#include "modplatform/OptionalRequest.h"

#include <QDebug>

OptionalRequest::OptionalRequest(Net::NetRequest::Ptr request, QNetworkAccessManager* network) : Task(false), m_request(std::move(request))
{
    m_request->setNetwork(network);
    setObjectName(m_request->objectName());
}

void OptionalRequest::executeTask()
{
    m_answered = false;
    Net::NetRequest* request = m_request.get();
    // Drops the handlers of an earlier run; without this a second run would connect them twice and
    // end the task twice.
    disconnect(request, nullptr, this, nullptr);
    connect(request, &Task::progress, this, &Task::setProgress);
    connect(request, &Task::succeeded, this, [this] {
        m_answered = true;
        emitSucceeded();
    });
    connect(request, &Task::failed, this, [this](const QString& reason) {
        qDebug() << "Optional request" << m_request->url().toString(QUrl::RemoveQuery) << "failed:" << reason;
        emitSucceeded();
    });
    connect(request, &Task::aborted, this, [this] { emitAborted(); });
    request->start();
}

bool OptionalRequest::abort()
{
    if (!isRunning())
        return true;
    if (m_request->isRunning())
        return m_request->abort();
    emitAborted();
    return true;
}
