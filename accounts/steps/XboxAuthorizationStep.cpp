#include "XboxAuthorizationStep.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "AccountsLogging.h"
#include "AuthEndpoints.h"
#include "Json.h"
#include "Parsers.h"

XboxAuthorizationStep::XboxAuthorizationStep(AccountData* data) : SingleRequestStep(data)
{
}

QString XboxAuthorizationStep::describe() const
{
    return tr("Getting authorization to access the Minecraft services.");
}

QString XboxAuthorizationStep::describeError(const QByteArray& body)
{
    const QJsonValue value = QJsonDocument::fromJson(body).object().value(QStringLiteral("XErr"));
    if (!value.isDouble())
        return QString();
    const qint64 code = Json::saturatedInteger<qint64>(value.toDouble());
    switch (code) {
        case 2148916233:
            return tr("This Microsoft account does not have an Xbox profile yet. Sign in once at xbox.com to create one, then try again.");
        case 2148916235:
            return tr("Xbox Live is not available in your country.");
        case 2148916236:
        case 2148916237:
            return tr("This account needs adult verification on the Xbox website (South Korea) before it can sign in.");
        case 2148916238:
            return tr("This is a child account. An adult has to add it to a Microsoft family before it can sign in.");
        default:
            return tr("Xbox Live refused the sign-in (error %1).").arg(code);
    }
}

void XboxAuthorizationStep::perform()
{
    QJsonObject properties;
    properties.insert(QStringLiteral("SandboxId"), QStringLiteral("RETAIL"));
    properties.insert(QStringLiteral("UserTokens"), QJsonArray{m_data->userToken.token});
    QJsonObject body;
    body.insert(QStringLiteral("Properties"), properties);
    body.insert(QStringLiteral("RelyingParty"), QStringLiteral("rp://api.minecraftservices.com/"));
    body.insert(QStringLiteral("TokenType"), QStringLiteral("JWT"));
    m_request.postJson(AuthEndpoints::join(AuthEndpoints::xstsAuth(), QStringLiteral("xsts/authorize")), body,
                       {{"x-xbl-contract-version", "1"}});
}

void XboxAuthorizationStep::onReply()
{
    if (!m_request.succeeded()) {
        const QString xboxReason = describeError(m_request.body());
        if (!xboxReason.isEmpty()) {
            Q_EMIT finished(AccountTaskState::FailedHard, xboxReason);
            return;
        }
        Q_EMIT finished(m_request.failureState(), m_request.failureMessage(tr("Authorizing with Xbox Live")));
        return;
    }
    AuthToken token;
    if (!Parsers::parseXTokenResponse(m_request.body(), token)) {
        Q_EMIT finished(AccountTaskState::FailedSoft, tr("Could not read the answer of Xbox Live."));
        return;
    }
    m_data->xboxApiToken = token;
    qCDebug(authCredentialsLogC) << "XSTS token for the game services received";
    Q_EMIT finished(AccountTaskState::Succeeded, QString());
}
