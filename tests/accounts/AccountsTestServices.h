#pragma once

#include "AuthEndpoints.h"
#include "FakeIdentityServer.h"
#include "TestApplicationServices.h"

// The application services as the accounts tests need them: a real network access manager, and
// settings that point every sign-in service at a FakeIdentityServer. Installed while it exists.
class AccountsTestServices : public TestApplicationServices {
public:
    AccountsTestServices()
    {
        AuthEndpoints::registerSettings(*m_settings);
        install();
    }

    void pointAt(const FakeIdentityServer& server)
    {
        m_settings->set(QString::fromLatin1(AuthEndpoints::kMsaAuthorityOverride), server.msaBase());
        m_settings->set(QString::fromLatin1(AuthEndpoints::kXboxUserAuthOverride), server.xboxUserBase());
        m_settings->set(QString::fromLatin1(AuthEndpoints::kXstsAuthOverride), server.xstsBase());
        m_settings->set(QString::fromLatin1(AuthEndpoints::kMinecraftServicesOverride), server.servicesBase());
        m_settings->set(QString::fromLatin1(AuthEndpoints::kSessionServerOverride), server.sessionBase());
        clientId = server.clientId;
    }

    int capabilities() const override { return SupportsMSA; }
    QString getMSAClientID() const override { return clientId; }

    QString clientId;
};
