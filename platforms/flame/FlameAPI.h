#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "modplatform/ResourceAPI.h"

// The CurseForge member of the platform API family: its addresses, sort orders and readers, and
// the CurseForge-only requests (batches by id, fingerprints, categories, description and changelog).
// Stateless; the API key is added by the network layer's header proxy, never here.
class FlameAPI : public ResourceAPI {
public:
    ~FlameAPI() override = default;

    QList<SortingMethod> getSortingMethods() const override;
    JobAndBuffer getProjects(const QStringList& addonIds) const override;

    JobAndBuffer getFiles(const QStringList& fileIds) const;
    JobAndBuffer getFile(const QString& addonId, const QString& fileId) const;
    JobAndBuffer matchFingerprints(const QList<uint>& fingerprints) const;
    static JobAndBuffer getCategories(ModPlatform::ResourceType type);
    // Never throws: an answer that is not JSON gives none, a malformed one the categories before the fault.
    static QList<ModPlatform::Category> loadModCategories(const QByteArray& response);

    // The project's description and a file's changelog (HTML). The job calls done once with the text
    // when it succeeds or fails (an empty text when there is none or the answer cannot be read);
    // an aborted job calls nothing.
    Task::Ptr getModDescription(int projectId, std::function<void(const QString&)> done) const;
    Task::Ptr getModFileChangelog(int projectId, int fileId, std::function<void(const QString&)> done) const;
    // The same as one request of a job that fetches many: done gets the text once it came, and what
    // the caller keeps of all of them stays under the job's one bound. Past it the rest are left out.
    void addModFileChangelog(NetJob& job, int projectId, int fileId, std::function<void(const QString&)> done) const;
    // The text under "data" of a description or changelog answer; empty when it cannot be read.
    static QString readTextAnswer(const QByteArray& response, const QString& requestName);

    std::optional<QString> getSearchURL(const SearchArgs& args) const override;
    std::optional<QString> getInfoURL(const QString& addonId) const override;
    std::optional<QString> getVersionsURL(const VersionSearchArgs& args) const override;
    std::optional<QString> getDependencyURL(const DependencySearchArgs& args) const override;

    void loadIndexedPack(ModPlatform::IndexedPack& pack, const QJsonObject& object) const override;
    ModPlatform::IndexedVersion loadIndexedPackVersion(const QJsonObject& object, ModPlatform::ResourceType type) const override;
    QJsonArray documentToArray(const QJsonDocument& document) const override;
    void loadExtraPackInfo(ModPlatform::IndexedPack& pack, const QJsonObject& object) const override;

    // CurseForge gives at most its own page size of files per request, whatever is asked for.
    QStringList remainingPageURLs(const QString& firstPageUrl, const QByteArray& firstPage) const override;
    // The description, fetched beside the project; a failed fetch leaves the body empty.
    std::function<void(ModPlatform::IndexedPack&)> addExtraInfoRequests(NetJob& job, const QString& addonId) const override;

    // The API base without a trailing "/".
    static QString baseUrl();
    static int getClassId(ModPlatform::ResourceType type);
    static int getMappedModLoader(ModPlatform::ModLoaderType loader);

    // Pages a list is fetched in at most; CurseForge lists no more than 10000 entries.
    static constexpr int kMaxPages = 200;
    static constexpr int kMaxListedEntries = 10000;

private:
    static JobAndBuffer postIds(const QString& jobName, const QString& path, const QString& member, const QStringList& ids);
    Task::Ptr getText(const QString& jobName, const QString& path, std::function<void(const QString&)> done) const;
};
