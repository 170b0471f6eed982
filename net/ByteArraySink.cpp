/*
 * Passes each chunk of a body through the validators, then the size limit, then into the shared
 * array. Each attempt must begin with init, which resets the count and the failure reason that
 * write and abort depend on.
 */
#include "ByteArraySink.h"

#include <QCoreApplication>

#include "StringUtils.h"

namespace Net {

Task::State ByteArraySink::init(QNetworkRequest& request)
{
    // Emptied in place, not replaced, because the request's maker holds this same array.
    m_output->clear();
    m_received = 0;
    m_tooLarge = false;
    m_failReason.clear();
    m_host = request.url().host();
    if (!initAllValidators(request)) {
        m_failReason = validatorFailure(QCoreApplication::translate("Net::Sink", "Failed to initialize validators"));
        return Task::State::Failed;
    }
    return Task::State::Running;
}

Task::State ByteArraySink::write(QByteArray& data)
{
    // The validators judge first, so that a caller's own, tighter bound gives its own words.
    if (!writeAllValidators(data)) {
        m_failReason = validatorFailure(QCoreApplication::translate("Net::Sink", "Failed to write validators"));
        return Task::State::Failed;
    }
    // Comparing with the remainder avoids overflow in a sum. With a limit of 10 and 8 received, 2
    // more bytes fit and 3 fail; chunks appended earlier stay in the array, so its content counts
    // only after success.
    if (data.size() > m_limit - m_received) {
        m_tooLarge = true;
        m_failReason = QCoreApplication::translate("Net::Sink", "The answer of %1 is too large: it goes past %2.")
                           .arg(m_host, StringUtils::humanReadableFileSize(double(m_limit), false, 0));
        return Task::State::Failed;
    }
    m_received += data.size();
    if (m_keep)
        m_output->append(data);
    return Task::State::Running;
}

Task::State ByteArraySink::abort()
{
    abortAllValidators();
    // The request aborts the sink after a failed reading or write too; that reason stands.
    if (m_failReason.isEmpty())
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
