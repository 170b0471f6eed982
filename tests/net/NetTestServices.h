#pragma once

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <memory>

#include "ApplicationServices.h"
#include "HttpMetaCache.h"
#include "MemorySettingsObject.h"
#include "Task.h"
#include "TestHttpServer.h"

// The application services as the network tests need them: a real network access manager, settings in
// memory with the network defaults, and an optional HTTP cache. Installed while it exists.
class NetTestServices : public Tarvel::ApplicationServices {
public:
    NetTestServices() : m_settings(std::make_shared<MemorySettingsObject>())
    {
        m_settings->registerSetting(QStringLiteral("NumberOfConcurrentDownloads"), 6);
        m_settings->registerSetting(QStringLiteral("NumberOfManualRetries"), 1);
        m_settings->registerSetting(QStringLiteral("RequestTimeout"), 60);
        m_settings->registerSetting(QStringLiteral("ModrinthToken"), QString());
        Tarvel::setServices(this);
    }
    ~NetTestServices() override { Tarvel::setServices(nullptr); }

    std::shared_ptr<SettingsObject> settings() const override { return m_settings; }
    QNetworkAccessManager* network() override { return &m_network; }
    std::shared_ptr<HttpMetaCache> metacache() override { return cache; }
    QString getUserAgent() const override { return userAgent; }
    QString getFlameAPIKey() const override { return flameKey; }
    int capabilities() const override { return capabilityBits; }
    Meta::Index* metadataIndex() override { return nullptr; }

    void set(const QString& key, const QVariant& value) { m_settings->set(key, value); }

    // Lets TLS requests to the test server succeed by trusting the test authority, as a system would
    // trust a real one. Nothing is ignored.
    static void trustTestAuthority()
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.addCaCertificate(TestHttpServer::testCertificateAuthority());
        QSslConfiguration::setDefaultConfiguration(config);
    }

    std::shared_ptr<HttpMetaCache> cache;
    QString userAgent = QStringLiteral("TarvelTest/1.0");
    QString flameKey;
    int capabilityBits = 0;

private:
    std::shared_ptr<MemorySettingsObject> m_settings;
    QNetworkAccessManager m_network;
};

// Counts how a task ended; a task must end exactly once.
struct TaskEnds {
    explicit TaskEnds(Task* task)
        : succeeded(task, &Task::succeeded), failed(task, &Task::failed), aborted(task, &Task::aborted), finished(task, &Task::finished)
    {
    }

    bool wait(int timeoutMs = 10000) { return finished.count() > 0 || finished.wait(timeoutMs); }
    int ends() const { return int(succeeded.count() + failed.count() + aborted.count()); }
    QString reason() const { return failed.isEmpty() ? QString() : failed.first().first().toString(); }

    QSignalSpy succeeded;
    QSignalSpy failed;
    QSignalSpy aborted;
    QSignalSpy finished;
};
