#pragma once

#include "SingleRequestStep.h"

// Finds the API root of a custom authentication server: the address the user gave, or the one its
// answer points to with the header "X-Authlib-Injector-API-Location". Both must be secure. The
// root's answer, the server's metadata, is kept with the account for the authentication agent.
class AuthlibRootStep : public SingleRequestStep {
    Q_OBJECT
public:
    explicit AuthlibRootStep(AccountData* data);
    ~AuthlibRootStep() override = default;

    QString describe() const override;

public Q_SLOTS:
    void perform() override;

protected:
    void onReply() override;

private:
    void keepMetadata();

    QUrl m_root;
    bool m_atApiRoot = false;  // the request under way is the one to the API root
};
