#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "Task.h"
#include "Version.h"
#include "modplatform/ModIndex.h"

class NetJob;
class QNetworkAccessManager;

// The one interface through which the program talks to a mod platform's web API, and the request
// flow shared by the platforms: one job per request, the platform's answer read into the shared
// records, results reported through a Callback. Every operation returns its job unstarted; the
// caller starts it (or queues it) and keeps it alive. Platform objects hold no state, but must
// outlive the jobs they made. Everything runs on the thread that runs the jobs.
class ResourceAPI {
public:
    // Exactly one of the three is called per job that was started, except that an empty on_abort
    // is skipped.
    template <typename T>
    struct Callback {
        std::function<void(T&)> on_succeed;
        // A reason and the HTTP status of the first failed request, or -1 when there is none.
        std::function<void(const QString& reason, int code)> on_fail;
        std::function<void()> on_abort;
    };

    struct SortingMethod {
        int index = 0;  // the platform's numeric sort id
        QString name;   // the platform's sort key word
        QString displayName;
    };

    struct SearchArgs {
        ModPlatform::ResourceType type = ModPlatform::ResourceType::Mod;
        int offset = 0;
        std::optional<QString> search;
        std::optional<SortingMethod> sorting;
        std::optional<ModPlatform::ModLoaderTypes> loaders;
        std::optional<QList<Version>> versions;
        std::optional<ModPlatform::Side> side;
        std::optional<QStringList> categoryIds;
        bool openSource = false;
    };

    struct VersionSearchArgs {
        ModPlatform::IndexedPack::Ptr pack;
        std::optional<QList<Version>> gameVersions;
        std::optional<ModPlatform::ModLoaderTypes> loaders;
        ModPlatform::ResourceType resourceType = ModPlatform::ResourceType::Mod;
        bool includeChangelog = false;
    };

    struct ProjectInfoArgs {
        ModPlatform::IndexedPack::Ptr pack;
    };

    struct DependencySearchArgs {
        ModPlatform::Dependency dependency;
        Version gameVersion;
        ModPlatform::ModLoaderTypes loader;
        bool includeChangelog = false;
    };

    // A job and the buffer that receives its answer; the buffer holds the whole body once the job
    // succeeded. Both empty when no request could be made.
    using JobAndBuffer = std::pair<Task::Ptr, std::shared_ptr<QByteArray>>;

    virtual ~ResourceAPI() = default;

    virtual QList<SortingMethod> getSortingMethods() const = 0;

    virtual Task::Ptr searchProjects(SearchArgs&& args, Callback<QList<ModPlatform::IndexedPack::Ptr>>&& callbacks) const;
    virtual JobAndBuffer getProject(const QString& addonId, bool doRetries = true) const;
    virtual JobAndBuffer getProjects(const QStringList& addonIds) const = 0;
    virtual Task::Ptr getProjectInfo(ProjectInfoArgs&& args,
                                     Callback<ModPlatform::IndexedPack::Ptr>&& callbacks,
                                     bool doRetries = true) const;
    // Succeeds with a record whose fileId is null when no version fits.
    virtual Task::Ptr getDependencyVersion(DependencySearchArgs&& args, Callback<ModPlatform::IndexedVersion>&& callbacks) const;

    // Newest first; only versions with a file id and a download address.
    Task::Ptr getProjectVersions(VersionSearchArgs&& args, Callback<QList<ModPlatform::IndexedVersion>>&& callbacks) const;

    // A game version as Modrinth names it ("1.20 Pre-Release 1" is "1.20-pre1").
    QString mapMCVersionToModrinth(const Version& version) const;

    // What each platform supplies to the flows above.
    virtual std::optional<QString> getSearchURL(const SearchArgs& args) const = 0;
    virtual std::optional<QString> getInfoURL(const QString& addonId) const = 0;
    virtual std::optional<QString> getVersionsURL(const VersionSearchArgs& args) const = 0;
    virtual std::optional<QString> getDependencyURL(const DependencySearchArgs& args) const = 0;
    // These throw Json::JsonException on malformed input.
    virtual void loadIndexedPack(ModPlatform::IndexedPack& pack, const QJsonObject& object) const = 0;
    // A record the platform's reader rejects has a null fileId.
    virtual ModPlatform::IndexedVersion loadIndexedPackVersion(const QJsonObject& object, ModPlatform::ResourceType type) const = 0;
    virtual QJsonArray documentToArray(const QJsonDocument& document) const = 0;
    virtual void loadExtraPackInfo(ModPlatform::IndexedPack& pack, const QJsonObject& object) const = 0;

    // The addresses of the remaining pages of a list whose first page was cut to a page size smaller
    // than the one asked for; empty when the first page held everything. Never throws.
    virtual QStringList remainingPageURLs(const QString& firstPageUrl, const QByteArray& firstPage) const;
    // Requests a project's information needs beside the project's own answer, added to the same job.
    // The returned step completes the pack from their answers once the job succeeded; empty when
    // the project's answer is enough.
    virtual std::function<void(ModPlatform::IndexedPack&)> addExtraInfoRequests(NetJob& job, const QString& addonId) const;

    // A platform's answer parsed, or nothing after logging "<context> at <offset> reason: <why>"
    // and the answer itself; the reason also goes to *error when asked for.
    static std::optional<QJsonDocument> parseAnswer(const QByteArray& data, const QString& context, QString* error = nullptr);

protected:
    static QNetworkAccessManager* network();
    // A path segment made of an id from outside, percent-encoded so that it stays one segment.
    static QString pathSegment(const QString& id);
    // The address with the query items appended in order, every value percent-encoded, so that no
    // value (a search for "a&b" or "C#") can add items or end the query.
    static QString addressWithQuery(const QString& address, const QList<std::pair<QString, QString>>& items);

private:
    using Buffers = std::shared_ptr<QList<std::shared_ptr<QByteArray>>>;
    // Adds the GET of a list to the job, followed by its remaining pages once the first has come.
    Buffers addPagedDownload(NetJob& job, const QString& url) const;
    // The version objects of every page, in page order; throws Json::JsonException.
    static QList<QJsonObject> versionObjects(const QJsonDocument& page);
};
