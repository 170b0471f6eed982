#pragma once

#include "SingleRequestStep.h"

// Reads the profile from a custom authentication server's session server. A skin the user set in
// the launcher is kept; without one the server's skin is taken. Optional: the sign-in holds anyway.
class AuthlibProfileStep : public SingleRequestStep {
    Q_OBJECT
public:
    explicit AuthlibProfileStep(AccountData* data);
    ~AuthlibProfileStep() override = default;

    QString describe() const override;
    bool isOptional() const override { return true; }

public Q_SLOTS:
    void perform() override;

protected:
    void onReply() override;
};
