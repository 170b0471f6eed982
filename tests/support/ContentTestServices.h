#pragma once

#include <QString>
#include <memory>

#include "ApplicationServices.h"
#include "MemorySettingsObject.h"

// Header only. The application services as the local-content tests need them: global settings
// in memory with the keys the folder models read. Installed while it exists.
class ContentTestServices : public Tarvel::ApplicationServices {
public:
    ContentTestServices() : m_settings(std::make_shared<MemorySettingsObject>())
    {
        m_settings->registerSetting(QStringLiteral("NumberOfConcurrentTasks"), 10);
        m_settings->registerSetting(QStringLiteral("ShowModIncompat"), false);
        m_settings->registerSetting(QStringLiteral("ModMetadataDisabled"), false);
        Tarvel::setServices(this);
    }
    ~ContentTestServices() override { Tarvel::setServices(nullptr); }

    std::shared_ptr<SettingsObject> settings() const override { return m_settings; }
    QNetworkAccessManager* network() override { return nullptr; }
    std::shared_ptr<HttpMetaCache> metacache() override { return nullptr; }
    QString getUserAgent() const override { return QStringLiteral("TarvelTest/1.0"); }
    QString getFlameAPIKey() const override { return QString(); }
    int capabilities() const override { return 0; }
    Meta::Index* metadataIndex() override { return nullptr; }

    std::shared_ptr<MemorySettingsObject> memorySettings() const { return m_settings; }

private:
    std::shared_ptr<MemorySettingsObject> m_settings;
};
