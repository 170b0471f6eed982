#include "MSAStep.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include "AccountsLogging.h"
#include "AuthEndpoints.h"
#include "LoopbackReplyListener.h"
#include "OAuthError.h"
#include "Parsers.h"

namespace {

QByteArray randomUrlSafe(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

}  // namespace

MSAStep::MSAStep(AccountData* data, Mode mode) : AuthStep(data), m_mode(mode)
{
}

MSAStep::~MSAStep()
{
    closeReplyHandler();
}

QString MSAStep::scope()
{
    return QStringLiteral("XboxLive.signin offline_access");
}

QString MSAStep::describe() const
{
    return m_mode == Mode::Interactive ? tr("Logging in with Microsoft account.") : tr("Refreshing the Microsoft account token.");
}

void MSAStep::perform()
{
    connect(&m_request, &AuthRequest::finished, this, &MSAStep::onTokenReply, Qt::UniqueConnection);

    if (m_mode == Mode::Refresh) {
        if (m_data->msaToken.refreshToken.isEmpty()) {
            finish(AccountTaskState::FailedHard, tr("The Microsoft account has no stored sign-in. Please sign in again."));
            return;
        }
        // A refresh token belongs to the client that obtained it.
        m_clientId = m_data->msaClientID.isEmpty() ? AuthEndpoints::msaClientId() : m_data->msaClientID;
        if (m_clientId.isEmpty()) {
            finish(AccountTaskState::FailedHard, tr("No Microsoft client id is configured."));
            return;
        }
        m_request.postForm(AuthEndpoints::join(AuthEndpoints::msaAuthority(), QStringLiteral("token")),
                           {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                            {QStringLiteral("client_id"), m_clientId},
                            {QStringLiteral("refresh_token"), m_data->msaToken.refreshToken},
                            {QStringLiteral("scope"), scope()}});
        return;
    }

    m_clientId = AuthEndpoints::msaClientId();
    if (m_clientId.isEmpty()) {
        finish(AccountTaskState::FailedHard, tr("No Microsoft client id is configured."));
        return;
    }
    closeReplyHandler();
    // Only this machine can deliver the reply.
    m_replyHandler = new LoopbackReplyListener(this);
    if (!m_replyHandler->listen()) {
        closeReplyHandler();
        finish(AccountTaskState::FailedSoft, tr("Could not listen on this machine for the reply of the Microsoft sign-in."));
        return;
    }
    m_replyHandler->setCallbackText(tr("You are signed in. You can close this page and return to the launcher."));
    connect(m_replyHandler.data(), &LoopbackReplyListener::callbackReceived, this, &MSAStep::onCallback);

    m_codeVerifier = randomUrlSafe(32);
    m_state = QString::fromLatin1(randomUrlSafe(16));
    m_redirectUri = m_replyHandler->callback();
    const QByteArray challenge = QCryptographicHash::hash(m_codeVerifier, QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);

    QUrl url = AuthEndpoints::join(AuthEndpoints::msaAuthority(), QStringLiteral("authorize"));
    const QList<QPair<QString, QString>> items{
        {QStringLiteral("client_id"), m_clientId},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("redirect_uri"), m_redirectUri},
        {QStringLiteral("scope"), scope()},
        {QStringLiteral("state"), m_state},
        {QStringLiteral("code_challenge"), QString::fromLatin1(challenge)},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("prompt"), QStringLiteral("select_account")},
    };
    url.setQuery(QString::fromLatin1(AuthRequest::formEncode(items)), QUrl::StrictMode);
    Q_EMIT authorizeWithBrowser(url);
}

void MSAStep::onCallback(const QVariantMap& values)
{
    // Anyone on this machine can reach the loopback address: only the reply to this attempt counts.
    if (values.value(QStringLiteral("state")).toString() != m_state || m_state.isEmpty()) {
        qCWarning(authCredentialsLogC) << "Ignoring a sign-in reply that does not belong to this sign-in attempt";
        m_replyHandler->refuseCallback(tr("The launcher is not waiting for this answer. Return to the launcher and sign in from there."));
        return;
    }
    if (values.contains(QStringLiteral("error"))) {
        const QString description = values.value(QStringLiteral("error_description")).toString();
        const QString message = tr("Microsoft refused the sign-in: %1")
                                    .arg(description.isEmpty() ? values.value(QStringLiteral("error")).toString() : description);
        m_replyHandler->refuseCallback(message);
        closeReplyHandler();
        finish(AccountTaskState::FailedHard, message);
        return;
    }
    const QString code = values.value(QStringLiteral("code")).toString();
    if (code.isEmpty()) {
        qCWarning(authCredentialsLogC) << "Ignoring a sign-in reply without an authorization code";
        m_replyHandler->refuseCallback(tr("This answer carries no sign-in code. Return to the launcher and sign in again."));
        return;
    }
    // The browser is told how the sign-in went once the code has been exchanged; nobody else's answer
    // is taken in the meantime.
    m_replyHandler->holdCallback();
    m_replyHandler->disconnect(this);
    m_replyHandler->close();
    m_request.postForm(AuthEndpoints::join(AuthEndpoints::msaAuthority(), QStringLiteral("token")),
                       {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                        {QStringLiteral("client_id"), m_clientId},
                        {QStringLiteral("code"), code},
                        {QStringLiteral("redirect_uri"), m_redirectUri},
                        {QStringLiteral("code_verifier"), QString::fromLatin1(m_codeVerifier)}});
}

void MSAStep::onTokenReply()
{
    if (!m_request.succeeded()) {
        const OAuthError error = OAuthError::read(m_request.body());
        if (m_request.status() == 400 || m_request.status() == 401) {
            failExchange(
                AccountTaskState::FailedHard,
                tr("Microsoft did not accept the sign-in (%1). Please sign in again.").arg(error.describe(m_request.errorString())));
            return;
        }
        failExchange(m_request.failureState(), m_request.failureMessage(tr("Signing in with Microsoft")));
        return;
    }
    AuthToken token;
    if (!Parsers::parseOAuthTokenResponse(m_request.body(), token)) {
        failExchange(AccountTaskState::FailedSoft, tr("Could not read the answer of the Microsoft sign-in."));
        return;
    }
    if (m_replyHandler)
        m_replyHandler->acceptCallback();
    closeReplyHandler();
    // A refresh answer may leave the refresh token out: the old one stays good then.
    if (token.refreshToken.isEmpty())
        token.refreshToken = m_data->msaToken.refreshToken;
    m_data->msaToken = token;
    m_data->msaClientID = m_clientId;
    qCDebug(authCredentialsLogC) << "Microsoft token received";
    finish(AccountTaskState::Succeeded, QString());
}

void MSAStep::closeReplyHandler()
{
    if (!m_replyHandler)
        return;
    // Stops listening and drops idle peers; the browser's connection is still being answered. The
    // listener goes with the step.
    m_replyHandler->disconnect(this);
    m_replyHandler->close();
    m_replyHandler.clear();
}

void MSAStep::failExchange(AccountTaskState state, const QString& message)
{
    if (m_replyHandler)
        m_replyHandler->refuseCallback(message);
    closeReplyHandler();
    finish(state, message);
}

void MSAStep::abort()
{
    if (m_replyHandler)
        m_replyHandler->refuseCallback(tr("The sign-in was cancelled in the launcher."));
    closeReplyHandler();
    m_request.abort();
}

void MSAStep::finish(AccountTaskState state, const QString& message)
{
    m_codeVerifier.clear();
    m_state.clear();
    Q_EMIT finished(state, message);
}
