#include "ByteArraySink.h"

#include <QCoreApplication>

namespace Net {

Task::State ByteArraySink::init(QNetworkRequest& request)
{
    m_output->clear();
    if (!initAllValidators(request)) {
        m_failReason = validatorFailure(QCoreApplication::translate("Net::Sink", "Failed to initialize validators"));
        return Task::State::Failed;
    }
    return Task::State::Running;
}

Task::State ByteArraySink::write(QByteArray& data)
{
    m_output->append(data);
    if (!writeAllValidators(data)) {
        m_failReason = validatorFailure(QCoreApplication::translate("Net::Sink", "Failed to write validators"));
        return Task::State::Failed;
    }
    return Task::State::Running;
}

Task::State ByteArraySink::abort()
{
    abortAllValidators();
    m_failReason = QCoreApplication::translate("Net::Sink", "Aborted");
    return Task::State::Failed;
}

Task::State ByteArraySink::finalize(QNetworkReply& reply)
{
    if (!finalizeAllValidators(reply)) {
        m_failReason = validatorFailure(QCoreApplication::translate("Net::Sink", "Failed to finalize validators"));
        return Task::State::Failed;
    }
    return Task::State::Succeeded;
}

}  // namespace Net
