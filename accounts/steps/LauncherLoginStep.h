#pragma once

#include "AuthRequest.h"
#include "AuthStep.h"

// Signs in to the game services with the XSTS token; the answer is the game access token.
class LauncherLoginStep : public AuthStep {
    Q_OBJECT
public:
    explicit LauncherLoginStep(AccountData* data);
    ~LauncherLoginStep() override = default;

    QString describe() const override;
    void abort() override { m_request.abort(); }

public Q_SLOTS:
    void perform() override;

private Q_SLOTS:
    void onReply();

private:
    AuthRequest m_request;
};
