#include "AuthlibRootStep.h"

#include <QJsonDocument>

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
    m_atApiRoot = false;
    m_request.get(m_root);
}

void AuthlibRootStep::onReply()
{
    if (m_request.status() <= 0) {
        Q_EMIT finished(AccountTaskState::FailedSoft, m_request.failureMessage(tr("Contacting the authentication server")));
        return;
    }
    if (m_atApiRoot) {
        keepMetadata();
        Q_EMIT finished(AccountTaskState::Succeeded, QString());
        return;
    }
    const QByteArray location = m_request.replyHeader("X-Authlib-Injector-API-Location").trimmed();
    if (m_request.succeeded() && !location.isEmpty()) {
        const QUrl target = m_root.resolved(QUrl::fromEncoded(location));
        if (!target.isValid() || target.host().isEmpty() || !AccountData::isSecureAuthServerUrl(target)) {
            Q_EMIT finished(AccountTaskState::FailedHard, tr("The authentication server points to an address that is not secure."));
            return;
        }
        m_data->resolvedAuthServerUrl = target.toString();
        if (target != m_root) {
            qCDebug(authCredentialsLogC) << "The authentication server moved its API root";
            // The metadata is the answer of the real root, not of the address that points to it.
            m_atApiRoot = true;
            m_request.get(target);
            return;
        }
    }
    keepMetadata();
    Q_EMIT finished(AccountTaskState::Succeeded, QString());
}

void AuthlibRootStep::keepMetadata()
{
    // Only a usable answer replaces what is kept; the sign-in itself does not depend on it.
    if (!m_request.succeeded())
        return;
    const QByteArray body = m_request.body();
    if (body.size() > AccountData::kMaxAuthServerMetadataBytes) {
        qCWarning(authCredentialsLogC) << "The authentication server's metadata is too large to keep:" << body.size() << "bytes";
        m_data->authServerMetadata = QJsonObject();
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(authCredentialsLogC) << "The authentication server's API root sent no metadata object";
        m_data->authServerMetadata = QJsonObject();
        return;
    }
    m_data->authServerMetadata = document.object();
}
