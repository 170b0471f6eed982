/*
 * Moves resources through chained steps over one map, m_resources, from file digest to waiting
 * resource. executeTask settles those that need no lookup and asks for versions, projectStep asks
 * for the projects of the versions found, and endStep reports whoever is left. Versions wait in
 * m_temp_versions under the same digest, which is how a project found in the second step leads
 * back to its resource. Outcomes leave through emitReady and emitFail, which share one gate
 * against double reports. A failed request only records its reason, so the chain still runs to
 * endStep, which settles how the task ends.
 */
#include "modplatform/EnsureMetadataTask.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "ConcurrentTask.h"
#include "Exception.h"
#include "Json.h"
#include "content/LocalResourceUpdateTask.h"
#include "content/Resource.h"
#include "content/modplatform/Packwiz.h"
#include "flame/FlameAPI.h"
#include "flame/FlameModIndex.h"
#include "modplatform/PlatformServices.h"
#include "modrinth/ModrinthAPI.h"
#include "modrinth/ModrinthPackIndex.h"

using ModPlatform::ResourceProvider;

namespace {

// Stateless; shared by every task.
const ModrinthAPI modrinth_api;
const FlameAPI flame_api;

// The Modrinth algorithm a digest is of: SHA-1 digests have 40 hexadecimal digits.
QString modrinthAlgorithm(const QString& digest)
{
    // Text of any other length or alphabet counts as sha512, such as the 128 digits of a SHA-512
    // digest. The pattern is static, so it is built once and not for each key.
    static const QRegularExpression sha1(QStringLiteral("^[0-9a-fA-F]{40}$"));
    return sha1.match(digest).hasMatch() ? QStringLiteral("sha1") : QStringLiteral("sha512");
}

// The unsigned 32-bit fingerprint as decimal text; empty for anything else.
QString fingerprintText(const QJsonValue& value)
{
    if (!value.isDouble())
        return {};
    const double number = value.toDouble();
    // A double holds every 32-bit integer exactly, so nothing is lost here: 4294967295 passes,
    // while -1, 4294967296 and 1.5 give empty text. The tests must come before the cast below,
    // because converting an out-of-range double to an integer is undefined.
    if (number < 0 || number > double(std::numeric_limits<quint32>::max()) || std::floor(number) != number)
        return {};
    return QString::number(quint32(number));
}

// On failure `error` gets the parser's message, which readAnswer passes on as the reason of the
// failed lookup; `what` serves the log line alone.
bool parse(const QByteArray& response, const char* what, QJsonDocument& document, QString& error)
{
    QJsonParseError parseError;
    document = QJsonDocument::fromJson(response, &parseError);
    if (parseError.error == QJsonParseError::NoError)
        return true;
    qWarning().noquote() << what << parseError.offset << "reason:" << parseError.errorString();
    qWarning().noquote() << response;
    error = parseError.errorString();
    return false;
}

}  // namespace

// A resource that cannot be hashed is only noted here, since nobody can be connected to the
// signals of a task under construction; executeTask reports it. A null resource is dropped without
// a report. In both cases m_hashingTask stays null.
EnsureMetadataTask::EnsureMetadataTask(Resource* resource, QDir dir, ResourceProvider prov)
    : Task(true), m_index_dir(std::move(dir)), m_provider(prov)
{
    auto hasher = createNewHash(resource);
    if (!hasher) {
        if (resource)
            m_unhashable.append(resource);
        return;
    }
    connectHasher(hasher, resource);
    m_hashingTask = hasher;
}

// Puts one hasher per usable resource under a single task, so that the caller has one thing to
// run. Unlike in the constructor for one resource, that task exists even when no resource could be
// hashed.
EnsureMetadataTask::EnsureMetadataTask(QList<Resource*>& resources, QDir dir, ResourceProvider prov)
    : Task(true), m_index_dir(std::move(dir)), m_provider(prov)
{
    auto hashing = makeShared<ConcurrentTask>(QStringLiteral("MakeHashesTask"), PlatformServices::concurrentTasks());
    for (Resource* resource : resources) {
        auto hasher = createNewHash(resource);
        if (!hasher) {
            if (resource)
                m_unhashable.append(resource);
            continue;
        }
        connectHasher(hasher, resource);
        hashing->addTask(hasher);
    }
    m_hashingTask = hashing;
}

