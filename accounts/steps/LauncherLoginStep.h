#pragma once

#include "SingleRequestStep.h"

// Signs in to the game services with the XSTS token; the answer is the game access token.
class LauncherLoginStep : public SingleRequestStep {
    Q_OBJECT
public:
    explicit LauncherLoginStep(AccountData* data);
    ~LauncherLoginStep() override = default;

    QString describe() const override;

public Q_SLOTS:
    void perform() override;

protected:
    void onReply() override;
};
