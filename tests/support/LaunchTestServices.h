#pragma once

// Header only: usable by the tests that link the launch layer.

#include <QDir>
#include <QNetworkAccessManager>
#include <memory>

#include "AccountList.h"
#include "ApplicationServices.h"
#include "LaunchInteraction.h"
#include "MemorySettingsObject.h"
#include "TestInstanceKind.h"

// The application services as the launch tests need them: global settings in memory with the
// keys instances follow and those a launch reads, an account list without a file, an optional
// launch interaction, and the jars of this build. Installed while it exists.
class LaunchTestServices : public Tarvel::ApplicationServices {
public:
    LaunchTestServices() : m_settings(makeInstanceGlobalSettings()), m_accounts(std::make_unique<AccountList>(nullptr))
    {
        m_settings->registerSetting(QStringLiteral("AutoSelectAccount"), true);
        m_settings->registerSetting(QStringLiteral("LastOfflinePlayerName"), QString());
        m_settings->registerSetting(QStringLiteral("CrashAssistantEnabled"), true);
        m_settings->registerSetting(QStringLiteral("CloseAfterLaunch"), false);
        m_settings->registerSetting(QStringLiteral("QuitAfterGameStop"), false);
        m_settings->registerSetting(QStringLiteral("NumberOfConcurrentDownloads"), 6);
        m_settings->registerSetting(QStringLiteral("RequestTimeout"), 60);
        Tarvel::setServices(this);
    }
    ~LaunchTestServices() override { Tarvel::setServices(nullptr); }

    std::shared_ptr<SettingsObject> settings() const override { return m_settings; }
    QNetworkAccessManager* network() override { return &m_network; }
    std::shared_ptr<HttpMetaCache> metacache() override { return nullptr; }
    QString getUserAgent() const override { return QStringLiteral("TarvelTest/1.0"); }
    QString getFlameAPIKey() const override { return QString(); }
    int capabilities() const override { return 0; }
    Meta::Index* metadataIndex() override { return nullptr; }
    AccountList* accounts() const override { return m_accounts.get(); }
    QString getJarPath(const QString& jarFile) const override
    {
        const QString path = QDir(QStringLiteral(TARVEL_BINARY_DIR "/jars")).filePath(jarFile);
        return QFileInfo(path).isFile() ? path : QString();
    }
    LaunchInteraction* launchInteraction() override { return interaction; }
    QString getMSAClientID() const override { return msaClientId; }

    std::shared_ptr<MemorySettingsObject> globalSettings() const { return m_settings; }

    LaunchInteraction* interaction = nullptr;
    QString msaClientId;

private:
    std::shared_ptr<MemorySettingsObject> m_settings;
    std::unique_ptr<AccountList> m_accounts;
    QNetworkAccessManager m_network;
};
