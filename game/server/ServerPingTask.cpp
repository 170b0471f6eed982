#include "server/ServerPingTask.h"

#include <QDebug>

#include "ApplicationServices.h"
#include "Json.h"
#include "server/McClient.h"
#include "server/McResolver.h"
#include "settings/SettingsObject.h"

namespace {

constexpr int defaultTimeoutSeconds = 60;

int requestTimeoutMs()
{
    int seconds = defaultTimeoutSeconds;
    if (Tarvel::services()) {
        if (const auto settings = Tarvel::services()->settings()) {
            bool ok = false;
            const int configured = settings->get(QStringLiteral("RequestTimeout")).toInt(&ok);
            if (ok && configured > 0)
                seconds = configured;
        }
    }
    return seconds * 1000;
}

}  // namespace

ServerPingTask::ServerPingTask(QString domain, int port) : m_domain(std::move(domain)), m_port(port)
{
}

void ServerPingTask::executeTask()
{
    qDebug().noquote() << "Querying status of" << QStringLiteral("%1:%2").arg(m_domain).arg(m_port);

    auto* resolver = new McResolver(nullptr, m_domain, m_port);
    resolver->setNameserver(m_nameserver);
    connect(resolver, &McResolver::succeeded, this, &ServerPingTask::queryStatus);
    connect(resolver, &McResolver::failed, this, [this](QString error) { emitFailed(error); });
    connect(resolver, &McResolver::finished, resolver, &QObject::deleteLater, Qt::DirectConnection);
    resolver->pingWithDomainSRV(m_domain, m_port);
}

void ServerPingTask::queryStatus(const QString& ip, int port)
{
    qDebug().noquote() << "Resolved address for " + m_domain + ": " + ip + ":" + QString::number(port);

    auto* client = new McClient(nullptr, m_domain, ip, static_cast<quint16>(port));
    client->setTimeout(requestTimeoutMs());
    connect(client, &McClient::succeeded, this, [this](QJsonObject data) {
        int online = 0;
        try {
            const QJsonObject players =
                Json::requireIsType<QJsonObject>(data, QStringLiteral("players"), QStringLiteral("__placeholder__"));
            online = Json::requireIsType<int>(players, QStringLiteral("online"), QStringLiteral("__placeholder__"));
        } catch (const Exception& e) {
            qWarning() << "server ping failed to parse response" << e.cause();
            online = 0;
        }
        m_onlinePlayers = online;
        qDebug() << "Online players:" << online;
        emitSucceeded();
    });
    connect(client, &McClient::failed, this, [this](QString error) { emitFailed(error); });
    connect(client, &McClient::finished, client, &QObject::deleteLater);
    qDebug() << "Connecting to socket..";
    client->getStatusData();
}
