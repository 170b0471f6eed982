#pragma once

#include "AuthRequest.h"
#include "AuthStep.h"

// Trades the Microsoft access token for an Xbox Live user token.
class XboxUserStep : public AuthStep {
    Q_OBJECT
public:
    explicit XboxUserStep(AccountData* data);
    ~XboxUserStep() override = default;

    QString describe() const override;
    void abort() override { m_request.abort(); }

public Q_SLOTS:
    void perform() override;

private Q_SLOTS:
    void onReply();

private:
    AuthRequest m_request;
};
