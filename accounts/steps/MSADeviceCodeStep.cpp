#include "MSADeviceCodeStep.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <limits>

#include "AccountsLogging.h"
#include "AuthEndpoints.h"
#include "Json.h"
#include "MSAStep.h"
#include "OAuthError.h"
#include "Parsers.h"

namespace {
constexpr int kDefaultIntervalSeconds = 5;
constexpr int kSlowDownSeconds = 5;
// The longest wait between polls that the timer's milliseconds can hold.
constexpr int kMaxIntervalSeconds = std::numeric_limits<int>::max() / 1000;
}  // namespace

MSADeviceCodeStep::MSADeviceCodeStep(AccountData* data) : AuthStep(data)
{
    m_pollTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &MSADeviceCodeStep::poll);
    connect(&m_codeRequest, &AuthRequest::finished, this, &MSADeviceCodeStep::onDeviceCode);
    connect(&m_pollRequest, &AuthRequest::finished, this, &MSADeviceCodeStep::onPollReply);
    // Most polls are refused while the user has not confirmed yet; the answers are judged below.
    m_pollRequest.setClientErrorsExpected(true);
}

QString MSADeviceCodeStep::describe() const
{
    return tr("Logging in with Microsoft account (device code).");
}

void MSADeviceCodeStep::perform()
{
    m_clientId = AuthEndpoints::msaClientId();
    if (m_clientId.isEmpty()) {
        finish(AccountTaskState::FailedHard, tr("No Microsoft client id is configured."));
        return;
    }
    m_codeRequest.postForm(AuthEndpoints::join(AuthEndpoints::msaAuthority(), QStringLiteral("devicecode")),
                           {{QStringLiteral("client_id"), m_clientId}, {QStringLiteral("scope"), MSAStep::scope()}});
}

void MSADeviceCodeStep::onDeviceCode()
{
    if (!m_codeRequest.succeeded()) {
        const OAuthError error = OAuthError::read(m_codeRequest.body());
        if (!error.error.isEmpty()) {
            finish(AccountTaskState::FailedHard, tr("Microsoft refused the device code sign-in: %1").arg(error.describe(QString())));
            return;
        }
        finish(m_codeRequest.failureState(), m_codeRequest.failureMessage(tr("Requesting a device code")));
        return;
    }
    const QJsonObject answer = QJsonDocument::fromJson(m_codeRequest.body()).object();
    m_deviceCode = answer.value(QStringLiteral("device_code")).toString();
    const QString userCode = answer.value(QStringLiteral("user_code")).toString();
    const QString verificationUri = answer.value(QStringLiteral("verification_uri")).toString();
    if (m_deviceCode.isEmpty() || userCode.isEmpty() || verificationUri.isEmpty()) {
        finish(AccountTaskState::FailedSoft, tr("Could not read the device code answer of Microsoft."));
        return;
    }
    // Shown to the user as an int, so bounded to one.
    m_expiresInSeconds = Json::saturatedInteger<int>(answer.value(QStringLiteral("expires_in")).toDouble());
    const QJsonValue interval = answer.value(QStringLiteral("interval"));
    m_intervalSeconds =
        interval.isDouble() ? qBound(0, Json::saturatedInteger<int>(interval.toDouble()), kMaxIntervalSeconds) : kDefaultIntervalSeconds;
    m_sinceCode.start();

    Q_EMIT authorizeWithBrowserWithExtra(verificationUri, userCode, int(m_expiresInSeconds));
    m_pollTimer.start(m_intervalSeconds * 1000);
}

void MSADeviceCodeStep::poll()
{
    if (m_expiresInSeconds > 0 && m_sinceCode.elapsed() / 1000 >= m_expiresInSeconds) {
        finish(AccountTaskState::FailedHard, tr("The device code has expired. Please try again."));
        return;
    }
    m_pollRequest.postForm(AuthEndpoints::join(AuthEndpoints::msaAuthority(), QStringLiteral("token")),
                           {{QStringLiteral("grant_type"), QStringLiteral("urn:ietf:params:oauth:grant-type:device_code")},
                            {QStringLiteral("client_id"), m_clientId},
                            {QStringLiteral("device_code"), m_deviceCode}});
}

void MSADeviceCodeStep::onPollReply()
{
    if (m_pollRequest.succeeded()) {
        AuthToken token;
        if (!Parsers::parseOAuthTokenResponse(m_pollRequest.body(), token)) {
            finish(AccountTaskState::FailedSoft, tr("Could not read the answer of the Microsoft sign-in."));
            return;
        }
        m_data->msaToken = token;
        m_data->msaClientID = m_clientId;
        qCDebug(authCredentialsLogC) << "Microsoft token received by device code";
        finish(AccountTaskState::Succeeded, QString());
        return;
    }

    const OAuthError error = OAuthError::read(m_pollRequest.body());
    if (error.error == QLatin1String("authorization_pending")) {
        m_pollTimer.start(m_intervalSeconds * 1000);
        return;
    }
    if (error.error == QLatin1String("slow_down")) {
        m_intervalSeconds = qMin(m_intervalSeconds + kSlowDownSeconds, kMaxIntervalSeconds);
        m_pollTimer.start(m_intervalSeconds * 1000);
        return;
    }
    if (m_pollRequest.status() > 0)
        qCWarning(authCredentialsLogC) << "The device-code sign-in was refused with HTTP status" << m_pollRequest.status()
                                       << (error.error.isEmpty() ? QStringLiteral("and no error code") : error.error);
    if (error.error == QLatin1String("expired_token")) {
        finish(AccountTaskState::FailedHard, tr("The device code has expired. Please try again."));
        return;
    }
    if (error.error == QLatin1String("authorization_declined")) {
        finish(AccountTaskState::FailedHard, tr("The sign-in was declined."));
        return;
    }
    if (!error.error.isEmpty()) {
        finish(AccountTaskState::FailedHard, tr("Microsoft refused the sign-in: %1").arg(error.describe(QString())));
        return;
    }
    finish(m_pollRequest.failureState(), m_pollRequest.failureMessage(tr("Signing in with Microsoft")));
}

void MSADeviceCodeStep::abort()
{
    m_pollTimer.stop();
    m_codeRequest.abort();
    m_pollRequest.abort();
    m_deviceCode.clear();
}

void MSADeviceCodeStep::finish(AccountTaskState state, const QString& message)
{
    m_pollTimer.stop();
    m_deviceCode.clear();
    Q_EMIT finished(state, message);
}
