/*
 * Fills in the files of a CurseForge manifest in up to three network stages, each started from the
 * handler of the one before. The first asks CurseForge for the files by id; the second looks up
 * files without a usable download address on Modrinth by their SHA-1 digest and is skipped if
 * there are none; the third fetches the projects and sets each file's kind. Results are written
 * straight into the entries of m_manifest. A failed first or last stage fails the task, while the
 * middle one is optional and leads on to the projects either way.
 */
#include "flame/FileResolvingTask.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "ApplicationServices.h"
#include "Json.h"
#include "flame/FlameAPI.h"
#include "flame/FlameModIndex.h"
#include "modrinth/ModrinthAPI.h"
#include "modrinth/ModrinthPackIndex.h"
#include "settings/SettingsObject.h"

namespace {

const FlameAPI flameAPI;
const ModrinthAPI modrinthAPI;

// CurseForge project classes.
constexpr int kModClass = 6;
constexpr int kWorldClass = 17;

bool fallbackToModrinth()
{
    auto* services = Tarvel::services();
    const auto settings = services ? services->settings() : nullptr;
    // Without services, settings or a stored value the fallback counts as switched on.
    const QVariant value = settings ? settings->get(QStringLiteral("FallbackMRBlockedMods")) : QVariant();
    return value.isValid() ? value.toBool() : true;
}

}  // namespace

