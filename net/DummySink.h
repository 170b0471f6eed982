#pragma once

#include "Sink.h"

namespace Net {

// Keeps nothing: for requests whose answer body does not matter.
class DummySink : public Sink {
public:
    Task::State init(QNetworkRequest&) override { return Task::State::Running; }
    Task::State write(QByteArray&) override { return Task::State::Succeeded; }
    Task::State abort() override { return Task::State::AbortedByUser; }
    Task::State finalize(QNetworkReply&) override { return Task::State::Succeeded; }
    bool hasLocalData() override { return false; }
};

}  // namespace Net
