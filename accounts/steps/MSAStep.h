#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include "AuthRequest.h"
#include "AuthStep.h"

class LoopbackReplyListener;

// The Microsoft account step: the browser sign-in (authorization code with PKCE, the reply taken on a
// loopback address) or the refresh of the stored Microsoft token.
class MSAStep : public AuthStep {
    Q_OBJECT
public:
    enum class Mode { Interactive, Refresh };

    MSAStep(AccountData* data, Mode mode);
    ~MSAStep() override;

    QString describe() const override;
    bool isInteractive() const override { return m_mode == Mode::Interactive; }
    void abort() override;

    // The scope the launcher asks for.
    static QString scope();

public Q_SLOTS:
    void perform() override;

private Q_SLOTS:
    void onCallback(const QVariantMap& values);
    void onTokenReply();

private:
    void closeReplyHandler();
    // The token exchange failed: the browser, still waiting, is told so too.
    void failExchange(AccountTaskState state, const QString& message);
    void finish(AccountTaskState state, const QString& message);

    Mode m_mode;
    QString m_clientId;
    QPointer<LoopbackReplyListener> m_replyHandler;
    QByteArray m_codeVerifier;
    QString m_state;
    QString m_redirectUri;
    AuthRequest m_request;
};
