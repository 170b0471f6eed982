#pragma once

#include <QString>
#include <memory>

#include "Sink.h"

class PSaveFile;

namespace Net {

// Writes the body to a file through a save file: the target is replaced only when the download is
// complete and every validator agreed, and is left as it was otherwise.
class FileSink : public Sink {
public:
    explicit FileSink(const QString& filename);
    ~FileSink() override;

    Task::State init(QNetworkRequest& request) override;
    Task::State write(QByteArray& data) override;
    Task::State abort() override;
    Task::State finalize(QNetworkReply& reply) override;
    bool hasLocalData() override;

    QString fileName() const { return m_filename; }

protected:
    virtual Task::State initCache(QNetworkRequest&) { return Task::State::Running; }
    virtual Task::State finalizeCache(QNetworkReply&) { return Task::State::Succeeded; }

    QString m_filename;
    bool m_wroteAnyData = false;
    std::unique_ptr<PSaveFile> m_output;
};

}  // namespace Net