// Works on its own copy of the map, so entries removed during the run stay in the caller's. With
// the digests given, m_hashingTask stays null.
EnsureMetadataTask::EnsureMetadataTask(QHash<QString, Resource*>& resources, QDir dir, ResourceProvider prov)
    : Task(true), m_resources(resources), m_index_dir(std::move(dir)), m_provider(prov)
{
}

// Null means that the resource has no file to look up. The provider is handed on because the
// platforms find files by different digests.
Hashing::Hasher::Ptr EnsureMetadataTask::createNewHash(Resource* resource)
{
    if (!resource || !resource->valid() || resource->type() == ResourceType::FOLDER)
        return nullptr;
    return Hashing::createHasher(resource->fileinfo().absoluteFilePath(), m_provider);
}

// Both lambdas keep the bare resource pointer, so the resource has to outlive the hashing. A
// failed hasher is reported at once, before this task starts, so listeners must be connected
// before the hashing runs. RemoveFromList::No fits there, as no digest of that resource has
// entered m_resources.
void EnsureMetadataTask::connectHasher(const Hashing::Hasher::Ptr& hasher, Resource* resource)
{
    connect(hasher.get(), &Hashing::Hasher::resultsReady, this, [this, resource](const QString& hash) { addResource(hash, resource); });
    connect(hasher.get(), &Task::failed, this, [this, resource](const QString&) { emitFail(resource, {}, RemoveFromList::No); });
}

// The last resource to arrive with a digest keeps it. If a.jar and b.jar have equal content and
// are hashed in that order, a.jar is reported failed and b.jar is looked up.
void EnsureMetadataTask::addResource(const QString& hash, Resource* resource)
{
    Resource* displaced = m_resources.value(hash);
    if (displaced && displaced != resource) {
        // One entry per project and file: the file is looked up for the other one, this one is told.
        qDebug().noquote() << "Resource" << displaced->name() << "has the same file as" << resource->name();
        emitFail(displaced, {}, RemoveFromList::No);
    }
    m_resources.insert(hash, resource);
}

// Searches the map backwards, from resource to digest, by walking all entries until one fits; the
// result is empty when the resource is not waiting.
QString EnsureMetadataTask::getExistingHash(Resource* resource) const
{
    for (auto it = m_resources.cbegin(); it != m_resources.cend(); ++it) {
        if (it.value() == resource)
            return it.key();
    }
    return {};
}

// The gate of emitReady and emitFail. The entry is removed before the check for an earlier report,
// so even a resource already reported leaves the map. m_reported then lets the first outcome
// stand: a resource reported ready cannot be reported failed later.
bool EnsureMetadataTask::takeForReport(Resource* resource, QString key, RemoveFromList remove, const char* nullMessage)
{
    if (!resource) {
        qCritical() << nullMessage;
        // A null resource has nothing to report, but its entry must still go, or its digest would
        // be sent to the platform with the others.
        if (!key.isEmpty())
            m_resources.remove(key);
        return false;
    }
    if (remove == RemoveFromList::Yes) {
        // Callers that know only the resource, such as updateMetadataCallback, pass no key, so the
        // entry is searched for by pointer.
        if (key.isEmpty())
            key = getExistingHash(resource);
        m_resources.remove(key);
    }
    if (m_reported.contains(resource))
        return false;
    m_reported.insert(resource);
    return true;
}

void EnsureMetadataTask::emitReady(Resource* resource, QString key, RemoveFromList remove)
{
    if (!takeForReport(resource, std::move(key), remove, "Tried to mark a null resource as ready."))
        return;
    qDebug().noquote() << QStringLiteral("Generated metadata for %1").arg(resource->name());
    Q_EMIT metadataReady(resource);
}

