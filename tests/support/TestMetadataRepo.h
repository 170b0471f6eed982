#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <array>
#include <initializer_list>

#include "TestHttpServer.h"

// A metadata tree served by a TestHttpServer below "/meta/": packages with their versions, each
// version a component file. Parents list the SHA-256 of their children as the real server does;
// publish() routes the whole tree again after changes.
class TestMetadataRepo {
public:
    struct Entry {
        QJsonObject file;  // the component file; "uid", "version" and "formatVersion" are filled in
        bool recommended = false;
    };

    explicit TestMetadataRepo(TestHttpServer& server) : m_server(server) {}

    // Adds or replaces a version; extra holds the rest of its component file ("requires", libraries...).
    void addVersion(const QString& uid,
                    const QString& version,
                    const QJsonObject& extra = {},
                    bool recommended = false,
                    const QString& releaseTime = QStringLiteral("2020-01-01T00:00:00+00:00"))
    {
        QJsonObject file = extra;
        file.insert(QStringLiteral("formatVersion"), 1);
        file.insert(QStringLiteral("uid"), uid);
        file.insert(QStringLiteral("version"), version);
        if (!file.contains(QStringLiteral("name")))
            file.insert(QStringLiteral("name"), uid);
        file.insert(QStringLiteral("releaseTime"), releaseTime);
        if (!file.contains(QStringLiteral("type")))
            file.insert(QStringLiteral("type"), QStringLiteral("release"));
        m_packages[uid][version] = Entry{file, recommended};
    }

    QString baseUrl() const { return m_server.url(QStringLiteral("/meta/")).toString(); }
    QString versionPath(const QString& uid, const QString& version) const { return QStringLiteral("/meta/%1/%2.json").arg(uid, version); }

    void publish()
    {
        QJsonArray packages;
        for (auto package = m_packages.cbegin(); package != m_packages.cend(); ++package) {
            QJsonArray versions;
            for (auto it = package->cbegin(); it != package->cend(); ++it) {
                const QByteArray body = QJsonDocument(it->file).toJson(QJsonDocument::Compact);
                TestHttpServer::Response versionResponse = TestHttpServer::Response::ok(body, "application/json");
                versionResponse.delayMs = versionDelayMs.value(versionPath(package.key(), it.key()));
                m_server.route(versionPath(package.key(), it.key()), versionResponse);
                QJsonObject summary;
                summary.insert(QStringLiteral("version"), it.key());
                summary.insert(QStringLiteral("releaseTime"), it->file.value(QStringLiteral("releaseTime")));
                summary.insert(QStringLiteral("type"), it->file.value(QStringLiteral("type")));
                if (it->recommended)
                    summary.insert(QStringLiteral("recommended"), true);
                if (it->file.contains(QStringLiteral("requires")))
                    summary.insert(QStringLiteral("requires"), it->file.value(QStringLiteral("requires")));
                if (it->file.contains(QStringLiteral("volatile")))
                    summary.insert(QStringLiteral("volatile"), it->file.value(QStringLiteral("volatile")));
                summary.insert(QStringLiteral("sha256"), sha256(body));
                versions.append(summary);
            }
            QJsonObject list;
            list.insert(QStringLiteral("formatVersion"), 1);
            list.insert(QStringLiteral("uid"), package.key());
            list.insert(QStringLiteral("name"), package.key());
            list.insert(QStringLiteral("versions"), versions);
            const QByteArray listBody = QJsonDocument(list).toJson(QJsonDocument::Compact);
            TestHttpServer::Response listResponse = TestHttpServer::Response::ok(listBody, "application/json");
            listResponse.delayMs = listDelayMs.value(package.key());
            m_server.route(QStringLiteral("/meta/%1/index.json").arg(package.key()), listResponse);
            QJsonObject entry;
            entry.insert(QStringLiteral("uid"), package.key());
            entry.insert(QStringLiteral("name"), package.key());
            entry.insert(QStringLiteral("sha256"), sha256(listBody));
            packages.append(entry);
        }
        QJsonObject index;
        index.insert(QStringLiteral("formatVersion"), 1);
        index.insert(QStringLiteral("packages"), packages);
        m_server.route(QStringLiteral("/meta/index.json"),
                       TestHttpServer::Response::ok(QJsonDocument(index).toJson(QJsonDocument::Compact), "application/json"));
    }

    static QString sha256(const QByteArray& data)
    {
        return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    }

    // A requirement array: {{"uid", "equals", "suggests"}, ...}; empty fields are left out.
    static QJsonArray requirements(std::initializer_list<std::array<const char*, 3>> entries)
    {
        QJsonArray array;
        for (const auto& entry : entries) {
            QJsonObject obj;
            obj.insert(QStringLiteral("uid"), QString::fromUtf8(entry[0]));
            if (entry[1] && *entry[1])
                obj.insert(QStringLiteral("equals"), QString::fromUtf8(entry[1]));
            if (entry[2] && *entry[2])
                obj.insert(QStringLiteral("suggests"), QString::fromUtf8(entry[2]));
            array.append(obj);
        }
        return array;
    }

    // How long the version list of a package waits before it answers, by uid (none by default).
    QMap<QString, int> listDelayMs;
    // How long a version's file waits before it answers, by its path (none by default).
    QMap<QString, int> versionDelayMs;

private:
    TestHttpServer& m_server;
    QMap<QString, QMap<QString, Entry>> m_packages;
};
