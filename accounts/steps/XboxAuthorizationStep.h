#pragma once

#include <QByteArray>

#include "AuthRequest.h"
#include "AuthStep.h"

// Trades the Xbox Live user token for an XSTS token of the game services.
class XboxAuthorizationStep : public AuthStep {
    Q_OBJECT
public:
    explicit XboxAuthorizationStep(AccountData* data);
    ~XboxAuthorizationStep() override = default;

    QString describe() const override;
    void abort() override { m_request.abort(); }

    // The readable reason of an Xbox error answer ("XErr"); empty when the answer carries none.
    static QString describeError(const QByteArray& body);

public Q_SLOTS:
    void perform() override;

private Q_SLOTS:
    void onReply();

private:
    AuthRequest m_request;
};
