#include "AuthEndpoints.h"

#include "AccountData.h"
#include "AccountsLogging.h"
#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "settings/SettingsObject.h"

namespace AuthEndpoints {

namespace {

QUrl resolve(const char* overrideKey, const QString& buildDefault)
{
    if (auto* services = Tarvel::services()) {
        if (const auto settings = services->settings()) {
            const QString value = settings->get(QString::fromLatin1(overrideKey)).toString().trimmed();
            if (!value.isEmpty()) {
                const QUrl url(value);
                if (url.isValid() && !url.host().isEmpty() && AccountData::isSecureAuthServerUrl(url))
                    return url;
                qCWarning(authCredentialsLogC) << "Ignoring" << overrideKey << "- it must be an HTTPS address (or one on this machine)";
            }
        }
    }
    return QUrl(buildDefault);
}

}  // namespace

void registerSettings(SettingsObject& settings)
{
    for (const char* key :
         {kMsaAuthorityOverride, kXboxUserAuthOverride, kXstsAuthOverride, kMinecraftServicesOverride, kSessionServerOverride})
        settings.registerSetting(QString::fromLatin1(key), QString());
}

QUrl msaAuthority()
{
    return resolve(kMsaAuthorityOverride, BuildConfig.msaAuthorityUrl);
}

QUrl xboxUserAuth()
{
    return resolve(kXboxUserAuthOverride, BuildConfig.xboxUserAuthUrl);
}

QUrl xstsAuth()
{
    return resolve(kXstsAuthOverride, BuildConfig.xstsAuthUrl);
}

QUrl minecraftServices()
{
    return resolve(kMinecraftServicesOverride, BuildConfig.minecraftServicesUrl);
}

QUrl sessionServer()
{
    return resolve(kSessionServerOverride, BuildConfig.sessionServerUrl);
}

QString msaClientId()
{
    if (auto* services = Tarvel::services())
        return services->getMSAClientID();
    return BuildConfig.msaClientId;
}

QUrl join(const QUrl& base, const QString& path)
{
    QUrl url = base;
    QString basePath = url.path(QUrl::FullyEncoded);
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    QString tail = path;
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    url.setPath(basePath + QLatin1Char('/') + tail, QUrl::TolerantMode);
    return url;
}

QString segment(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

}  // namespace AuthEndpoints
