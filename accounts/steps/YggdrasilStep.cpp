#include "YggdrasilStep.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include "AccountsLogging.h"
#include "AuthEndpoints.h"

namespace {

QString errorMessage(const QByteArray& body)
{
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QString message = object.value(QStringLiteral("errorMessage")).toString();
    return message.isEmpty() ? object.value(QStringLiteral("error")).toString() : message;
}

}  // namespace

YggdrasilStep::YggdrasilStep(AccountData* data, Mode mode, const QString& username, const QString& password)
    : SingleRequestStep(data), m_mode(mode), m_username(username), m_password(password)
{
}

QString YggdrasilStep::describe() const
{
    return m_mode == Mode::Authenticate ? tr("Logging in to the authentication server.")
                                        : tr("Refreshing the session at the authentication server.");
}

QUrl YggdrasilStep::endpoint(const QString& path) const
{
    return AuthEndpoints::join(QUrl(m_data->resolvedAuthServerUrl), path);
}

void YggdrasilStep::perform()
{
    QString clientToken = m_data->yggdrasilToken.extra.value(QStringLiteral("clientToken")).toString();
    if (clientToken.isEmpty()) {
        clientToken = QUuid::createUuid().toString(QUuid::Id128);
        m_data->yggdrasilToken.extra.insert(QStringLiteral("clientToken"), clientToken);
    }

    if (m_mode == Mode::Refresh) {
        if (m_data->yggdrasilToken.token.isEmpty()) {
            Q_EMIT finished(AccountTaskState::FailedHard, tr("The account has no stored session. Please log in again."));
            return;
        }
        validate();
        return;
    }

    QJsonObject agent;
    agent.insert(QStringLiteral("name"), QStringLiteral("Minecraft"));
    agent.insert(QStringLiteral("version"), 1);
    QJsonObject body;
    body.insert(QStringLiteral("agent"), agent);
    body.insert(QStringLiteral("username"), m_username);
    body.insert(QStringLiteral("password"), m_password);
    body.insert(QStringLiteral("clientToken"), clientToken);
    body.insert(QStringLiteral("requestUser"), true);
    m_password.clear();
    m_request.postJson(endpoint(QStringLiteral("authserver/authenticate")), body);
}

void YggdrasilStep::validate()
{
    QJsonObject body;
    body.insert(QStringLiteral("accessToken"), m_data->yggdrasilToken.token);
    body.insert(QStringLiteral("clientToken"), m_data->yggdrasilToken.extra.value(QStringLiteral("clientToken")).toString());
    m_validating = true;
    // A token that is no longer good is an answer here, not a fault.
    m_request.setClientErrorsExpected(true);
    m_request.postJson(endpoint(QStringLiteral("authserver/validate")), body);
}

void YggdrasilStep::onValidateReply()
{
    m_validating = false;
    m_request.setClientErrorsExpected(false);
    if (m_request.succeeded()) {
        // Still good, and still bound to the profile the account knows.
        if (m_data->profile.id.isEmpty()) {
            refresh(QJsonObject());
            return;
        }
        qCDebug(authCredentialsLogC) << "The session at the authentication server is still valid";
        Q_EMIT finished(AccountTaskState::Succeeded, QString());
        return;
    }
    if (m_request.status() <= 0 || m_request.failureState() == AccountTaskState::FailedSoft) {
        Q_EMIT finished(AccountTaskState::FailedSoft, m_request.failureMessage(tr("Checking the session at the authentication server")));
        return;
    }
    qCDebug(authCredentialsLogC) << "The authentication server no longer takes the token (HTTP status" << m_request.status()
                                 << "); refreshing it";
    refresh(QJsonObject());
}

void YggdrasilStep::refresh(const QJsonObject& selectedProfile)
{
    QJsonObject body;
    body.insert(QStringLiteral("accessToken"), m_data->yggdrasilToken.token);
    body.insert(QStringLiteral("clientToken"), m_data->yggdrasilToken.extra.value(QStringLiteral("clientToken")).toString());
    body.insert(QStringLiteral("requestUser"), true);
    if (!selectedProfile.isEmpty())
        body.insert(QStringLiteral("selectedProfile"), selectedProfile);
    m_request.postJson(endpoint(QStringLiteral("authserver/refresh")), body);
}

void YggdrasilStep::onReply()
{
    if (m_validating) {
        onValidateReply();
        return;
    }
    if (!m_request.succeeded()) {
        const QString message = errorMessage(m_request.body());
        if (m_request.status() == 401 || m_request.status() == 403) {
            const QString reason = message.isEmpty() ? tr("The authentication server refused the login.") : message;
            Q_EMIT finished(AccountTaskState::FailedHard, m_mode == Mode::Refresh ? tr("%1 Please log in again.").arg(reason) : reason);
            return;
        }
        Q_EMIT finished(m_request.failureState(), m_request.failureMessage(tr("Logging in to the authentication server")));
        return;
    }

    const QJsonObject answer = QJsonDocument::fromJson(m_request.body()).object();
    const QString accessToken = answer.value(QStringLiteral("accessToken")).toString();
    if (accessToken.isEmpty()) {
        Q_EMIT finished(AccountTaskState::FailedSoft, tr("Could not read the answer of the authentication server."));
        return;
    }
    m_data->yggdrasilToken.token = accessToken;
    m_data->yggdrasilToken.issueInstant = QDateTime::currentDateTimeUtc();
    m_data->yggdrasilToken.notAfter = QDateTime();
    const QString clientToken = answer.value(QStringLiteral("clientToken")).toString();
    if (!clientToken.isEmpty())
        m_data->yggdrasilToken.extra.insert(QStringLiteral("clientToken"), clientToken);

    const QJsonObject selected = answer.value(QStringLiteral("selectedProfile")).toObject();
    if (selected.isEmpty()) {
        const QJsonArray available = answer.value(QStringLiteral("availableProfiles")).toArray();
        if (!available.isEmpty() && !m_binding) {
            // A token is only good for the game once a profile is bound to it.
            m_binding = true;
            refresh(available.first().toObject());
            return;
        }
        if (m_data->profile.id.isEmpty()) {
            Q_EMIT finished(AccountTaskState::FailedHard, tr("This account has no game profile on the authentication server."));
            return;
        }
        Q_EMIT finished(AccountTaskState::Succeeded, QString());
        return;
    }

    const QString id = selected.value(QStringLiteral("id")).toString();
    if (id != m_data->profile.id)
        m_data->profile = MinecraftProfile();
    m_data->profile.id = id;
    m_data->profile.name = selected.value(QStringLiteral("name")).toString();
    qCDebug(authCredentialsLogC) << "Signed in at the authentication server";
    Q_EMIT finished(AccountTaskState::Succeeded, QString());
}

void YggdrasilStep::abort()
{
    m_password.clear();
    m_request.abort();
}
