#include "ApiHeaderProxy.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "settings/SettingsObject.h"

namespace Net {

namespace {

// The host of a base address. Every request asks for the same few, so each is parsed once; the
// addresses can change with the settings, so the record is small and starts over when full.
QString hostOf(const QString& url)
{
    thread_local QHash<QString, QString> hosts;
    if (const auto found = hosts.constFind(url); found != hosts.cend())
        return *found;
    if (hosts.size() >= 16)
        hosts.clear();
    return *hosts.insert(url, QUrl(url).host());
}

}  // namespace

QList<HeaderPair> ApiHeaderProxy::headers(const QNetworkRequest& request) const
{
    QList<HeaderPair> result;
    const QString host = request.url().host();
    auto* services = Tarvel::services();

    const QString flameApi = services ? services->flameApiBaseUrl() : BuildConfig.flameApiBaseUrl;
    const QString modrinthApi = services ? services->modrinthApiBaseUrl() : BuildConfig.modrinthApiBaseUrl;

    // The key is for the API alone: the file host does not need it, and a key sent along with every
    // file download would reach whoever serves or caches those files.
    const bool flameHost = !host.isEmpty() && host == hostOf(flameApi);
    if (flameHost && services && (services->capabilities() & Tarvel::ApplicationServices::SupportsFlame)) {
        result.append({"x-api-key", services->getFlameAPIKey().toUtf8()});
    } else if (!host.isEmpty() && (host == hostOf(modrinthApi) || host == hostOf(BuildConfig.modrinthStagingApiBaseUrl))) {
        const auto settings = services ? services->settings() : nullptr;
        const QString token = settings ? settings->get(QStringLiteral("ModrinthToken")).toString() : QString();
        if (!token.isEmpty())
            result.append({"Authorization", token.toUtf8()});
    }

    if (host == BuildConfig.modrinthCdnHost && !m_meta.reason.isEmpty()) {
        QJsonObject meta;
        meta.insert(QStringLiteral("reason"), m_meta.reason);
        if (!m_meta.gameVersion.isEmpty())
            meta.insert(QStringLiteral("game_version"), m_meta.gameVersion);
        if (!m_meta.loader.isEmpty())
            meta.insert(QStringLiteral("loader"), m_meta.loader);
        result.append({"modrinth-download-meta", QJsonDocument(meta).toJson(QJsonDocument::Compact)});
    }
    return result;
}

}  // namespace Net
