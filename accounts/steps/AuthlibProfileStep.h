#pragma once

#include "AuthRequest.h"
#include "AuthStep.h"

// Reads the profile from a custom authentication server's session server. A skin the user set in
// the launcher is kept; without one the server's skin is taken. Optional: the sign-in holds anyway.
class AuthlibProfileStep : public AuthStep {
    Q_OBJECT
public:
    explicit AuthlibProfileStep(AccountData* data);
    ~AuthlibProfileStep() override = default;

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