namespace Flame {

FileResolvingTask::FileResolvingTask(const Flame::Manifest& manifest) : m_manifest(manifest)
{
}

bool FileResolvingTask::isLookUpCandidate(const Flame::File& file) const
{
    const ModPlatform::IndexedVersion& version = file.resolvedVersion;
    // An empty address is invalid for QUrl too, so both a missing and a malformed address count as
    // lacking.
    const bool lacksDownload = !QUrl(version.downloadUrl, QUrl::TolerantMode).isValid();
    // The look-up is made by SHA-1, so a file with another digest format or an empty digest cannot
    // take part.
    return lacksDownload && version.hashFormat == QLatin1String("sha1") && !version.hash.isEmpty();
}

// Runs one stage and reports it as a step of this task. With failureEndsTask false a failure goes
// on to getFlameProjects(), which suits only the stage before it: the project stage itself must
// pass true, or its failure would start the same request over and over.
void FileResolvingTask::runStage(Task::Ptr job, std::function<void()> onSuccess, bool failureEndsTask)
{
    // Shared by the handlers below, so that each signal updates the same step and it outlives this
    // function.
    auto step = std::make_shared<TaskStepProgress>();
    // Keeps the job alive after this function returns and gives abort() the stage to stop.
    m_currentJob = job;
    Task* raw = job.get();

    connect(raw, &Task::succeeded, this, [this, step, onSuccess] {
        step->state = TaskStepState::Succeeded;
        Q_EMIT stepProgress(*step);
        // Comes last because it may start the next stage; this step is already reported as
        // finished by then.
        onSuccess();
    });
    connect(raw, &Task::failed, this, [this, step, failureEndsTask](const QString& reason) {
        step->state = TaskStepState::Failed;
        Q_EMIT stepProgress(*step);
        if (failureEndsTask)
            emitFailed(reason);
        else
            getFlameProjects();
    });
    connect(raw, &Task::stepProgress, this, &FileResolvingTask::propagateStepProgress);
    connect(raw, &Task::progress, this, [this, step](qint64 current, qint64 total) {
        qDebug() << "Resolve slug progress" << current << total;
        step->update(current, total);
        Q_EMIT stepProgress(*step);
    });
    connect(raw, &Task::status, this, [this, step](const QString& status) {
        step->status = status;
        Q_EMIT stepProgress(*step);
    });
    // Started only after the connections are made, so a job that ends at once is still noticed.
    raw->start();
}

void FileResolvingTask::executeTask()
{
    // Nothing to resolve counts as success, without any request.
    if (m_manifest.files.isEmpty()) {
        emitSucceeded();
        return;
    }
    setStatus(tr("Resolving mod IDs..."));
    setProgress(0, 3);

    QStringList fileIds;
    // The manifest's map is keyed by file id, which is also how the answer is matched to its
    // entries later.
    for (auto it = m_manifest.files.cbegin(); it != m_manifest.files.cend(); ++it)
        fileIds.append(QString::number(it.key()));

    auto [job, response] = flameAPI.getFiles(fileIds);
    // The handler holds the shared buffer itself, so it lives as long as the connection. The
    // renaming capture is there because C++17 lambdas cannot capture a structured binding
    // directly.
    runStage(
        job, [this, response = response] { netJobFinished(response.get()); }, true);
}

void FileResolvingTask::netJobFinished(QByteArray* response)
{
    setProgress(1, 3);
    m_lookUpHashes.clear();
    try {
        const QJsonDocument document = Json::requireDocument(*response, QStringLiteral("Document"));
        const QJsonArray data = Json::requireIsType<QJsonArray>(document.object(), QStringLiteral("data"), QStringLiteral("Value"));
        for (const QJsonValue& value : data) {
            const QJsonObject object = Json::requireIsType<QJsonObject>(value, QStringLiteral("Value"));
            const ModPlatform::IndexedVersion file = FlameMod::loadIndexedPackVersion(object);
            // An entry without a file id cannot be matched to the manifest.
            if (!file.fileId.isValid())
                continue;
            // Only the files the manifest asked for: anything else in the answer is not part of the pack.
            const auto entry = m_manifest.files.find(file.fileId.toInt());
            if (entry == m_manifest.files.end()) {
                qDebug() << "The CurseForge answer lists file" << file.fileId.toInt() << "that was not asked for; ignoring it";
                continue;
            }
            // Stored before the check below, which reads the entry's resolvedVersion.
            entry->resolvedVersion = file;
            if (isLookUpCandidate(*entry))
                m_lookUpHashes.append(file.hash);
        }
    } catch (const Json::JsonException& e) {
        // Reached for malformed JSON and also for one entry of the wrong type, so a single bad
        // entry fails the whole task.
        qCritical() << "Non-JSON data returned from the CF API";
        qCritical().noquote() << e.cause();
        emitFailed(tr("Invalid data returned from the API."));
        return;
    }

    if (m_lookUpHashes.isEmpty()) {
        getFlameProjects();
        return;
    }

    // The look-up job never asks the user to retry: without it the files are only left to download by hand.
    auto [job, lookUpResponse] = modrinthAPI.currentVersions(m_lookUpHashes, QStringLiteral("sha1"));
    // The last argument makes a failed look-up continue with the projects.
    runStage(
        job, [this, lookUpResponse = lookUpResponse] { modrinthAnswered(*lookUpResponse); }, false);
}

void FileResolvingTask::modrinthAnswered(const QByteArray& response)
{
    const auto parsed =
        ResourceAPI::parseAnswer(response, QStringLiteral("Error while parsing JSON response from Modrinth::CurrentVersions"));
    // This early return, like the others here, has to call getFlameProjects(); without it no
    // further stage would start and the task would never finish.
    if (!parsed) {
        getFlameProjects();
        return;
    }
    const QJsonDocument& document = *parsed;
    // The look-up is made whenever there are candidates; the setting only decides whether its answer is used.
    if (!fallbackToModrinth()) {
        getFlameProjects();
        return;
    }

    try {
        const QJsonObject answer = Json::requireObject(document, QStringLiteral("Document"));
        for (auto it = m_manifest.files.begin(); it != m_manifest.files.end(); ++it) {
            // Picks the same files whose digests were sent, since nothing has changed their
            // addresses in between.
            if (!isLookUpCandidate(*it))
                continue;
            const QString hash = it->resolvedVersion.hash;
            // The answer is an object keyed by digest. A digest Modrinth does not know throws
            // here, and the inner catch lets the loop go on with the next file; the outer one
            // handles an answer that is no object at all.
            try {
                const QJsonObject versionObject = Json::requireIsType<QJsonObject>(answer, hash);
                // The file of the version that carries this very digest, not merely the version's primary file.
                const auto version = Modrinth::loadIndexedPackVersion(versionObject, QStringLiteral("sha512"), QString(), hash);
                if (version.downloadUrl.isEmpty())
                    continue;
                // Only the address is taken over. File name and digest stay those from CurseForge.
                it->resolvedVersion.downloadUrl = version.downloadUrl;
                qDebug() << "Found alternative on modrinth" << it->resolvedVersion.fileName;
            } catch (const Json::JsonException& e) {
                qDebug().noquote() << e.cause();
                qDebug().noquote() << QJsonDocument(answer).toJson();
            }
        }
    } catch (const Json::JsonException& e) {
        qDebug().noquote() << e.cause();
        qDebug().noquote() << document.toJson();
    }
    getFlameProjects();
}

void FileResolvingTask::getFlameProjects()
{
    setProgress(2, 3);
    QStringList projectIds;
    for (auto it = m_manifest.files.cbegin(); it != m_manifest.files.cend(); ++it)
        projectIds.append(QString::number(it->projectID));

    auto [job, response] = flameAPI.getProjects(projectIds);
    runStage(
        job, [this, response = response] { projectsAnswered(*response); }, true);
}

void FileResolvingTask::projectsAnswered(const QByteArray& response)
{
    const auto parsed = ResourceAPI::parseAnswer(response, QStringLiteral("Error while parsing JSON response from Flame::GetProjects"));
    if (!parsed) {
        emitFailed(tr("Invalid data returned from the API."));
        return;
    }
    const QJsonDocument& document = *parsed;

    try {
        const QJsonObject answer = Json::requireObject(document, QStringLiteral("Document"));
        for (const QJsonValue& value : Json::requireIsType<QJsonArray>(answer, QStringLiteral("data"))) {
            const QJsonObject object = Json::requireIsType<QJsonObject>(value, QStringLiteral("Value"));
            const int projectId = Json::requireIsType<int>(object, QStringLiteral("id"));
            // Every entry of the project gets it: a pack may hold several files of one project.
            QList<Flame::File*> entries;
            for (auto it = m_manifest.files.begin(); it != m_manifest.files.end(); ++it) {
                // The collected pointers stay valid because no entry is added to or removed from
                // the map while they are in use.
                if (it->projectID == projectId)
                    entries.append(&*it);
            }
            // A project that no file of the pack belongs to is ignored.
            if (entries.isEmpty())
                continue;

            setStatus(tr("Parsing API response from CurseForge for '%1'...").arg(entries.first()->resolvedVersion.fileName));
            ModPlatform::IndexedPack project;
            FlameMod::loadIndexedPack(project, object);
            // Required: a project without a class id throws and fails the task. Ids other than the
            // two known ones leave the kind Unknown.
            const int classId = Json::requireIsType<int>(object, QStringLiteral("classId"), QStringLiteral("modClassId"));
            ModPlatform::ResourceType kind = ModPlatform::ResourceType::Unknown;
            if (classId == kModClass)
                kind = ModPlatform::ResourceType::Mod;
            else if (classId == kWorldClass)
                kind = ModPlatform::ResourceType::World;

            for (Flame::File* entry : entries) {
                entry->resolvedProject = project;
                entry->resourceKind = kind;
                // Worlds are redirected to the saves folder; other kinds keep the destination they
                // already had.
                if (kind == ModPlatform::ResourceType::World)
                    entry->destinationFolder = QStringLiteral("saves");
            }
        }
    } catch (const Json::JsonException& e) {
        qDebug().noquote() << e.cause();
        qDebug().noquote() << document.toJson();
        emitFailed(tr("Invalid data returned from the API."));
        return;
    }
    emitSucceeded();
}

bool FileResolvingTask::abort()
{
    // If the running stage refuses to stop, the task carries on and the caller gets false.
    if (m_currentJob && !m_currentJob->abort())
        return false;
    // A task that never started or has already ended must not report an abort.
    if (isRunning())
        emitAborted();
    return true;
}

}  // namespace Flame