void EnsureMetadataTask::emitFail(Resource* resource, QString key, RemoveFromList remove)
{
    if (!takeForReport(resource, std::move(key), remove, "Tried to mark a null resource as failed."))
        return;
    qDebug().noquote() << QStringLiteral("Failed to generate metadata for %1").arg(resource->name());
    Q_EMIT metadataFailed(resource);
}

void EnsureMetadataTask::lookupFailed(const QString& reason)
{
    // Several requests can fail in one run; the first reason is kept and becomes the text the task
    // fails with.
    if (m_failure.isEmpty())
        m_failure = reason;
}

bool EnsureMetadataTask::abort()
{
    if (!isRunning())
        return true;
    // A copy of the pointer keeps the request alive while the signals below run their slots,
    // whatever happens to m_current_task meanwhile.
    const Task::Ptr current = m_current_task;
    // Everything still waiting goes unfound; the task ends as aborted and hears no more answers.
    const auto waiting = m_resources;
    // The map is emptied first and the copy is walked, so a slot that reaches back into this task
    // cannot disturb the loop. That is also why emitFail is told to remove nothing.
    m_resources.clear();
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it)
        emitFail(it.value(), it.key(), RemoveFromList::No);
    // This has to come before the request is aborted: when the request then finishes, projectStep
    // and endStep find the task no longer running and return, so no new request starts and no
    // second end is signalled.
    emitAborted();
    if (current && current->isRunning())
        return current->abort();
    return true;
}

void EnsureMetadataTask::executeTask()
{
    setStatus(tr("Checking if resources have metadata..."));

    for (Resource* resource : std::as_const(m_unhashable)) {
        qDebug().noquote() << "Resource" << resource->name() << "cannot be looked up by its file";
        emitFail(resource, {}, RemoveFromList::No);
    }

    // emitReady and emitFail remove entries from m_resources, which would break an iterator over
    // it, so the loop walks a copy.
    const auto snapshot = m_resources;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        Resource* resource = it.value();
        if (!resource) {
            emitFail(resource, it.key());
            continue;
        }
        if (!resource->valid()) {
            qDebug().noquote() << "Resource" << resource->name() << "is invalid!";
            emitFail(resource, it.key());
        } else if (resource->status() != ResourceStatus::NO_METADATA && resource->metadata() &&
                   resource->metadata()->provider == m_provider) {
            // Metadata from another provider does not count: such a resource stays in the map and
            // is looked up on m_provider.
            qDebug().noquote() << "Resource" << resource->name() << "already has metadata!";
            emitReady(resource, it.key());
        } else if (resource->type() == ResourceType::FOLDER) {
            // A folder has no file to find on a platform, and gets no entry.
            emitFail(resource, it.key());
        }
    }

    // Null means that nothing is left to ask about. projectStep is then called directly, finds no
    // versions and goes on to endStep, so the task ends by the usual path.
    Task::Ptr versions = m_provider == ResourceProvider::Flame ? flameVersionsTask() : modrinthVersionsTask();
    if (!versions) {
        projectStep();
        return;
    }
    // Bound to `finished` and not to `succeeded`, because the chain must go on after a failed
    // request too; otherwise the waiting resources would go unreported and the task would not end.
    connect(versions.get(), &Task::finished, this, &EnsureMetadataTask::projectStep);

    const QString platform = ModPlatform::ProviderCapabilities::displayName(m_provider);
    if (m_resources.size() > 1)
        setStatus(tr("Requesting metadata information from %1...").arg(platform));
    else if (m_resources.size() == 1)
        setStatus(tr("Requesting metadata information from %1 for '%2'...").arg(platform, m_resources.begin().value()->name()));

    // Stored before start(), since projectStep replaces or resets m_current_task. If the request
    // finished inside start(), a later assignment would overwrite its successor, and abort() would
    // reach the wrong task.
    m_current_task = versions;
    versions->start();
}

