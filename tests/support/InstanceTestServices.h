#pragma once

// Header only: usable by the tests that link the instance layer.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <memory>

#include "HttpMetaCache.h"
#include "InstanceIconStore.h"
#include "TestApplicationServices.h"

// An icon store over one folder of user icons, for the import of packs with icons.
class TestIconStore : public InstanceIconStore {
public:
    explicit TestIconStore(const QString& folder) : m_folder(folder) { QDir().mkpath(folder); }

    QString findBestIconIn(const QString& folder, const QString& name) const override
    {
        static const QStringList accepted{"png", "svg", "jpg", "jpeg", "gif", "ico"};
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
        for (const QFileInfo& file : files) {
            if ((file.completeBaseName() == name || file.fileName() == name) && accepted.contains(file.suffix().toLower()))
                return file.absoluteFilePath();
        }
        return QString();
    }
    int getIconIndex(const QString& key) const override { return iconFile(key).isEmpty() ? -1 : 0; }
    void deleteIcon(const QString& key) override
    {
        const QString file = iconFile(key);
        if (!file.isEmpty()) {
            QFile::remove(file);
            deleted.append(key);
        }
    }
    bool installIcon(const QString& file, const QString& name) override
    {
        installed.append(name);
        return QFile::copy(file, QDir(m_folder).filePath(name));
    }

    QString folder() const { return m_folder; }
    QStringList installed;
    QStringList deleted;

private:
    QString iconFile(const QString& key) const
    {
        const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files);
        for (const QFileInfo& file : files) {
            if (file.completeBaseName() == key)
                return file.absoluteFilePath();
        }
        return QString();
    }

    QString m_folder;
};

// The application services as the instance tasks need them: settings in memory, a real
// network access manager, an HTTP cache with the base "general" below a data folder, and an
// icon store. Installed while it exists.
class InstanceTestServices : public TestApplicationServices {
public:
    explicit InstanceTestServices(const QString& dataFolder) : m_icons(QDir(dataFolder).filePath(QStringLiteral("icons")))
    {
        m_settings->registerSetting(QStringLiteral("NumberOfManualRetries"), 0);
        m_settings->registerSetting(QStringLiteral("ModrinthToken"), QString());
        const QDir folder(dataFolder);
        m_cache = std::make_shared<HttpMetaCache>(folder.filePath(QStringLiteral("metacache")));
        m_cache->addBase(QStringLiteral("general"), folder.filePath(QStringLiteral("cache")));
        m_cache->Load();
        install();
    }
    ~InstanceTestServices() override
    {
        uninstall();
        m_cache.reset();
    }

    std::shared_ptr<HttpMetaCache> metacache() override { return m_cache; }
    InstanceIconStore* instanceIcons() override { return &m_icons; }

    TestIconStore& icons() { return m_icons; }
    QString cacheFolder() const { return m_cache->getBasePath(QStringLiteral("general")); }

private:
    std::shared_ptr<HttpMetaCache> m_cache;
    TestIconStore m_icons;
};
