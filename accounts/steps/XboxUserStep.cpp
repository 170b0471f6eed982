#include "XboxUserStep.h"

#include <QJsonObject>

#include "AccountsLogging.h"
#include "AuthEndpoints.h"
#include "Parsers.h"
#include "XboxAuthorizationStep.h"

XboxUserStep::XboxUserStep(AccountData* data) : SingleRequestStep(data)
{
}

QString XboxUserStep::describe() const
{
    return tr("Logging in as an Xbox user.");
}

void XboxUserStep::perform()
{
    QJsonObject properties;
    properties.insert(QStringLiteral("AuthMethod"), QStringLiteral("RPS"));
    properties.insert(QStringLiteral("SiteName"), QStringLiteral("user.auth.xboxlive.com"));
    properties.insert(QStringLiteral("RpsTicket"), QString(QStringLiteral("d=") + m_data->msaToken.token));
    QJsonObject body;
    body.insert(QStringLiteral("Properties"), properties);
    body.insert(QStringLiteral("RelyingParty"), QStringLiteral("http://auth.xboxlive.com"));
    body.insert(QStringLiteral("TokenType"), QStringLiteral("JWT"));
    m_request.postJson(AuthEndpoints::join(AuthEndpoints::xboxUserAuth(), QStringLiteral("user/authenticate")), body,
                       {{"x-xbl-contract-version", "1"}});
}

void XboxUserStep::onReply()
{
    if (!m_request.succeeded()) {
        const QString xboxReason = XboxAuthorizationStep::describeError(m_request.body());
        if (!xboxReason.isEmpty()) {
            Q_EMIT finished(AccountTaskState::FailedHard, xboxReason);
            return;
        }
        Q_EMIT finished(m_request.failureState(), m_request.failureMessage(tr("Logging in to Xbox Live")));
        return;
    }
    AuthToken token;
    if (!Parsers::parseXTokenResponse(m_request.body(), token)) {
        Q_EMIT finished(AccountTaskState::FailedSoft, tr("Could not read the answer of Xbox Live."));
        return;
    }
    m_data->userToken = token;
    qCDebug(authCredentialsLogC) << "Xbox user token received";
    Q_EMIT finished(AccountTaskState::Succeeded, QString());
}
