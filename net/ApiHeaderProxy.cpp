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

struct Origin {
    QString scheme;
    QString host;
};

// The scheme and host of a base address. Every request asks for the same few, so each is parsed
// once; the addresses can change with the settings, so the record is small and starts over when full.
Origin originOf(const QString& url)
{
    thread_local QHash<QString, Origin> origins;
    if (const auto found = origins.constFind(url); found != origins.cend())
        return *found;
    if (origins.size() >= 16)
        origins.clear();
    const QUrl parsed(url);
    return *origins.insert(url, Origin{parsed.scheme(), parsed.host()});
}

// A key or token goes to its API's host only as the API is addressed: an "http" link to the host
// of an "https" API (a handed-over address, a pack's file list) would carry it in the clear.
bool isApi(const QUrl& url, const QString& base)
{
    const Origin origin = originOf(base);
    return !url.host().isEmpty() && url.host() == origin.host && url.scheme() == origin.scheme;
}

}  // namespace

QList<HeaderPair> ApiHeaderProxy::headers(const QNetworkRequest& request) const
{
    QList<HeaderPair> result;
    const QUrl url = request.url();
    const QString host = url.host();
    auto* services = Tarvel::services();

    const QString flameApi = services ? services->flameApiBaseUrl() : BuildConfig.flameApiBaseUrl;
    const QString modrinthApi = services ? services->modrinthApiBaseUrl() : BuildConfig.modrinthApiBaseUrl;

    // The key is for the API alone: the file host does not need it, and a key sent along with every
    // file download would reach whoever serves or caches those files.
    const bool flameHost = isApi(url, flameApi);
    if (flameHost && services && (services->capabilities() & Tarvel::ApplicationServices::SupportsFlame)) {
        result.append({"x-api-key", services->getFlameAPIKey().toUtf8()});
    } else if (isApi(url, modrinthApi) || isApi(url, BuildConfig.modrinthStagingApiBaseUrl)) {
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
