#pragma once

#include <memory>

#include "Sink.h"

namespace Net {

// Collects the body in memory. The array is shared with whoever built the request, and is emptied
// when an attempt starts.
class ByteArraySink : public Sink {
public:
    ByteArraySink() : m_output(std::make_shared<QByteArray>()) {}
    explicit ByteArraySink(std::shared_ptr<QByteArray> output) : m_output(std::move(output)) {}

    Task::State init(QNetworkRequest& request) override;
    Task::State write(QByteArray& data) override;
    Task::State abort() override;
    Task::State finalize(QNetworkReply& reply) override;
    bool hasLocalData() override { return false; }

    std::shared_ptr<QByteArray> output() const { return m_output; }

protected:
    std::shared_ptr<QByteArray> m_output;
};

}  // namespace Net
