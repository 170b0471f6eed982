#pragma once

#include "SingleRequestStep.h"

// Asks the game services whether the account owns the game. Not owning it does not fail the flow:
// the account can still sign in, and a launch may fall back to the demo.
class EntitlementsStep : public SingleRequestStep {
    Q_OBJECT
public:
    explicit EntitlementsStep(AccountData* data);
    ~EntitlementsStep() override = default;

    QString describe() const override;

public Q_SLOTS:
    void perform() override;

protected:
    void onReply() override;
};
