#include "GlobalSettingsPages.h"

#include <QCoreApplication>

#include "pages/global/AccountListPage.h"
#include "pages/global/AppearancePage.h"
#include "pages/global/JavaPage.h"
#include "pages/global/LanguagePage.h"
#include "pages/global/LauncherPage.h"
#include "pages/global/MinecraftPage.h"

std::shared_ptr<GenericPageProvider> GlobalSettingsPages::create()
{
    auto provider = std::make_shared<GenericPageProvider>(QCoreApplication::translate("Application", "Settings"));
    provider->addPage<LauncherPage>();
    provider->addPage<LanguagePage>();
    provider->addPage<AppearancePage>();
    provider->addPage<MinecraftPage>();
    provider->addPage<JavaPage>();
    provider->addPage<AccountListPage>();
    return provider;
}
