#pragma once

#include "AuthRequest.h"
#include "AuthStep.h"

// Asks the game services whether the account owns the game. Not owning it does not fail the flow:
// the account can still sign in, and a launch may fall back to the demo.
class EntitlementsStep : public AuthStep {
    Q_OBJECT
public:
    explicit EntitlementsStep(AccountData* data);
    ~EntitlementsStep() override = default;

    QString describe() const override;
    void abort() override { m_request.abort(); }

public Q_SLOTS:
    void perform() override;

private Q_SLOTS:
    void onReply();

private:
    AuthRequest m_request;
};
