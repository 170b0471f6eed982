#pragma once

#include "SingleRequestStep.h"

// Reads the account's game profile from the game services. A 404 means the account has no profile
// yet: the step succeeds with an empty profile, which the launch then offers to create.
class MinecraftProfileStep : public SingleRequestStep {
    Q_OBJECT
public:
    explicit MinecraftProfileStep(AccountData* data);
    ~MinecraftProfileStep() override = default;

    QString describe() const override;

public Q_SLOTS:
    void perform() override;

protected:
    void onReply() override;
};
