#include "ApiHeaderProxy.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "settings/SettingsObject.h"

namespace Net {

namespace {

// The host of a configured base URL. Asked for every request while the setting rarely changes, so the
// last answers are kept instead of parsing the URL each time.
QString hostOf(const QString& baseUrl)
{
    struct Known {
        QString url;
        QString host;
    };
    thread_local Known known[4];
    thread_local int next = 0;
    for (const Known& entry : known) {
        if (entry.url == baseUrl)  // an unused entry answers the empty URL, rightly with no host
            return entry.host;
    }
    Known& entry = known[next];
    next = (next + 1) % 4;
    entry.url = baseUrl;
    entry.host = QUrl(baseUrl).host();
    return entry.host;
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
