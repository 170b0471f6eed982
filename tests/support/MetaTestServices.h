#pragma once

#include <QDir>
#include <QNetworkAccessManager>
#include <QString>
#include <memory>

#include "ApplicationServices.h"
#include "HttpMetaCache.h"
#include "Index.h"
#include "MemorySettingsObject.h"

// The application services as the metadata tests need them: settings in memory with the metadata
// and network defaults, a real network access manager, an HTTP cache with the bases "meta" and
// "libraries" below a data folder, and the one metadata index. Installed while it exists.
// restart() drops the cache records in memory and the index, as a new run of the program would.
class MetaTestServices : public Tarvel::ApplicationServices {
public:
    explicit MetaTestServices(const QString& dataFolder) : m_dataFolder(dataFolder), m_settings(std::make_shared<MemorySettingsObject>())
    {
        m_settings->registerSetting(QStringLiteral("NumberOfConcurrentDownloads"), 6);
        m_settings->registerSetting(QStringLiteral("NumberOfManualRetries"), 1);
        m_settings->registerSetting(QStringLiteral("RequestTimeout"), 60);
        m_settings->registerSetting(QStringLiteral("ModrinthToken"), QString());
        m_settings->registerSetting(QStringLiteral("MetaURLOverride"), QString());
        m_settings->registerSetting(QStringLiteral("MetaRefreshOnLaunch"), true);
        makeCache();
        Tarvel::setServices(this);
    }
    ~MetaTestServices() override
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
    QString metaFolder() const { return QDir(m_dataFolder).filePath(QStringLiteral("meta")); }

    // The cache index is written to disk and read again, and the metadata index starts empty.
    void restart()
    {
        m_index.reset();
        m_cache.reset();
        makeCache();
    }

private:
    void makeCache()
    {
        const QDir folder(m_dataFolder);
        m_cache = std::make_shared<HttpMetaCache>(folder.filePath(QStringLiteral("metacache")));
        m_cache->addBase(QStringLiteral("meta"), folder.filePath(QStringLiteral("meta")));
        m_cache->addBase(QStringLiteral("libraries"), folder.filePath(QStringLiteral("libraries")));
        m_cache->Load();
    }

    QString m_dataFolder;
    std::shared_ptr<MemorySettingsObject> m_settings;
    QNetworkAccessManager m_network;
    std::shared_ptr<HttpMetaCache> m_cache;
    std::unique_ptr<Meta::Index> m_index;
};