Task::Ptr EnsureMetadataTask::lookupJob(const ResourceAPI::JobAndBuffer& request, std::function<void(const QByteArray&)> read)
{
    const Task::Ptr& job = request.first;
    // The lambda takes the buffer pointer and the reader along, as `request` need not exist any
    // more when the answer arrives. An answer that comes after abort() is dropped.
    connect(job.get(), &Task::succeeded, this, [this, response = request.second, read = std::move(read)] {
        if (isRunning())
            read(*response);
    });
    connect(job.get(), &Task::failed, this, [this](const QString& reason) { lookupFailed(reason); });
    return job;
}

std::optional<QJsonDocument> EnsureMetadataTask::readAnswer(const QByteArray& response,
                                                            const char* what,
                                                            const std::function<void(const QJsonDocument&)>& unwrap)
{
    QJsonDocument document;
    QString error;
    if (!parse(response, what, document, error)) {
        lookupFailed(error);
        return std::nullopt;
    }
    // Only a JsonException is turned into a failed lookup here. When a document is returned,
    // `unwrap` has run to its end, so the callers may use the variables it filled; they need the
    // document itself just for their logs.
    try {
        unwrap(document);
    } catch (const Json::JsonException& e) {
        qDebug().noquote() << e.cause();
        qDebug().noquote() << document.toJson();
        lookupFailed(e.cause());
        return std::nullopt;
    }
    return document;
}

void EnsureMetadataTask::setParsingStatus(const Resource* resource)
{
    if (m_provider == ResourceProvider::Flame)
        setStatus(tr("Parsing API response from CurseForge for '%1'...").arg(resource->name()));
    else
        setStatus(tr("Parsing API response from Modrinth for '%1'...").arg(resource->name()));
}

// One request carries digests of one algorithm, so the keys are split first: three SHA-512 digests
// and one SHA-1 digest make two jobs, with three keys and one. A single job is returned bare; two
// are wrapped with a limit of two, so that they can run side by side.
Task::Ptr EnsureMetadataTask::modrinthVersionsTask()
{
    QHash<QString, QStringList> byAlgorithm;
    for (auto it = m_resources.cbegin(); it != m_resources.cend(); ++it)
        byAlgorithm[modrinthAlgorithm(it.key())].append(it.key());
    if (byAlgorithm.isEmpty())
        return nullptr;

    QList<Task::Ptr> jobs;
    for (auto it = byAlgorithm.cbegin(); it != byAlgorithm.cend(); ++it) {
        const QStringList keys = it.value();
        jobs.append(lookupJob(modrinth_api.currentVersions(keys, it.key()),
                              [this, keys](const QByteArray& response) { readModrinthVersions(response, keys); }));
    }
    if (jobs.size() == 1)
        return jobs.first();
    auto both = makeShared<ConcurrentTask>(QStringLiteral("Modrinth::GetCurrentVersions"), int(jobs.size()));
    for (const auto& job : jobs)
        both->addTask(job);
    return both;
}

void EnsureMetadataTask::readModrinthVersions(const QByteArray& response, const QStringList& keys)
{
    QJsonObject answer;
    if (!readAnswer(response, "Error while parsing JSON response from Modrinth::CurrentVersions at",
                    [&answer](const QJsonDocument& document) { answer = Json::requireObject(document, QStringLiteral("Document")); }))
        return;

    // Walks the digests asked for and not the entries returned, so a digest without a usable entry
    // fails its own resource here. That is no failed lookup: m_failure stays as it is and the task
    // can still succeed.
    for (const QString& key : keys) {
        Resource* resource = m_resources.value(key);
        if (!resource)
            continue;
        try {
            const QJsonObject object = Json::requireIsType<QJsonObject>(answer, key);
            setParsingStatus(resource);
            qDebug().noquote() << "Getting version for" << resource->name() << "from Modrinth";
            // The file of the version that has this digest, not merely the version's first one.
            const auto version = Modrinth::loadIndexedPackVersion(object, QStringLiteral("sha512"), QString(), key);
            if (!version.fileId.isValid())
                throw Json::JsonException(QStringLiteral("Modrinth's version for %1 has no usable file").arg(key));
            // Kept under the digest, the same key as in m_resources; projectHashes joins the two
            // maps on it.
            m_temp_versions.insert(key, version);
        } catch (const Json::JsonException& e) {
            qDebug().noquote() << e.cause();
            qDebug().noquote() << QJsonDocument(answer).toJson();
            emitFail(resource, key);
        }
    }
}

