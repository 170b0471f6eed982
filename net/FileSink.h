#pragma once

#include <QPointer>
#include <QString>
#include <memory>

#include "Sink.h"

namespace Net {

class PartFile;

// Writes the body to a part file beside the target: the target is replaced only when the download is
// complete and every validator agreed, and is left as it was otherwise.
class FileSink : public Sink {
public:
    // syncedLater: a sync of the file system follows (a cache index, the asset store), so the file's
    // write-out starts as it is committed and that sync waits for the journal rather than the data.
    explicit FileSink(const QString& filename, bool syncedLater = false);
    ~FileSink() override;

    Task::State init(QNetworkRequest& request) override;
    Task::State write(QByteArray& data) override;
    Task::State abort() override;
    Task::State finalize(QNetworkReply& reply) override;
    bool hasLocalData() override;

    QString fileName() const { return m_filename; }
    bool syncedLater() const { return m_syncedLater; }

protected:
    virtual Task::State initCache(QNetworkRequest&) { return Task::State::Running; }
    virtual Task::State finalizeCache(QNetworkReply&) { return Task::State::Succeeded; }
    // Whether an answer without a body says that the target is current; a plain download asked for a file.
    virtual bool answersUnchanged(const QNetworkReply&) const { return false; }

    // The reason for a failure of the part file, in the words of the step that failed.
    QString outputFailure() const;
    Task::State finishCommit(bool committed, QNetworkReply* reply);

    QString m_filename;
    bool m_syncedLater = false;
    bool m_fileValidators = false;  // the checksums of this attempt are fed and judged by the file's writer
    bool m_wroteAnyData = false;
    std::unique_ptr<PartFile> m_output;
    QPointer<QNetworkReply> m_committingReply;  // of the attempt whose file is being committed in the background
    quint64 m_attempt = 0;  // tells a background commit whether its attempt is still the current one
};

}  // namespace Net
