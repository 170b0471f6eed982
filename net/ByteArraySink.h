#pragma once

#include <memory>

#include "Sink.h"

namespace Net {

// Collects the body in memory. The array is shared with whoever built the request, and is emptied
// when an attempt starts. The body is bounded: an answer from outside past the limit fails the
// request as too large before it is held, whatever its server sends.
class ByteArraySink : public Sink {
public:
    // What an answer read into memory may weigh unless its caller names another limit.
    static constexpr qint64 kDefaultLimit = 16 * 1024 * 1024;

    explicit ByteArraySink(qint64 limit = kDefaultLimit) : m_output(std::make_shared<QByteArray>()), m_limit(limit) {}
    explicit ByteArraySink(std::shared_ptr<QByteArray> output, qint64 limit = kDefaultLimit) : m_output(std::move(output)), m_limit(limit)
    {
    }

    Task::State init(QNetworkRequest& request) override;
    Task::State write(QByteArray& data) override;
    Task::State abort() override;
    Task::State finalize(QNetworkReply& reply) override;
    bool hasLocalData() override { return false; }

    std::shared_ptr<QByteArray> output() const { return m_output; }

protected:
    std::shared_ptr<QByteArray> m_output;
    qint64 m_limit;
    qint64 m_received = 0;  // of the current attempt, kept or not
    bool m_keep = true;     // false: the body is only counted against the limit
    QString m_host;         // of the current attempt, to name in a refusal
};

}  // namespace Net
