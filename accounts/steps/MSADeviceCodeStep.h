#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include "AuthRequest.h"
#include "AuthStep.h"

// The Microsoft device-code sign-in: asks for a user code, shows it through
// authorizeWithBrowserWithExtra, and polls the token endpoint until the user has entered it.
class MSADeviceCodeStep : public AuthStep {
    Q_OBJECT
public:
    explicit MSADeviceCodeStep(AccountData* data);
    ~MSADeviceCodeStep() override = default;

    QString describe() const override;
    bool isInteractive() const override { return true; }
    void abort() override;

public Q_SLOTS:
    void perform() override;

private Q_SLOTS:
    void onDeviceCode();
    void poll();
    void onPollReply();

private:
    void finish(AccountTaskState state, const QString& message);

    QString m_clientId;
    QString m_deviceCode;
    int m_intervalSeconds = 5;
    qint64 m_expiresInSeconds = 0;
    QElapsedTimer m_sinceCode;
    QTimer m_pollTimer;
    AuthRequest m_codeRequest;
    AuthRequest m_pollRequest;
};
