#pragma once

#include "SingleRequestStep.h"

// Trades the Microsoft access token for an Xbox Live user token.
class XboxUserStep : public SingleRequestStep {
    Q_OBJECT
public:
    explicit XboxUserStep(AccountData* data);
    ~XboxUserStep() override = default;

    QString describe() const override;

public Q_SLOTS:
    void perform() override;

protected:
    void onReply() override;
};
