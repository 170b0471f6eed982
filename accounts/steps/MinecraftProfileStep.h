#pragma once

#include "AuthRequest.h"
#include "AuthStep.h"

// Reads the account's game profile from the game services. A 404 means the account has no profile
// yet: the step succeeds with an empty profile, which the launch then offers to create.
class MinecraftProfileStep : public AuthStep {
    Q_OBJECT
public:
    explicit MinecraftProfileStep(AccountData* data);
    ~MinecraftProfileStep() override = default;

    QString describe() const override;
    void abort() override { m_request.abort(); }

public Q_SLOTS:
    void perform() override;

private Q_SLOTS:
    void onReply();

private:
    AuthRequest m_request;
};
