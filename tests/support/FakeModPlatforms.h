#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "TestHttpServer.h"

// The Modrinth and CurseForge APIs as far as the update, metadata and dependency tasks use them,
// served by a test server from recorded project and version objects. Each version's file is
// replaced by bytes the test chooses: they are served under "/files/<version id>/<name>" and the version's
// digests (SHA-1, SHA-512, MD5, the Murmur2 fingerprint) and size are set to those of the bytes, so
// that real files on disk can be found by their digests. Answers are computed from what was added,
// the way the platforms filter by loader and game version.
class FakeModPlatforms {
public:
    // Installs its routes under "/v2" (Modrinth), "/v1" (CurseForge) and "/files".
    explicit FakeModPlatforms(TestHttpServer& server);

    void addModrinthProject(const QJsonObject& project);
    // The file named by its "filename" (the first one when empty) gets the bytes; returns the version as served.
    QJsonObject addModrinthVersion(QJsonObject version, const QByteArray& bytes, const QString& fileName = {});

    void addFlameProject(const QJsonObject& mod);
    // A file not downloadable through the API gets a null "downloadUrl".
    QJsonObject addFlameFile(QJsonObject file, const QByteArray& bytes, bool downloadable = true);
    // Files per page of a CurseForge file list, whatever is asked for; 0 for all at once.
    int flamePageSize = 0;

    // The category lists ("/v2/tag/category" and the "data" of "/v1/categories").
    QJsonArray modrinthCategories;
    QJsonArray flameCategories;
    // While set, every search request stays unanswered (the connection is kept open), so that a
    // test can change its search while one runs.
    bool stallSearches = false;
    // A search (or a project lookup) answered with this status instead; 0 for a real answer.
    int searchStatus = 0;
    // The searches ("/v2/search", "/v1/mods/search") answer from the projects added, in the order
    // added: those of the asked type whose title, slug or summary holds the term (any case),
    // paged by the request, after this pause.
    int searchDelayMs = 0;

    static QString sha1(const QByteArray& bytes);
    static QString sha512(const QByteArray& bytes);
    static QString fingerprint(const QByteArray& bytes);

private:
    TestHttpServer::Response modrinth(const TestHttpServer::Request& request);
    TestHttpServer::Response flame(const TestHttpServer::Request& request);
    TestHttpServer::Response modrinthSearch(const TestHttpServer::Request& request) const;
    TestHttpServer::Response flameSearch(const TestHttpServer::Request& request) const;
    QJsonObject modrinthVersionWithFile(const QString& hash, const QString& algorithm) const;
    QList<QJsonObject> modrinthVersionsOf(const QString& projectId, const QJsonArray& loaders, const QJsonArray& gameVersions) const;

    TestHttpServer& m_server;
    QList<QJsonObject> m_modrinthProjects;
    QList<QJsonObject> m_modrinthVersions;
    QList<QJsonObject> m_flameProjects;
    QList<QJsonObject> m_flameFiles;
    QHash<QString, QByteArray> m_files;
};
