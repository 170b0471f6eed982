#pragma once

#include <QDir>
#include <QNetworkAccessManager>
#include <QString>
#include <memory>

#include "ApplicationServices.h"
#include "HttpMetaCache.h"
#include "Index.h"
#include "MemorySettingsObject.h"

// The application services as the component profile and game-file tests need them: settings in
// memory with the network, metadata and download-location defaults, a real network access manager,
// an HTTP cache whose bases ("meta", "libraries", "asset_indexes", "fmllibs") lie below a data
// folder laid out as the program's, and the one metadata index. Installed while it exists.
class ProfileTestServices : public Tarvel::ApplicationServices {
public:
    explicit ProfileTestServices(const QString& dataFolder) : m_dataFolder(dataFolder), m_settings(std::make_shared<MemorySettingsObject>())
    {
        m_settings->registerSetting(QStringLiteral("NumberOfConcurrentDownloads"), 6);
        m_settings->registerSetting(QStringLiteral("NumberOfManualRetries"), 1);
        m_settings->registerSetting(QStringLiteral("RequestTimeout"), 60);
        m_settings->registerSetting(QStringLiteral("ModrinthToken"), QString());
        m_settings->registerSetting(QStringLiteral("MetaURLOverride"), QString());
        m_settings->registerSetting(QStringLiteral("MetaRefreshOnLaunch"), true);
        m_settings->registerSetting(QStringLiteral("ResourceURLOverride"), QString());
        m_settings->registerSetting(QStringLiteral("LegacyFMLLibsURLOverride"), QString());
        makeCache();
        Tarvel::setServices(this);
    }
    ~ProfileTestServices() override
    {
        Tarvel::setServices(nullptr);
        m_index.reset();
        m_cache.reset();
    }

    std::shared_ptr<SettingsObject> settings() const override { return m_settings; }
    QNetworkAccessManager* network() override { return &m_network; }
    std::shared_ptr<HttpMetaCache> metacache() override { return m_cache; }
    QString getUserAgent() const override { return QStringLiteral("TarvelTest/1.0"); }
    QString getFlameAPIKey() const override { return QString(); }
    int capabilities() const override { return 0; }
    Meta::Index* metadataIndex() override
    {
        if (!m_index)
            m_index = std::make_unique<Meta::Index>();
        return m_index.get();
    }

    void set(const QString& key, const QVariant& value) { m_settings->set(key, value); }
    QString path(const QString& relative) const { return QDir(m_dataFolder).filePath(relative); }

    // A new run of the program: the cache index is written and read again, the metadata index is empty.
    void restart()
    {
        m_index.reset();
        m_cache.reset();
        makeCache();
    }

private:
    void makeCache()
    {
        m_cache = std::make_shared<HttpMetaCache>(path(QStringLiteral("metacache")));
        m_cache->addBase(QStringLiteral("meta"), path(QStringLiteral("meta")));
        m_cache->addBase(QStringLiteral("libraries"), path(QStringLiteral("libraries")));
        m_cache->addBase(QStringLiteral("asset_indexes"), path(QStringLiteral("assets/indexes")));
        m_cache->addBase(QStringLiteral("fmllibs"), path(QStringLiteral("mods/minecraftforge/libs")));
        m_cache->Load();
    }

    QString m_dataFolder;
    std::shared_ptr<MemorySettingsObject> m_settings;
    QNetworkAccessManager m_network;
    std::shared_ptr<HttpMetaCache> m_cache;
    std::unique_ptr<Meta::Index> m_index;
};
