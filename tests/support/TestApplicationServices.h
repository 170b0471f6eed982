#pragma once

#include <QNetworkAccessManager>
#include <QString>
#include <QVariant>
#include <memory>

#include "ApplicationServices.h"
#include "MemorySettingsObject.h"

// What the tests' own application services share: settings in memory with the download
// settings every network request reads, a real network access manager, the test user agent, and
// no HTTP cache, metadata index, CurseForge key or capabilities. Each test kind adds what it needs
// and calls install() once it is complete; the destructor uninstalls it when still installed, but
// a kind whose members use the services while they go calls uninstall() first.
class TestApplicationServices : public Tarvel::ApplicationServices {
public:
    ~TestApplicationServices() override { uninstall(); }

    std::shared_ptr<SettingsObject> settings() const override { return m_settings; }
    QNetworkAccessManager* network() override { return &m_network; }
    std::shared_ptr<HttpMetaCache> metacache() override { return {}; }
    QString getUserAgent() const override { return QStringLiteral("TarvelTest/1.0"); }
    QString getFlameAPIKey() const override { return QString(); }
    int capabilities() const override { return 0; }
    Meta::Index* metadataIndex() override { return nullptr; }

    void set(const QString& key, const QVariant& value) { m_settings->set(key, value); }

protected:
    TestApplicationServices() : m_settings(std::make_shared<MemorySettingsObject>())
    {
        m_settings->registerSetting(QStringLiteral("NumberOfConcurrentDownloads"), 6);
        m_settings->registerSetting(QStringLiteral("RequestTimeout"), 60);
    }

    void install() { Tarvel::setServices(this); }
    void uninstall()
    {
        if (Tarvel::services() == this)
            Tarvel::setServices(nullptr);
    }

    std::shared_ptr<MemorySettingsObject> m_settings;

private:
    QNetworkAccessManager m_network;
};
