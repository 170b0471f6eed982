#pragma once

#include "AuthRequest.h"
#include "AuthStep.h"

// Finds the API root of a custom authentication server: the address the user gave, or the one its
// answer points to with the header "X-Authlib-Injector-API-Location". Both must be secure.
class AuthlibRootStep : public AuthStep {
    Q_OBJECT
public:
    explicit AuthlibRootStep(AccountData* data);
    ~AuthlibRootStep() override = default;

    QString describe() const override;
    void abort() override { m_request.abort(); }

public Q_SLOTS:
    void perform() override;

private Q_SLOTS:
    void onReply();

private:
    QUrl m_root;
    AuthRequest m_request;
};
