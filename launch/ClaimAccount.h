#pragma once

#include "AuthSession.h"
#include "LaunchStep.h"
#include "MinecraftAccount.h"

// Marks the account of an online session as in use for as long as the launch lasts, so the
// account list can show it and leaves its sign-in alone. Offline and demo sessions claim none.
class ClaimAccount : public LaunchStep {
    Q_OBJECT
public:
    ClaimAccount(LaunchTask* parent, AuthSessionPtr session);
    ~ClaimAccount() override;

    bool canAbort() const override { return false; }
    MinecraftAccountPtr claimedAccount() const { return m_account; }

public Q_SLOTS:
    // The launch has ended: the claim goes.
    void finalize() override;

protected:
    void executeTask() override;

private:
    void release();

    AuthSessionPtr m_session;
    MinecraftAccountPtr m_account;
};
