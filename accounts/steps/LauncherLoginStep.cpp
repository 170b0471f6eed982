#include "LauncherLoginStep.h"

#include <QJsonObject>

#include "AccountsLogging.h"
#include "AuthEndpoints.h"
#include "Parsers.h"

LauncherLoginStep::LauncherLoginStep(AccountData* data) : SingleRequestStep(data)
{
}

QString LauncherLoginStep::describe() const
{
    return tr("Accessing the Minecraft services.");
}

void LauncherLoginStep::perform()
{
    const QString uhs = m_data->xboxApiToken.extra.value(QStringLiteral("uhs")).toString();
    QJsonObject body;
    body.insert(QStringLiteral("identityToken"), QStringLiteral("XBL3.0 x=%1;%2").arg(uhs, m_data->xboxApiToken.token));
    m_request.postJson(AuthEndpoints::join(AuthEndpoints::minecraftServices(), QStringLiteral("authentication/login_with_xbox")), body);
}

void LauncherLoginStep::onReply()
{
    if (!m_request.succeeded()) {
        Q_EMIT finished(m_request.failureState(), m_request.failureMessage(tr("Signing in to the Minecraft services")));
        return;
    }
    AuthToken token;
    if (!Parsers::parseOAuthTokenResponse(m_request.body(), token)) {
        Q_EMIT finished(AccountTaskState::FailedSoft, tr("Could not read the answer of the Minecraft services."));
        return;
    }
    token.refreshToken.clear();
    m_data->yggdrasilToken = token;
    qCDebug(authCredentialsLogC) << "Game access token received";
    Q_EMIT finished(AccountTaskState::Succeeded, QString());
}
