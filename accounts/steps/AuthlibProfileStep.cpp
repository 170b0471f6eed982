#include "AuthlibProfileStep.h"

#include "AuthEndpoints.h"
#include "Parsers.h"

AuthlibProfileStep::AuthlibProfileStep(AccountData* data) : SingleRequestStep(data)
{
}

QString AuthlibProfileStep::describe() const
{
    return tr("Fetching the profile from the authentication server.");
}

void AuthlibProfileStep::perform()
{
    if (m_data->profile.id.isEmpty()) {
        Q_EMIT finished(AccountTaskState::Succeeded, QString());
        return;
    }
    m_request.get(AuthEndpoints::join(QUrl(m_data->resolvedAuthServerUrl), QStringLiteral("sessionserver/session/minecraft/profile/") +
                                                                               AuthEndpoints::segment(m_data->profile.id)));
}

void AuthlibProfileStep::onReply()
{
    if (!m_request.succeeded()) {
        Q_EMIT finished(AccountTaskState::FailedSoft, m_request.failureMessage(tr("Fetching the profile")));
        return;
    }
    MinecraftProfile profile;
    if (!Parsers::parseMinecraftProfileMojang(m_request.body(), profile)) {
        Q_EMIT finished(AccountTaskState::FailedSoft, tr("Could not read the profile of the authentication server."));
        return;
    }
    MinecraftProfile& mine = m_data->profile;
    if (!profile.name.isEmpty())
        mine.name = profile.name;
    if (mine.skin.data.isEmpty()) {
        mine.skin = profile.skin;
        mine.capes = profile.capes;
        mine.currentCape = profile.currentCape;
    }
    Q_EMIT finished(AccountTaskState::Succeeded, QString());
}
