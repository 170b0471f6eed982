#include "FileSink.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>

#include "Logging.h"
#include "NetUtils.h"
#include "PartFile.h"

namespace Net {

namespace {
QString trSink(const char* text)
{
    return QCoreApplication::translate("Net::Sink", text);
}

// Only these answers are the resource itself: a part of it counts only where the request asked for
// one, and any other page (created, accepted, a choice of files) is not the file that was asked for.
bool isWholeResource(int status, const QNetworkReply& reply)
{
    if (status == 200 || status == 203)
        return true;
    return status == 206 && reply.request().hasRawHeader("Range");
}
}  // namespace

FileSink::FileSink(const QString& filename, bool syncedLater) : m_filename(filename), m_syncedLater(syncedLater)
{
}

FileSink::~FileSink() = default;

Task::State FileSink::init(QNetworkRequest& request)
{
    const Task::State cacheState = initCache(request);
    if (cacheState != Task::State::Running)
        return cacheState;

    if (m_filename.isEmpty()) {
        qCCritical(taskNetLogC) << "Could not create folder for " + m_filename;
        m_failReason = trSink("Could not create folder");
        return Task::State::Failed;
    }

    m_wroteAnyData = false;
    m_committingReply = nullptr;
    ++m_attempt;
    // Making the folder when it is missing and creating the part file happen on the writer thread; a
    // failure there fails the next write or the commit, with the same reasons.
    m_output = std::make_unique<PartFile>(m_filename);
    m_output->open(m_syncedLater);
    m_fileValidators = std::all_of(m_validators.cbegin(), m_validators.cend(),
                                   [](const auto& validator) { return validator->writesWithTheFile() || validator->onlyJudges(); });
    for (const auto& validator : std::as_const(m_validators)) {
        if (m_fileValidators && validator->writesWithTheFile())
            m_output->addValidator(validator);
    }

    if (!initAllValidators(request)) {
        m_failReason = validatorFailure(trSink("Failed to initialize validators"));
        return Task::State::Failed;
    }
    return Task::State::Running;
}

QString FileSink::outputFailure() const
{
    if (!m_output)
        return trSink("Failed writing into %1: %2").arg(m_filename, trSink("the file is not open"));
    switch (m_output->failure()) {
        case PartFile::Failure::Folder:
            qCCritical(taskNetLogC) << "Could not create folder for " + m_filename;
            return trSink("Could not create folder");
        case PartFile::Failure::Open:
            return trSink("Could not open %1 for writing: %2").arg(m_filename, m_output->errorString());
        case PartFile::Failure::Commit:
            return trSink("Failed to commit changes to %1: %2").arg(m_filename, m_output->errorString());
        case PartFile::Failure::Write:
        case PartFile::Failure::Rejected:
        case PartFile::Failure::None:
            break;
    }
    return trSink("Failed writing into %1: %2").arg(m_filename, m_output->errorString());
}

Task::State FileSink::write(QByteArray& data)
{
    const bool validatorsAgreed = writeAllValidators(data, m_fileValidators);
    if (validatorsAgreed && m_output && m_output->write(data)) {
        m_wroteAnyData = true;
        return Task::State::Running;
    }

    m_failReason = validatorsAgreed ? outputFailure() : validatorFailure(trSink("Validators failed"));
    qCCritical(taskNetLogC) << m_failReason;
    m_output.reset();
    m_wroteAnyData = false;
    return Task::State::Failed;
}

Task::State FileSink::abort()
{
    ++m_attempt;
    const bool inPlace = m_output && m_output->cancel();
    m_output.reset();
    if (inPlace) {
        // The commit renamed the file before the abort reached it: the download is done, and ends as
        // its commit would have, record and all.
        return finishCommit(true, std::exchange(m_committingReply, nullptr).data());
    }
    m_committingReply = nullptr;
    abortAllValidators();
    return Task::State::Failed;
}

Task::State FileSink::finalize(QNetworkReply& reply)
{
    const QVariant statusAttribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.toInt();

    if (statusAttribute.isValid() && isWholeResource(status, reply)) {
        // Those fed by the file's writer judge there, before the rename.
        if (!finalizeAllValidators(reply, m_fileValidators)) {
            m_failReason = validatorFailure(trSink("Failed to finalize validators"));
            return Task::State::Failed;
        }
        if (!m_output) {
            m_failReason = outputFailure();
            return Task::State::Failed;
        }
        if (m_completionContext && m_completion) {
            // The rename happens on the writer thread; the request hears of the outcome afterwards.
            m_committingReply = &reply;
            m_output->commitLater(m_completionContext, [this, attempt = m_attempt](bool ok) {
                // Aborted or started afresh since: the abort told that attempt's outcome.
                if (attempt != m_attempt || !m_output)
                    return;
                const Task::State state = finishCommit(ok, std::exchange(m_committingReply, nullptr).data());
                m_completion(state);
            });
            return Task::State::Running;
        }
        return finishCommit(m_output->commit(), &reply);
    }

    // Whatever arrived is not the file: its part file is removed here and the target stays as it was.
    // Only an answer that the target is still current counts as done.
    m_output.reset();
    if (!answersUnchanged(reply)) {
        const QString statusText = statusAttribute.isValid() ? QString::number(status) : trSink("none");
        m_failReason =
            m_wroteAnyData
                ? trSink("The server did not send the whole file for %1: it answered with status %2")
                      .arg(logSafeUrl(reply.url()), statusText)
                : trSink("The server sent no content for %1: it answered with status %2").arg(logSafeUrl(reply.url()), statusText);
        qCCritical(taskNetLogC) << m_failReason;
        return Task::State::Failed;
    }
    return finalizeCache(reply);
}

Task::State FileSink::finishCommit(bool committed, QNetworkReply* reply)
{
    if (!committed && m_output && m_output->failure() == PartFile::Failure::Rejected) {
        // Asked again here, where the reply can be named in the report.
        for (const auto& validator : std::as_const(m_validators)) {
            if (reply && m_fileValidators && validator->writesWithTheFile() && !validator->validate(*reply)) {
                refusedBy(*validator);
                break;
            }
        }
        m_failReason = validatorFailure(trSink("Failed to finalize validators"));
        qCCritical(taskNetLogC) << m_failReason;
        m_output.reset();
        return Task::State::Failed;
    }
    if (!committed) {
        m_failReason = outputFailure();
        qCCritical(taskNetLogC) << m_failReason;
        m_output.reset();
        return Task::State::Failed;
    }
    m_output.reset();
    if (!reply) {
        m_failReason = trSink("Failed to commit changes to %1: %2").arg(m_filename, trSink("the reply is gone"));
        return Task::State::Failed;
    }
    return finalizeCache(*reply);
}

bool FileSink::hasLocalData()
{
    const QFileInfo info(m_filename);
    return info.exists() && info.size() != 0;
}

}  // namespace Net
