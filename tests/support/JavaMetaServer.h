#pragma once

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>

#include "TestHttpServer.h"

// Publishes the Java runtime metadata ("net.minecraft.java") on a test server below "/v1/": the
// index, the version list and one version file per Java major, each parent naming the SHA-256 of
// its children. Versions are added with their runtime entries, then publish() serves them all.
class JavaMetaServer {
public:
    explicit JavaMetaServer(TestHttpServer& server) : m_server(server) {}

    void addVersion(int major, const QJsonArray& runtimes) { m_versions.insert(QStringLiteral("java%1").arg(major), runtimes); }
    // A version the list names but the server does not have.
    void addMissingVersion(int major) { m_missing.insert(QStringLiteral("java%1").arg(major)); }

    void publish()
    {
        QJsonArray listed;
        for (auto it = m_versions.cbegin(); it != m_versions.cend(); ++it) {
            const QByteArray file = QJsonDocument(QJsonObject{
                                                      {"formatVersion", 1},
                                                      {"uid", "net.minecraft.java"},
                                                      {"version", it.key()},
                                                      {"name", "Java Runtime"},
                                                      {"releaseTime", "2024-01-01T00:00:00+00:00"},
                                                      {"type", "release"},
                                                      {"runtimes", it.value()},
                                                  })
                                        .toJson();
            m_server.route(QStringLiteral("/v1/net.minecraft.java/%1.json").arg(it.key()),
                           TestHttpServer::Response::ok(file, "application/json"));
            listed.append(QJsonObject{
                {"version", it.key()}, {"releaseTime", "2024-01-01T00:00:00+00:00"}, {"type", "release"}, {"sha256", sha256(file)}});
        }
        for (const QString& id : std::as_const(m_missing))
            listed.append(
                QJsonObject{{"version", id}, {"releaseTime", "2024-01-01T00:00:00+00:00"}, {"type", "release"}, {"sha256", sha256("x")}});
        const QByteArray list =
            QJsonDocument(QJsonObject{{"formatVersion", 1}, {"uid", "net.minecraft.java"}, {"name", "Java Runtime"}, {"versions", listed}})
                .toJson();
        m_server.route(QStringLiteral("/v1/net.minecraft.java/index.json"), TestHttpServer::Response::ok(list, "application/json"));
        const QByteArray index =
            QJsonDocument(
                QJsonObject{{"formatVersion", 1},
                            {"packages",
                             QJsonArray{QJsonObject{{"uid", "net.minecraft.java"}, {"name", "Java Runtime"}, {"sha256", sha256(list)}}}}})
                .toJson();
        m_server.route(QStringLiteral("/v1/index.json"), TestHttpServer::Response::ok(index, "application/json"));
    }

    // "MetaURLOverride" points here.
    QString baseUrl() const { return m_server.url(QStringLiteral("/v1/")).toString(); }

    static QString sha256(const QByteArray& data)
    {
        return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    }

    // One runtime entry as the metadata lists it.
    static QJsonObject runtime(const QString& name,
                               const QString& os,
                               const QJsonObject& version,
                               const QString& downloadType,
                               const QString& url,
                               const QString& checksumType,
                               const QString& hash,
                               const QString& releaseTime = QStringLiteral("2024-04-16T00:00:00Z"))
    {
        return QJsonObject{{"name", name},
                           {"vendor", "Test"},
                           {"url", url},
                           {"releaseTime", releaseTime},
                           {"downloadType", downloadType},
                           {"packageType", "jre"},
                           {"runtimeOS", os},
                           {"checksum", QJsonObject{{"type", checksumType}, {"hash", hash}}},
                           {"version", version}};
    }

private:
    TestHttpServer& m_server;
    QMap<QString, QJsonArray> m_versions;
    QSet<QString> m_missing;
};
