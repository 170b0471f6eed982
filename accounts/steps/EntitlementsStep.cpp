#include "EntitlementsStep.h"

#include <QUrlQuery>
#include <QUuid>

#include "AccountsLogging.h"
#include "AuthEndpoints.h"
#include "Parsers.h"

EntitlementsStep::EntitlementsStep(AccountData* data) : SingleRequestStep(data)
{
}

QString EntitlementsStep::describe() const
{
    return tr("Checking game ownership.");
}

void EntitlementsStep::perform()
{
    QUrl url = AuthEndpoints::join(AuthEndpoints::minecraftServices(), QStringLiteral("entitlements/license"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("requestId"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    url.setQuery(query);
    m_request.get(url, {AuthRequest::bearer(m_data->accessToken())});
}

void EntitlementsStep::onReply()
{
    if (!m_request.succeeded()) {
        Q_EMIT finished(m_request.failureState(), m_request.failureMessage(tr("Checking game ownership")));
        return;
    }
    MinecraftEntitlement entitlement;
    if (!Parsers::parseMinecraftEntitlements(m_request.body(), entitlement)) {
        Q_EMIT finished(AccountTaskState::FailedSoft, tr("Could not read the game ownership answer."));
        return;
    }
    m_data->entitlement = entitlement;
    qCDebug(authCredentialsLogC) << "Owns the game:" << entitlement.ownsMinecraft;
    Q_EMIT finished(AccountTaskState::Succeeded, QString());
}
