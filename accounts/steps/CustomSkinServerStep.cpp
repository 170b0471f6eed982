#include "CustomSkinServerStep.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "AccountsLogging.h"
#include "AuthEndpoints.h"

CustomSkinServerStep::CustomSkinServerStep(AccountData* data, bool force) : SingleRequestStep(data), m_force(force)
{
}

QString CustomSkinServerStep::describe() const
{
    return tr("Fetching the skin from the custom skin server.");
}

void CustomSkinServerStep::perform()
{
    m_replaced = false;
    m_fetchingTexture = false;
    const QString address = m_data->skinServerUrl.trimmed();
    const QString name = m_data->profile.name;
    if (address.isEmpty() || name.isEmpty() || (!m_force && !m_data->profile.skin.data.isEmpty())) {
        Q_EMIT finished(AccountTaskState::Succeeded, QString());
        return;
    }
    m_root = QUrl(address);
    if (!m_root.isValid() || m_root.host().isEmpty() ||
        (m_root.scheme() != QLatin1String("https") && m_root.scheme() != QLatin1String("http"))) {
        fail(tr("The skin server address is not valid."));
        return;
    }
    m_request.get(AuthEndpoints::join(m_root, AuthEndpoints::segment(name) + QStringLiteral(".json")));
}

void CustomSkinServerStep::onReply()
{
    if (!m_request.succeeded()) {
        fail(m_request.failureMessage(m_fetchingTexture ? tr("Fetching the skin") : tr("Asking the skin server")));
        return;
    }

    if (!m_fetchingTexture) {
        const QJsonObject answer = QJsonDocument::fromJson(m_request.body()).object();
        const QJsonObject skins = answer.value(QStringLiteral("skins")).toObject();
        QString hash = skins.value(QStringLiteral("slim")).toString();
        m_slim = !hash.isEmpty();
        if (hash.isEmpty())
            hash = skins.value(QStringLiteral("default")).toString();
        if (hash.isEmpty())
            hash = answer.value(QStringLiteral("skin")).toString();
        // The hash becomes part of a path: nothing but a plain name.
        static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_.-]+$"));
        if (hash.isEmpty() || !plainName.match(hash).hasMatch() || hash == QLatin1String(".") || hash == QLatin1String("..")) {
            fail(tr("The skin server has no skin for %1.").arg(m_data->profile.name));
            return;
        }
        m_fetchingTexture = true;
        m_textureUrl = AuthEndpoints::join(m_root, QStringLiteral("textures/") + hash);
        m_request.get(m_textureUrl);
        return;
    }

    const QByteArray data = m_request.body();
    if (QImage::fromData(data, "PNG").isNull()) {
        fail(tr("The skin server did not send a PNG picture."));
        return;
    }
    m_data->profile.skin.data = data;
    m_data->profile.skin.variant = m_slim ? QStringLiteral("SLIM") : QStringLiteral("CLASSIC");
    m_data->profile.skin.url = m_textureUrl.toString();
    m_replaced = true;
    Q_EMIT finished(AccountTaskState::Succeeded, QString());
}

void CustomSkinServerStep::fail(const QString& message)
{
    qCWarning(authCredentialsLogC) << "Custom skin server:" << message;
    Q_EMIT finished(AccountTaskState::FailedSoft, message);
}
