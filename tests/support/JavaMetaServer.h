/*
 * Collects versions in memory and turns them into a tree of JSON files on a test HTTP server.
 * Nothing is served until publish(), which works from the leaves up: version files first, then the
 * list holding their hashes, then the index holding the hashes of the lists. Each file is
 * serialized once, and the same bytes are both routed and hashed.
 */
#pragma once

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>

#include "TestHttpServer.h"

// Publishes the Java runtime metadata below "/v1/": the index, one version list per package
// ("net.minecraft.java" unless a test names another vendor's uid) and one version file per Java
// major, each parent naming the SHA-256 of its children. Versions are added with their runtime
// entries, then publish() serves them all.
class JavaMetaServer {
public:
    static constexpr const char* kGameJavaUid = "net.minecraft.java";

    // Only a reference is kept, so the server must outlive this object.
    explicit JavaMetaServer(TestHttpServer& server) : m_server(server) {}

    void addVersion(int major, const QJsonArray& runtimes, const QString& uid = QString::fromLatin1(kGameJavaUid))
    {
        // The operator creates the package on first use. Adding the same major again under the
        // same uid replaces its runtimes instead of joining them.
        m_packages[uid].insert(QStringLiteral("java%1").arg(major), runtimes);
    }
    // A version the list names but the server does not have.
    void addMissingVersion(int major) { m_missing.insert(QStringLiteral("java%1").arg(major)); }

    void publish()
    {
        // The game's Java list is always there, empty or not.
        if (!m_packages.contains(QString::fromLatin1(kGameJavaUid)))
            m_packages.insert(QString::fromLatin1(kGameJavaUid), {});
        // Both containers are left as they are, so a later call builds the whole tree again, with
        // whatever was added in between.
        QJsonArray packages;
        for (auto package = m_packages.cbegin(); package != m_packages.cend(); ++package) {
            const QString& uid = package.key();
            QJsonArray listed;
            for (auto it = package.value().cbegin(); it != package.value().cend(); ++it) {
                // The hash below is taken from this array. Serializing a second time with other
                // content or formatting would break the link between list and file.
                const QByteArray file = QJsonDocument(QJsonObject{
                                                          {"formatVersion", 1},
                                                          {"uid", uid},
                                                          {"version", it.key()},
                                                          {"name", "Java Runtime"},
                                                          {"releaseTime", "2024-01-01T00:00:00+00:00"},
                                                          {"type", "release"},
                                                          {"runtimes", it.value()},
                                                      })
                                            .toJson();
                // Major 21 of the game's package, for example, lands at
                // /v1/net.minecraft.java/java21.json.
                m_server.route(QStringLiteral("/v1/%1/%2.json").arg(uid, it.key()), TestHttpServer::Response::ok(file, "application/json"));
                listed.append(QJsonObject{
                    {"version", it.key()}, {"releaseTime", "2024-01-01T00:00:00+00:00"}, {"type", "release"}, {"sha256", sha256(file)}});
            }
            // These entries get no route of their own, so the list promises a file that this class
            // never serves. The hash of "x" merely fills the field with a well-formed SHA-256.
            if (uid == QLatin1String(kGameJavaUid))
                for (const QString& id : std::as_const(m_missing))
                    listed.append(QJsonObject{
                        {"version", id}, {"releaseTime", "2024-01-01T00:00:00+00:00"}, {"type", "release"}, {"sha256", sha256("x")}});
            // Made after the loops, since its hash goes into the index and must cover every listed
            // version.
            const QByteArray list =
                QJsonDocument(QJsonObject{{"formatVersion", 1}, {"uid", uid}, {"name", "Java Runtime"}, {"versions", listed}}).toJson();
            m_server.route(QStringLiteral("/v1/%1/index.json").arg(uid), TestHttpServer::Response::ok(list, "application/json"));
            packages.append(QJsonObject{{"uid", uid}, {"name", "Java Runtime"}, {"sha256", sha256(list)}});
        }
        // Comes last because it needs the hash of every list. The index itself is named by no
        // parent, so its own hash is not recorded.
        const QByteArray index = QJsonDocument(QJsonObject{{"formatVersion", 1}, {"packages", packages}}).toJson();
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
        // Vendor and package type are the same for every entry; the rest comes from the caller.
        // The checksum is passed through unchecked, which lets a test announce one that does not
        // match the download.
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
    // Package uid, then version id, to runtimes. The ids sort as text, not as numbers, so "java17"
    // is listed before "java8".
    QMap<QString, QMap<QString, QJsonArray>> m_packages;
    // A set, so naming a version twice lists it once; the order of its entries is not defined.
    QSet<QString> m_missing;
};
