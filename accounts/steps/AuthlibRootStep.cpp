#include "AuthlibRootStep.h"

#include "AccountsLogging.h"

AuthlibRootStep::AuthlibRootStep(AccountData* data) : SingleRequestStep(data)
{
}

QString AuthlibRootStep::describe() const
{
    return tr("Contacting the authentication server.");
}

void AuthlibRootStep::perform()
{
    m_root = QUrl(m_data->authServerUrl.trimmed());
    if (!m_root.isValid() || m_root.host().isEmpty() || !AccountData::isSecureAuthServerUrl(m_root)) {
        Q_EMIT finished(AccountTaskState::FailedHard,
                        tr("The auth server URL must use HTTPS (plain http:// is only allowed on localhost)."));
        return;
    }
    m_data->resolvedAuthServerUrl = m_root.toString();
    m_request.get(m_root);
}

void AuthlibRootStep::onReply()
{
    if (m_request.status() <= 0) {
        Q_EMIT finished(AccountTaskState::FailedSoft, m_request.failureMessage(tr("Contacting the authentication server")));
        return;
    }
    const QByteArray location = m_request.replyHeader("X-Authlib-Injector-API-Location").trimmed();
    if (m_request.succeeded() && !location.isEmpty()) {
        const QUrl target = m_root.resolved(QUrl::fromEncoded(location));
        if (!target.isValid() || target.host().isEmpty() || !AccountData::isSecureAuthServerUrl(target)) {
            Q_EMIT finished(AccountTaskState::FailedHard, tr("The authentication server points to an address that is not secure."));
            return;
        }
        if (target != m_root)
            qCDebug(authCredentialsLogC) << "The authentication server moved its API root";
        m_data->resolvedAuthServerUrl = target.toString();
    }
    Q_EMIT finished(AccountTaskState::Succeeded, QString());
}