// Keys must be plain decimal text, because answers are matched by text: a key "0123" would be
// asked for as 123 and come back as "123", which is not in the map.
Task::Ptr EnsureMetadataTask::flameVersionsTask()
{
    if (m_resources.isEmpty())
        return nullptr;
    QList<uint> fingerprints;
    for (auto it = m_resources.cbegin(); it != m_resources.cend(); ++it) {
        bool ok = false;
        const qulonglong number = it.key().toULongLong(&ok);
        // The range is checked before narrowing, so 4294967296 does not wrap round; it is sent as
        // 0, like text that is no number.
        fingerprints.append(ok && number <= std::numeric_limits<quint32>::max() ? uint(number) : 0u);
    }
    return lookupJob(flame_api.matchFingerprints(fingerprints), [this](const QByteArray& response) { readFlameVersions(response); });
}

void EnsureMetadataTask::readFlameVersions(const QByteArray& response)
{
    QJsonArray matches;
    if (!readAnswer(
            response, "Error while parsing JSON response from Flame::CurrentVersions at", [&matches](const QJsonDocument& document) {
                const QJsonObject data =
                    Json::requireIsType<QJsonObject>(Json::requireObject(document, QStringLiteral("Document")), QStringLiteral("data"));
                matches = Json::requireIsType<QJsonArray>(data, QStringLiteral("exactMatches"));
            }))
        return;
    // An empty list is a valid answer and no failed lookup. The resources stay in the map until
    // endStep reports them, and the task can still succeed.
    if (matches.isEmpty()) {
        qWarning() << "No matches found for fingerprint search!";
        return;
    }

    for (const QJsonValue& value : std::as_const(matches)) {
        const QJsonObject match = value.toObject();
        const QJsonObject file = match.value(QStringLiteral("file")).toObject();
        if (match.isEmpty() || file.isEmpty()) {
            qWarning() << "Fingerprint match is empty!";
            continue;
        }
        // CurseForge names the fingerprint on the file; a copy on the match itself is taken first.
        QString fingerprint = fingerprintText(match.value(QStringLiteral("fileFingerprint")));
        if (fingerprint.isEmpty())
            fingerprint = fingerprintText(file.value(QStringLiteral("fileFingerprint")));
        // Matches are tied to resources by fingerprint, so neither their order nor their number
        // has to agree with the request.
        Resource* resource = m_resources.value(fingerprint);
        if (fingerprint.isEmpty() || !resource) {
            qWarning() << "Invalid fingerprint from the API response.";
            continue;
        }
        setParsingStatus(resource);
        try {
            const auto version = FlameMod::loadIndexedPackVersion(file);
            // Without a valid file id no version is stored, so no project is asked for on this
            // resource's behalf and endStep reports it.
            if (version.fileId.isValid())
                m_temp_versions.insert(fingerprint, version);
        } catch (const Json::JsonException& e) {
            // That file stays unfound; the other matches are still read.
            qDebug().noquote() << e.cause();
            qDebug().noquote() << QJsonDocument(file).toJson();
        }
    }
}

// Resources without a version or project id are left out. One digest is kept per project: if two
// waiting files belong to the same project, the one visited last replaces the other, which then
// stays in the map until endStep reports it.
QHash<QString, QString> EnsureMetadataTask::projectHashes() const
{
    QHash<QString, QString> hashes;
    for (auto it = m_resources.cbegin(); it != m_resources.cend(); ++it) {
        const auto version = m_temp_versions.constFind(it.key());
        if (version == m_temp_versions.cend())
            continue;
        const QString addonId = version->addonId.toString();
        if (!addonId.isEmpty())
            hashes.insert(addonId, it.key());
    }
    return hashes;
}

