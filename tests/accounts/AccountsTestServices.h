#pragma once

#include "AuthEndpoints.h"
#include "FakeIdentityServer.h"
#include "TestServices.h"

// The services of the accounts tests: a Microsoft client id, and settings that point every
// sign-in service at a FakeIdentityServer.
class AccountsTestServices : public TestServices {
public:
    AccountsTestServices() { capabilityBits = SupportsMSA; }

    void pointAt(const FakeIdentityServer& server)
    {
        set(QString::fromLatin1(AuthEndpoints::kMsaAuthorityOverride), server.msaBase());
        set(QString::fromLatin1(AuthEndpoints::kXboxUserAuthOverride), server.xboxUserBase());
        set(QString::fromLatin1(AuthEndpoints::kXstsAuthOverride), server.xstsBase());
        set(QString::fromLatin1(AuthEndpoints::kMinecraftServicesOverride), server.servicesBase());
        set(QString::fromLatin1(AuthEndpoints::kSessionServerOverride), server.sessionBase());
        msaClientId = server.clientId;
    }
};
