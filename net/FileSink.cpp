#include "FileSink.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "FileSystem.h"
#include "Logging.h"
#include "PSaveFile.h"

namespace Net {

namespace {
QString trSink(const char* text)
{
    return QCoreApplication::translate("Net::Sink", text);
}
}  // namespace

FileSink::FileSink(const QString& filename) : m_filename(filename) {}

FileSink::~FileSink() = default;

Task::State FileSink::init(QNetworkRequest& request)
{
    const Task::State cacheState = initCache(request);
    if (cacheState != Task::State::Running)
        return cacheState;

    if (m_filename.isEmpty() || !FS::ensureFilePathExists(m_filename)) {
        qCCritical(taskNetLogC) << "Could not create folder for " + m_filename;
        m_failReason = trSink("Could not create folder");
        return Task::State::Failed;
    }

    m_wroteAnyData = false;
    m_output = std::make_unique<PSaveFile>(m_filename);
    if (!m_output->open(QIODevice::WriteOnly)) {
        m_failReason = trSink("Could not open %1 for writing: %2").arg(m_filename, m_output->errorString());
        qCCritical(taskNetLogC) << m_failReason;
        m_output.reset();
        return Task::State::Failed;
    }

    if (!initAllValidators(request)) {
        m_failReason = trSink("Failed to initialize validators");
        return Task::State::Failed;
    }
    return Task::State::Running;
}

Task::State FileSink::write(QByteArray& data)
{
    const bool validatorsAgreed = writeAllValidators(data);
    if (validatorsAgreed && m_output && m_output->write(data) == data.size()) {
        m_wroteAnyData = true;
        return Task::State::Running;
    }

    if (m_output && m_output->error() != QFileDevice::NoError)
        m_failReason = trSink("Failed writing into %1: %2").arg(m_filename, m_output->errorString());
    else if (!m_output)
        m_failReason = trSink("Failed writing into %1: %2").arg(m_filename, trSink("the file is not open"));
    else
        m_failReason = trSink("Validators failed");
    qCCritical(taskNetLogC) << m_failReason;
    if (m_output)
        m_output->cancelWriting();
    m_output.reset();
    m_wroteAnyData = false;
    return Task::State::Failed;
}

Task::State FileSink::abort()
{
    if (m_output) {
        m_output->cancelWriting();
        m_output.reset();
    }
    abortAllValidators();
    return Task::State::Failed;
}

Task::State FileSink::finalize(QNetworkReply& reply)
{
    const QVariant statusAttribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.toInt();
    const bool complete = (statusAttribute.isValid() && (status == 200 || status == 203)) || m_wroteAnyData;

    if (complete) {
        if (!finalizeAllValidators(reply)) {
            m_failReason = trSink("Failed to finalize validators");
            return Task::State::Failed;
        }
        if (!m_output || !m_output->commit()) {
            m_failReason = trSink("Failed to commit changes to %1: %2").arg(m_filename, m_output ? m_output->errorString() : QString());
            qCCritical(taskNetLogC) << m_failReason;
            if (m_output)
                m_output->cancelWriting();
            m_output.reset();
            return Task::State::Failed;
        }
    }

    // A save file that was not committed (a bodiless 304, for instance) discards itself here and the
    // target stays as it was.
    m_output.reset();
    return finalizeCache(reply);
}

bool FileSink::hasLocalData()
{
    const QFileInfo info(m_filename);
    return info.exists() && info.size() != 0;
}

}  // namespace Net
