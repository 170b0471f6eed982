#pragma once

#include "NetRequest.h"

class QNetworkAccessManager;

// A request whose failure the job around it does not share: it ends succeeded whether or not the
// request got its answer, so a job can fetch something it can do without (a project description)
// beside what it needs. Aborts pass through. Owned by the job it is added to.
class OptionalRequest : public Task {
    Q_OBJECT
public:
    OptionalRequest(Net::NetRequest::Ptr request, QNetworkAccessManager* network);

    bool canAbort() const override { return true; }
    // Whether the request itself succeeded, so its buffer holds the whole answer.
    bool answered() const { return m_answered; }

public Q_SLOTS:
    bool abort() override;

protected:
    void executeTask() override;

private:
    Net::NetRequest::Ptr m_request;
    bool m_answered = false;
};
