#pragma once

#include <QDir>
#include <QString>
#include <memory>

#include "HttpMetaCache.h"
#include "Index.h"
#include "TestApplicationServices.h"

// The application services as the metadata tests need them: settings in memory with the metadata
// and network defaults, a real network access manager, an HTTP cache with the bases "meta" and
// "libraries" below a data folder, and the one metadata index. Installed while it exists.
// restart() drops the cache records in memory and the index, as a new run of the program would.
class MetaTestServices : public TestApplicationServices {
public:
    explicit MetaTestServices(const QString& dataFolder) : m_dataFolder(dataFolder)
    {
        m_settings->registerSetting(QStringLiteral("NumberOfManualRetries"), 1);
        m_settings->registerSetting(QStringLiteral("ModrinthToken"), QString());
        m_settings->registerSetting(QStringLiteral("MetaURLOverride"), QString());
        m_settings->registerSetting(QStringLiteral("MetaRefreshOnLaunch"), true);
        makeCache();
        install();
    }
    ~MetaTestServices() override
    {
        uninstall();
        m_index.reset();
        m_cache.reset();
    }

    std::shared_ptr<HttpMetaCache> metacache() override { return m_cache; }
    Meta::Index* metadataIndex() override
    {
        if (!m_index)
            m_index = std::make_unique<Meta::Index>();
        return m_index.get();
    }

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
    std::shared_ptr<HttpMetaCache> m_cache;
    std::unique_ptr<Meta::Index> m_index;
};