Task::Ptr EnsureMetadataTask::projectsTask()
{
    const QHash<QString, QString> hashes = projectHashes();
    if (hashes.isEmpty()) {
        qWarning() << "No addonId found!";
        return nullptr;
    }
    const bool flame = m_provider == ResourceProvider::Flame;
    const ResourceAPI& api = flame ? static_cast<const ResourceAPI&>(flame_api) : static_cast<const ResourceAPI&>(modrinth_api);
    // The number of projects picks the request and with it the shape of the answer. The same
    // `hashes` goes to the reader, which tests its size again; counting afresh later could give
    // another number and the wrong shape.
    const auto request = hashes.size() == 1 ? api.getProject(hashes.begin().key(), true) : api.getProjects(hashes.keys());
    if (!request.first)
        return nullptr;
    return lookupJob(request, [this, flame, hashes](const QByteArray& response) {
        if (flame)
            readFlameProjects(response, hashes);
        else
            readModrinthProjects(response, hashes);
    });
}

void EnsureMetadataTask::readModrinthProjects(const QByteArray& response, const QHash<QString, QString>& projectHashes)
{
    // One project asked for alone comes back as itself, several as a list.
    QJsonArray entries;
    const auto document = readAnswer(response, "Error while parsing JSON response from Modrinth projects task at",
                                     [&entries, single = projectHashes.size() == 1](const QJsonDocument& answer) {
                                         if (single)
                                             entries.append(Json::requireObject(answer, QStringLiteral("Document")));
                                         else
                                             entries = Json::requireArray(answer, QStringLiteral("Document"));
                                     });
    if (!document)
        return;

    for (const QJsonValue& value : std::as_const(entries)) {
        ModPlatform::IndexedPack pack;
        try {
            Modrinth::loadIndexedPack(pack, Json::requireIsType<QJsonObject>(value, QStringLiteral("Value")));
        } catch (const Json::JsonException& e) {
            qDebug().noquote() << e.cause();
            qDebug().noquote() << document->toJson();
            // The id could not be read, so there is no telling which resource this was; it stays
            // in the map for endStep.
            continue;
        }
        const QString hash = projectHashes.value(pack.addonId.toString());
        Resource* resource = m_resources.value(hash);
        if (hash.isEmpty() || !resource || !m_temp_versions.contains(hash)) {
            qWarning() << "Invalid project id from the API response.";
            continue;
        }
        setParsingStatus(resource);
        // The check above also matters for operator[], which would insert an empty version for a
        // digest it does not know.
        updateMetadata(pack, m_temp_versions[hash], resource);
    }
}

void EnsureMetadataTask::readFlameProjects(const QByteArray& response, const QHash<QString, QString>& projectHashes)
{
    // One project asked for alone comes back as the data itself, several as a list.
    QJsonArray entries;
    const auto document = readAnswer(response, "Error while parsing JSON response from Flame projects task at",
                                     [&entries, single = projectHashes.size() == 1](const QJsonDocument& answer) {
                                         const QJsonObject object = Json::requireObject(answer, QStringLiteral("Document"));
                                         if (single)
                                             entries.append(Json::requireIsType<QJsonObject>(object, QStringLiteral("data")));
                                         else
                                             entries = Json::requireIsType<QJsonArray>(object, QStringLiteral("data"));
                                     });
    if (!document)
        return;

    for (const QJsonValue& value : std::as_const(entries)) {
        QJsonObject entry;
        QString id;
        try {
            entry = Json::requireIsType<QJsonObject>(value, QStringLiteral("Value"));
            // The id is a number in the JSON, while projectHashes has text keys, so 1234 has to
            // become "1234" to be found.
            id = QString::number(Json::requireIsType<int>(entry, QStringLiteral("id")));
        } catch (const Json::JsonException& e) {
            qDebug().noquote() << e.cause();
            qDebug().noquote() << document->toJson();
            continue;
        }
        const QString hash = projectHashes.value(id);
        Resource* resource = m_resources.value(hash);
        if (hash.isEmpty() || !resource || !m_temp_versions.contains(hash))
            continue;
        setParsingStatus(resource);
        ModPlatform::IndexedPack pack;
        try {
            FlameMod::loadIndexedPack(pack, entry);
        } catch (const Json::JsonException& e) {
            qDebug().noquote() << e.cause();
            qDebug().noquote() << QJsonDocument(entries).toJson();
            // The id was read before the rest of the entry, so the resource is known and can be
            // reported right away.
            emitFail(resource, hash);
            continue;
        }
        updateMetadata(pack, m_temp_versions[hash], resource);
    }
}

