#pragma once

#include "AuthRequest.h"
#include "AuthStep.h"

// Fetches the picture of the profile's skin when it is not stored yet. Optional: an account whose
// skin cannot be fetched still signs in.
class GetSkinStep : public AuthStep {
    Q_OBJECT
public:
    explicit GetSkinStep(AccountData* data);
    ~GetSkinStep() override = default;

    QString describe() const override;
    bool isOptional() const override { return true; }
    void abort() override { m_request.abort(); }

public Q_SLOTS:
    void perform() override;

private Q_SLOTS:
    void onReply();

private:
    AuthRequest m_request;
};
