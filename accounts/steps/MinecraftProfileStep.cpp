#include "MinecraftProfileStep.h"

#include "AccountsLogging.h"
#include "AuthEndpoints.h"
#include "Parsers.h"

MinecraftProfileStep::MinecraftProfileStep(AccountData* data) : SingleRequestStep(data)
{
}

QString MinecraftProfileStep::describe() const
{
    return tr("Fetching the Minecraft profile.");
}

void MinecraftProfileStep::perform()
{
    m_request.get(AuthEndpoints::join(AuthEndpoints::minecraftServices(), QStringLiteral("minecraft/profile")),
                  {AuthRequest::bearer(m_data->accessToken())});
}

void MinecraftProfileStep::onReply()
{
    if (m_request.status() == 404) {
        m_data->profile = MinecraftProfile();
        qCDebug(authCredentialsLogC) << "The account has no game profile yet";
        Q_EMIT finished(AccountTaskState::Succeeded, QString());
        return;
    }
    if (!m_request.succeeded()) {
        Q_EMIT finished(m_request.failureState(), m_request.failureMessage(tr("Fetching the Minecraft profile")));
        return;
    }
    MinecraftProfile profile;
    if (!Parsers::parseMinecraftProfile(m_request.body(), profile)) {
        Q_EMIT finished(AccountTaskState::FailedSoft, tr("Could not read the Minecraft profile."));
        return;
    }
    // The picture of a skin that did not change is kept; the skin step fetches a new one.
    if (profile.skin.url == m_data->profile.skin.url)
        profile.skin.data = m_data->profile.skin.data;
    for (auto it = profile.capes.begin(); it != profile.capes.end(); ++it) {
        const auto old = m_data->profile.capes.constFind(it.key());
        if (old != m_data->profile.capes.constEnd() && old->url == it->url)
            it->data = old->data;
    }
    m_data->profile = profile;
    Q_EMIT finished(AccountTaskState::Succeeded, QString());
}
