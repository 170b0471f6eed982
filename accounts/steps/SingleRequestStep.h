#pragma once

#include "AuthRequest.h"
#include "AuthStep.h"

// A sign-in step that talks to its service through one request at a time: the end of the
// request, whether it succeeded or not, goes to onReply(), and an abort ends the request.
class SingleRequestStep : public AuthStep {
    Q_OBJECT
public:
    void abort() override { m_request.abort(); }

protected:
    explicit SingleRequestStep(AccountData* data);

    virtual void onReply() = 0;

    AuthRequest m_request;
};