// Runs when the versions request has finished, whether it succeeded or not, and works with the
// versions that were stored. After abort() it does nothing.
void EnsureMetadataTask::projectStep()
{
    if (!isRunning())
        return;
    Task::Ptr projects = projectsTask();
    if (!projects) {
        m_current_task.reset();
        endStep();
        return;
    }
    connect(projects.get(), &Task::finished, this, &EnsureMetadataTask::endStep);
    m_current_task = projects;
    projects->start();
}

// Anything still in the map was not found or got no entry, and is reported failed before the task
// signals its own end. An entry written later would change nothing, as the resource then counts as
// reported, so updates must be through by now.
void EnsureMetadataTask::endStep()
{
    if (!isRunning())
        return;
    const auto waiting = m_resources;
    m_resources.clear();
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it)
        emitFail(it.value(), it.key(), RemoveFromList::No);
    m_current_task.reset();
    // One failed request is enough to end the task failed, even if the other request led to
    // entries for some resources.
    if (m_failure.isEmpty())
        emitSucceeded();
    else
        emitFailed(m_failure);
}

void EnsureMetadataTask::updateMetadata(ModPlatform::IndexedPack& pack, ModPlatform::IndexedVersion& ver, Resource* resource)
{
    try {
        QString fileName = resource->fileinfo().fileName();
        // The entry records the installed file's name in place of the platform's, without the nine
        // characters of the suffix: "a.jar.disabled" becomes "a.jar".
        if (fileName.endsWith(QLatin1String(".disabled")))
            fileName.chop(9);
        ver.fileName = fileName;

        auto task = makeShared<LocalResourceUpdateTask>(m_index_dir, pack, ver);
        // The callback needs a pack of its own, since `pack` refers to a loop variable of the
        // reader and may be gone when the update finishes.
        const ModPlatform::IndexedPack written = pack;
        connect(task.get(), &Task::finished, this, [this, written, resource] { updateMetadataCallback(written, resource); });
        // Holding the task here keeps it alive after this function returns. The provider's id in
        // front of the project id keeps equal ids of different platforms apart.
        m_update_tasks.insert(ModPlatform::ProviderCapabilities::id(pack.provider) + pack.addonId.toString(), task);
        task->start();
    } catch (const Exception& e) {
        qDebug().noquote() << e.cause();
        emitFail(resource);
    }
}

// Runs on `finished`, so it does not know whether the update succeeded. It judges by the result:
// the entry is read back from the index folder by slug and must have a slug and a usable project
// id.
void EnsureMetadataTask::updateMetadataCallback(const ModPlatform::IndexedPack& pack, Resource* resource)
{
    const Packwiz::V1::Mod entry = Packwiz::V1::getIndexForMod(m_index_dir, pack.slug);
    if (!entry.slug.isEmpty() && entry.projectId.isValid() && !entry.projectId.isNull()) {
        // Set before the signal, so that listeners of metadataReady already find the metadata on
        // the resource.
        resource->setMetadata(entry);
        emitReady(resource);
        return;
    }
    qCritical() << "Failed to generate metadata at last step!";
    emitFail(resource);
}
