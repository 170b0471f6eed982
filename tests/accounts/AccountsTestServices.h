#pragma once

#include <QNetworkAccessManager>
#include <memory>

#include "ApplicationServices.h"
#include "AuthEndpoints.h"
#include "FakeIdentityServer.h"
#include "MemorySettingsObject.h"

// The application services as the accounts tests need them: a real network access manager, and
// settings that point every sign-in service at a FakeIdentityServer. Installed while it exists.
class AccountsTestServices : public Tarvel::ApplicationServices {
public:
    AccountsTestServices() : m_settings(std::make_shared<MemorySettingsObject>())
    {
        m_settings->registerSetting(QStringLiteral("NumberOfConcurrentDownloads"), 6);
        m_settings->registerSetting(QStringLiteral("RequestTimeout"), 60);
        AuthEndpoints::registerSettings(*m_settings);
        Tarvel::setServices(this);
    }
    ~AccountsTestServices() override { Tarvel::setServices(nullptr); }

    void pointAt(const FakeIdentityServer& server)
    {
        m_settings->set(QString::fromLatin1(AuthEndpoints::kMsaAuthorityOverride), server.msaBase());
        m_settings->set(QString::fromLatin1(AuthEndpoints::kXboxUserAuthOverride), server.xboxUserBase());
        m_settings->set(QString::fromLatin1(AuthEndpoints::kXstsAuthOverride), server.xstsBase());
        m_settings->set(QString::fromLatin1(AuthEndpoints::kMinecraftServicesOverride), server.servicesBase());
        m_settings->set(QString::fromLatin1(AuthEndpoints::kSessionServerOverride), server.sessionBase());
        clientId = server.clientId;
    }

    std::shared_ptr<SettingsObject> settings() const override { return m_settings; }
    QNetworkAccessManager* network() override { return &m_network; }
    std::shared_ptr<HttpMetaCache> metacache() override { return nullptr; }
    QString getUserAgent() const override { return QStringLiteral("TarvelTest/1.0"); }
    QString getFlameAPIKey() const override { return QString(); }
    int capabilities() const override { return SupportsMSA; }
    Meta::Index* metadataIndex() override { return nullptr; }
    QString getMSAClientID() const override { return clientId; }

    void set(const QString& key, const QVariant& value) { m_settings->set(key, value); }

    QString clientId;

private:
    std::shared_ptr<MemorySettingsObject> m_settings;
    QNetworkAccessManager m_network;
};
