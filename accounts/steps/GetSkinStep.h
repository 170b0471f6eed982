#pragma once

#include "SingleRequestStep.h"

// Fetches the picture of the profile's skin when it is not stored yet. Optional: an account whose
// skin cannot be fetched still signs in.
class GetSkinStep : public SingleRequestStep {
    Q_OBJECT
public:
    explicit GetSkinStep(AccountData* data);
    ~GetSkinStep() override = default;

    QString describe() const override;
    bool isOptional() const override { return true; }

public Q_SLOTS:
    void perform() override;

protected:
    void onReply() override;
};
