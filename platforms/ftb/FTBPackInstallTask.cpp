/*
 * Installs an FTB modpack into the staging folder as a chain of asynchronous steps, each started
 * by the success of the one before. It fetches the version manifest, checks its entries, asks
 * CurseForge about files that come without an address, writes the instance and downloads the
 * files, then copies in those the user had to supply. m_version carries the entries through the
 * chain and gains the addresses found on the way. At most one subtask is held at a time, in
 * m_netJob or m_resolverTask, and abort() works through these two. Handlers check isRunning()
 * before going on, since the task may already have ended.
 */
#include "FTBPackInstallTask.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include "ApplicationServices.h"
#include "ChecksumValidator.h"
#include "Download.h"
#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "Json.h"
#include "MinecraftInstance.h"
#include "NetUtils.h"
#include "SizeLimitValidator.h"
#include "flame/FileResolvingTask.h"
#include "flame/PackManifest.h"
#include "modplatform/ModIndex.h"
#include "modplatform/PackInstallQuestions.h"
#include "profile/PackProfile.h"
#include "settings/INISettingsObject.h"

namespace FTB {

namespace {

// A manifest lists a few hundred files; anything near this is no manifest.
constexpr qint64 kManifestLimit = 32 * 1024 * 1024;

// Gives null when no application services are set.
QNetworkAccessManager* network()
{
    return Tarvel::services() ? Tarvel::services()->network() : nullptr;
}

// A SHA-1 digest is 20 bytes, hence 40 hex digits, in either case. An empty text does not match,
// so the caller tests for a missing digest first.
bool isSha1Hex(const QString& digest)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{40}$"));
    return hex.match(digest).hasMatch();
}

// Whether the path, once the links among its existing folders are followed, still lies inside root:
// a link planted in the staging folder must not carry a download elsewhere.
bool staysInside(const QString& root, const QString& path)
{
    const QFileInfo rootInfo(root);
    // The root must not be a link itself: canonicalFilePath() would follow it, and whatever lies
    // below the link's target would then count as inside.
    if (rootInfo.isSymLink())
        return false;
    if (!rootInfo.exists())
        return true;  // nothing below it exists yet, so nothing there can be a link
    const QString realRoot = rootInfo.canonicalFilePath();
    QFileInfo existing(path);
    // Climbs from the path to its nearest existing ancestor, since the file and some of its
    // folders are usually still to be created. For "mods/a/b.jar" with just "mods" on disk, it
    // stops at "mods". exists() follows links and is false for a dangling one, so isSymLink() is
    // needed to stop there instead of climbing past it.
    while (!existing.exists() && !existing.isSymLink() && existing.absoluteFilePath() != rootInfo.absoluteFilePath())
        existing = QFileInfo(existing.absolutePath());
    if (!existing.exists())
        return false;  // a dangling link
    const QString real = existing.canonicalFilePath();
    // The added slash keeps a sibling whose name merely begins with the root's from matching: with
    // the root "/s/game", "/s/game-old/x" is outside.
    return real == realRoot || real.startsWith(realRoot + QLatin1Char('/'));
}

// "mods" and "mods/" both give "mods/a.jar" for the name "a.jar". An empty folder gives the bare
// name, because a slash in front would turn it into an absolute path.
QString entryPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// The path below the game folder a pack file is stored at. Where it lands in a folder whose page
// lists its files, its name follows the rule every installer follows there, and the path is empty
// when that refuses it; elsewhere it is the path the pack gives.
QString storedPath(const VersionFile& file)
{
    const QString given = entryPath(file.path, file.name);
    // Cleaning comes before the folder is cut off, so that different spellings meet the same rule:
    // "./mods//a.jar" becomes "mods/a.jar", with the folder "mods" and the name "a.jar".
    const QString cleaned = QDir::cleanPath(given);
    const qsizetype slash = cleaned.lastIndexOf(QLatin1Char('/'));
    // A path without a slash has no folder. The case is handled apart because left(-1) would
    // return the whole text.
    const QString folder = slash < 0 ? QString() : cleaned.left(slash);
    if (!ModPlatform::isListedFolder(folder))
        return given;
    const QString name = ModPlatform::storedFileName(cleaned.mid(slash + 1));
    return name.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

// Each pair holds a loader name as the pack's targets spell it and the uid of the component that
// stands for it. createInstance() compares the names exactly, so a loader that is not listed here
// adds no component.
const QString kUidByLoader[][2] = {{QStringLiteral("forge"), QStringLiteral("net.minecraftforge")},
                                   {QStringLiteral("fabric"), QStringLiteral("net.fabricmc.fabric-loader")},
                                   {QStringLiteral("neoforge"), QStringLiteral("net.neoforged")},
                                   {QStringLiteral("quilt"), QStringLiteral("org.quiltmc.quilt-loader")}};

}  // namespace

PackInstallTask::PackInstallTask(Modpack pack, QString versionName, QWidget* parent)
    : m_pack(std::move(pack)), m_versionName(std::move(versionName)), m_parentWidget(parent)
{
}

PackInstallTask::~PackInstallTask() = default;

// Pack files are placed and checked against this folder, while instance.cfg lies one level above
// it, directly in the staging folder.
QString PackInstallTask::gameFolder() const
{
    return FS::PathCombine(m_stagingPath, QStringLiteral(".minecraft"));
}

// Stops the running subtask first and ends this task after that. If the subtask refuses, the
// method returns false and keeps it, so the installation goes on. With no subtask held, it goes
// straight to emitAborted(), which onResolveModsSucceeded() uses when the blocked files are not
// supplied.
bool PackInstallTask::abort()
{
    if (!canAbort())
        return false;
    if (m_aborting)
        return true;
    // A subtask may report its abort while its abort() is still running. The flag makes
    // subtaskAborted() ignore that signal, so the end is announced once, below, and the pointers
    // are not reset in the middle of the call. It also makes a nested abort() return at once.
    m_aborting = true;
    bool ok = true;
    if (m_netJob)
        ok = m_netJob->abort();
    if (ok && m_resolverTask)
        ok = m_resolverTask->abort();
    m_aborting = false;
    if (!ok)
        return false;
    m_netJob.reset();
    m_resolverTask.reset();
    if (isRunning())
        emitAborted();
    return true;
}

// Handles a subtask that was aborted by something other than abort() of this task; without it the
// installation would wait for a result that never comes.
void PackInstallTask::subtaskAborted()
{
    if (m_aborting)
        return;
    m_netJob.reset();
    m_resolverTask.reset();
    if (isRunning())
        emitAborted();
}

void PackInstallTask::failOutside(const QString& entry)
{
    emitFailed(
        tr("One of the files has a path that leads to an arbitrary location (%1). This is a security risk and isn't allowed.").arg(entry));
}

void PackInstallTask::failNotPlain(const QString& name)
{
    emitFailed(tr("The file name \"%1\" given for a file of the pack is not a plain file name.").arg(name));
}

void PackInstallTask::executeTask()
{
    setStatus(tr("Getting the manifest..."));
    setAbortable(false);

    const VersionInfo* chosen = nullptr;
    // The name must match exactly, and the first match wins. The id of the version found goes into
    // the request address.
    for (const VersionInfo& info : std::as_const(m_pack.versions)) {
        if (info.name == m_versionName) {
            chosen = &info;
            break;
        }
    }
    if (!chosen) {
        emitFailed(tr("Failed to find pack version %1").arg(m_versionName));
        return;
    }
    const QString base = Tarvel::services() ? Tarvel::services()->ftbApiBaseUrl() : QString();
    const QUrl url(QStringLiteral("%1/modpack/%2/%3").arg(base).arg(m_pack.id).arg(chosen->id));

    auto job = makeShared<NetJob>(QStringLiteral("FTB::VersionFetch"), network());
    auto [download, response] = Net::Download::makeByteArray(url, Net::Resend::Safe, Net::NetRequest::Option::NoOptions, kManifestLimit);
    download->addValidator(new Net::SizeLimitValidator(kManifestLimit, tr("The pack manifest is too large.")));
    job->addNetAction(download);
    QByteArray* body = response.get();
    // The buffer lives as long as the request, which the job holds.
    connect(job.get(), &NetJob::succeeded, this, [this, body, response = response] {
        Q_UNUSED(response)
        onManifestDownloadSucceeded(body);
    });
    connect(job.get(), &NetJob::failed, this, &PackInstallTask::onManifestDownloadFailed);
    connect(job.get(), &NetJob::aborted, this, &PackInstallTask::subtaskAborted);
    connect(job.get(), &NetJob::progress, this, &PackInstallTask::setProgress);
    // The job is stored before it starts and before aborting is allowed, so that abort() finds
    // something to stop and a handler called early resets the right job.
    m_netJob = job;
    setAbortable(true);
    job->start();
}

void PackInstallTask::onManifestDownloadSucceeded(QByteArray* responsePtr)
{
    // The bytes are taken out of the buffer before the job that keeps it is let go.
    const QByteArray body = std::move(*responsePtr);
    m_netJob.reset();
    if (!isRunning())
        return;

    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning() << "Error while parsing JSON response from FTB at " << parseError.offset << " reason: " << parseError.errorString();
        qWarning() << body;
        emitFailed(tr("Could not understand pack manifest:\n") + parseError.errorString());
        return;
    }
    try {
        QJsonObject object = Json::requireObject(document, QStringLiteral("Document"));
        // The manifest is read into a local object and moved to m_version when complete, so an
        // exception halfway leaves the member untouched.
        Version version;
        readVersionManifest(version, object);
        m_version = std::move(version);
    } catch (const Json::JsonException& e) {
        emitFailed(tr("Could not understand pack manifest:\n") + e.cause());
        return;
    }
    resolveMods();
}

void PackInstallTask::onManifestDownloadFailed(QString reason)
{
    m_netJob.reset();
    emitFailed(reason);
}

void PackInstallTask::resolveMods()
{
    setStatus(tr("Resolving mods..."));
    setAbortable(false);
    setProgress(0, 100);

    // Everything the pack says about where its files go and what they hold is checked before the
    // first request for a file.
    for (const VersionFile& file : std::as_const(m_version.files)) {
        if (file.serverOnly)
            continue;
        // The name is tested apart from the path because an empty one can still give a path inside
        // the game folder: "mods/" with no name is just "mods/".
        if (FS::PathCombineSafe(gameFolder(), entryPath(file.path, file.name)).isEmpty() || file.name.isEmpty()) {
            failOutside(entryPath(file.path, file.name));
            return;
        }
        if (storedPath(file).isEmpty()) {
            failNotPlain(file.name);
            return;
        }
        // An empty address is allowed here. It marks a file to be looked up on CurseForge, which
        // the second loop deals with.
        if (!file.url.isEmpty() && !Net::isWebAddress(QUrl(file.url, QUrl::StrictMode))) {
            emitFailed(tr("Invalid manifest: The address of the file '%1' is not a web address: %2").arg(file.name, file.url));
            return;
        }
        if (!file.sha1.isEmpty() && !isSha1Hex(file.sha1)) {
            emitFailed(tr("Invalid manifest: The SHA-1 digest of the file '%1' is not valid: %2").arg(file.name, file.sha1));
            return;
        }
    }

    // m_fileIdSlots runs parallel to m_version.files: one slot per entry, holding the CurseForge
    // file id or -1 when there is nothing to look up. A file with an address, a server file and
    // CurseForge file 555 give -1, -1, 555. Skipping the append for any entry would shift the
    // later ids onto the wrong files.
    m_fileIdSlots.clear();
    Flame::Manifest manifest;
    for (const VersionFile& file : std::as_const(m_version.files)) {
        if (file.serverOnly || !file.url.isEmpty()) {
            m_fileIdSlots.append(-1);
            continue;
        }
        // Refusing ids of zero and below also keeps a real id from being mistaken for the -1
        // marker.
        if (file.curseforgeFileId <= 0) {
            emitFailed(tr("Invalid manifest: There's no information available to download the file '%1'!").arg(file.name));
            return;
        }
        Flame::File flameFile;
        flameFile.projectID = file.curseforgeProjectId;
        flameFile.fileID = file.curseforgeFileId;
        flameFile.required = true;
        flameFile.destinationFolder = QStringLiteral("mods");
        // Entries that name the same file id share one record in the map, while each keeps its own
        // slot and so receives the same answer.
        manifest.files.insert(flameFile.fileID, flameFile);
        m_fileIdSlots.append(flameFile.fileID);
    }

    auto resolver = makeShared<Flame::FileResolvingTask>(manifest);
    connect(resolver.get(), &Task::succeeded, this, &PackInstallTask::onResolveModsSucceeded);
    connect(resolver.get(), &Task::failed, this, &PackInstallTask::onResolveModsFailed);
    connect(resolver.get(), &Task::aborted, this, &PackInstallTask::subtaskAborted);
    connect(resolver.get(), &Task::progress, this, &PackInstallTask::setProgress);
    m_resolverTask = resolver;
    setAbortable(true);
    // The resolver also runs when no entry needs it, with an empty manifest, so the chain has a
    // single way forward.
    resolver->start();
}

void PackInstallTask::onResolveModsSucceeded()
{
    if (!m_resolverTask || !isRunning())
        return;
    // The result is copied before the resolver is released.
    const Flame::Manifest result = m_resolverTask->resolvedManifest();
    m_resolverTask.reset();

    m_blockedFiles.clear();
    for (int i = 0; i < m_fileIdSlots.size(); ++i) {
        const int fileId = m_fileIdSlots.at(i);
        if (fileId < 0)
            continue;
        // This stand-by record has no resolved version, so an id that is absent from the result
        // fails the validity test below, just like one that came back without an answer.
        Flame::File resolved;
        resolved.fileID = fileId;
        resolved = result.files.value(fileId, resolved);
        VersionFile& entry = m_version.files[i];
        // A file CurseForge did not answer for is gone from it (withdrawn or deleted).
        if (!resolved.resolvedVersion.fileId.isValid()) {
            emitFailed(tr("The file '%1' is no longer available on CurseForge.").arg(entry.name));
            return;
        }
        if (!resolved.resolvedVersion.downloadUrl.isEmpty()) {
            if (!Net::isWebAddress(QUrl(resolved.resolvedVersion.downloadUrl, QUrl::StrictMode))) {
                emitFailed(tr("Invalid manifest: The address of the file '%1' is not a web address: %2")
                               .arg(entry.name, resolved.resolvedVersion.downloadUrl));
                return;
            }
            // From here on the entry is downloaded like one that had an address from the start,
            // and a digest or size given by the pack is still checked.
            entry.url = resolved.resolvedVersion.downloadUrl;
            continue;
        }
        // CurseForge knows the file but gives no download address, so the user has to fetch it by
        // hand from its page. The entry's url stays empty, which makes downloadPack() pass over it
        // and leaves the file to copyBlockedMods().
        BlockedMod blocked;
        blocked.name = resolved.resolvedVersion.fileName;
        blocked.websiteUrl = QStringLiteral("%1/download/%2").arg(resolved.resolvedProject.websiteUrl).arg(fileId);
        blocked.hash = resolved.resolvedVersion.hash;
        blocked.targetFolder = resolved.destinationFolder;
        if (ModPlatform::storedFileName(blocked.name).isEmpty()) {
            failNotPlain(blocked.name);
            return;
        }
        if (blocked.destinationPath(gameFolder()).isEmpty()) {
            failOutside(entryPath(blocked.targetFolder, blocked.name));
            return;
        }
        m_blockedFiles.append(blocked);
    }

    if (m_blockedFiles.isEmpty()) {
        createInstance();
        return;
    }
    qDebug() << "Blocked files found, displaying file list";
    PackInstallQuestions* questions = PackInstallQuestions::installed();
    // The question works on m_blockedFiles itself; copyBlockedMods() later reads the matched flag
    // and localPath from it. When no handler is installed or the question is declined, the
    // installation is aborted rather than failed.
    if (questions && questions->supplyBlockedFiles(m_parentWidget, m_blockedFiles)) {
        qDebug() << "Post dialog blocked mods list: " << m_blockedFiles;
        createInstance();
        return;
    }
    abort();
}

void PackInstallTask::onResolveModsFailed(QString reason)
{
    m_resolverTask.reset();
    emitFailed(reason);
}

// Writes the components and settings into the staging folder before any pack file is downloaded.
// The instance object is local and goes away at the end; what stays is what was saved to disk.
// Aborting is switched off until downloadPack() has its job ready.
void PackInstallTask::createInstance()
{
    if (!isRunning())
        return;
    setAbortable(false);
    setStatus(tr("Creating the instance..."));

    auto settings = std::make_shared<INISettingsObject>(FS::PathCombine(m_stagingPath, QStringLiteral("instance.cfg")));
    MinecraftInstance instance(m_globalSettings, settings, m_stagingPath);
    PackProfile* components = instance.packProfile();
    components->markAsNew();

    // The first target that names the game decides its version. The loader loop below has no such
    // stop, so several known loaders would each be set.
    for (const VersionTarget& target : std::as_const(m_version.targets)) {
        if (target.type == QStringLiteral("game") && target.name == QStringLiteral("minecraft")) {
            components->setComponentVersion(QStringLiteral("net.minecraft"), target.version, true);
            break;
        }
    }
    for (const VersionTarget& target : std::as_const(m_version.targets)) {
        if (target.type != QStringLiteral("modloader"))
            continue;
        for (const auto& loader : kUidByLoader) {
            if (target.name == loader[0])
                components->setComponentVersion(loader[1], target.version);
        }
    }
    if (!components->saveNow()) {
        onCreateInstanceFailed(tr("Could not save the instance's components."));
        return;
    }

    instance.setName(name());
    instance.setIconKey(m_instIcon);
    instance.setManagedPack(QStringLiteral("ftb"), QString::number(m_pack.id), m_pack.name, QString::number(m_version.id), m_version.name);
    if (!components->saveNow()) {
        onCreateInstanceFailed(tr("Could not save the instance's components."));
        return;
    }
    // A folder without its settings file is no instance the list shows.
    if (settings->hasUnsavedChanges()) {
        onCreateInstanceFailed(tr("Could not save the settings of the new instance."));
        return;
    }
    onCreateInstanceSucceeded();
}

void PackInstallTask::onCreateInstanceSucceeded()
{
    downloadPack();
}

void PackInstallTask::onCreateInstanceFailed(QString reason)
{
    emitFailed(reason);
}

// Works out and checks the destinations of the whole list before creating a request, so a bad path
// in the last entry fails the task before the first download starts.
void PackInstallTask::downloadPack()
{
    setStatus(tr("Downloading mods..."));
    setAbortable(false);

    struct Planned {
        QUrl url;
        QString destination;
        // Points into m_version.files, which must not change while the plan is in use; the plan
        // does not outlive this method.
        const VersionFile* file;
    };
    QList<Planned> planned;
    for (const VersionFile& file : std::as_const(m_version.files)) {
        // An empty url at this point means a blocked file, since resolveMods() and
        // onResolveModsSucceeded() have settled the others.
        if (file.serverOnly || file.url.isEmpty())
            continue;
        const QString destination = FS::PathCombineSafe(gameFolder(), storedPath(file));
        // The check for links looks at the folders as they are on disk, so it is made here,
        // shortly before writing, and not along with the text checks in resolveMods().
        if (destination.isEmpty() || file.name.isEmpty() || !staysInside(gameFolder(), destination)) {
            failOutside(entryPath(file.path, file.name));
            return;
        }
        planned.append({QUrl(file.url, QUrl::StrictMode), destination, &file});
    }

    auto job = makeShared<NetJob>(tr("Mod download"), network(), 1);
    for (const Planned& entry : std::as_const(planned)) {
        qDebug() << "Will try to download" << entry.url << "to" << entry.destination;
        auto download = Net::Download::makeFile(entry.url, entry.destination, Net::Resend::Safe);
        if (!entry.file->sha1.isEmpty())
            download->addValidator(new Net::ChecksumValidator(QCryptographicHash::Sha1, entry.file->sha1));
        // A size of zero or less sets no limit, and a missing digest likewise adds no check.
        if (entry.file->size > 0)
            download->addValidator(new Net::SizeLimitValidator(entry.file->size));
        job->addNetAction(download);
    }
    connect(job.get(), &NetJob::succeeded, this, &PackInstallTask::onModDownloadSucceeded);
    connect(job.get(), &NetJob::failed, this, &PackInstallTask::onModDownloadFailed);
    connect(job.get(), &NetJob::aborted, this, &PackInstallTask::subtaskAborted);
    connect(job.get(), &NetJob::progress, this, &PackInstallTask::setProgress);
    connect(job.get(), &NetJob::stepProgress, this, &PackInstallTask::propagateStepProgress);
    m_netJob = job;
    setAbortable(true);
    job->start();
}

void PackInstallTask::onModDownloadSucceeded()
{
    m_netJob.reset();
    if (!isRunning())
        return;
    if (!m_blockedFiles.isEmpty()) {
        copyBlockedMods();
        // copyBlockedMods() returns nothing and reports trouble through emitFailed(). Without this
        // check a failed copy would be followed by a success signal.
        if (!isRunning())
            return;
    }
    emitSucceeded();
}

void PackInstallTask::onModDownloadFailed(QString reason)
{
    m_netJob.reset();
    emitFailed(reason);
}

// Runs after the downloads, in two passes: the destinations are checked first, then the files are
// copied. A bad destination therefore stops the task before the first copy, even if it belongs to
// a file that was not supplied.
void PackInstallTask::copyBlockedMods()
{
    setStatus(tr("Copying Blocked Mods..."));
    setAbortable(false);
    const int total = int(m_blockedFiles.size());
    setProgress(0, total);

    // The dialog's marks to move or disable a file do not apply here: files are copied as named.
    QStringList destinations;
    // The loop variable is a copy on purpose, so clearing the flag changes the destination worked
    // out here but not the list itself.
    for (BlockedMod blocked : std::as_const(m_blockedFiles)) {
        blocked.disabled = false;
        const QString destination = blocked.destinationPath(gameFolder());
        if (destination.isEmpty() || !staysInside(gameFolder(), destination)) {
            failOutside(entryPath(blocked.targetFolder, blocked.name));
            return;
        }
        // Added for unmatched files too, so that the index i below fits both lists.
        destinations.append(destination);
    }

    int done = 0;
    for (int i = 0; i < total; ++i) {
        const BlockedMod& blocked = m_blockedFiles.at(i);
        // A file the user did not supply is no failure: the pack is installed without it and a
        // warning is logged. It does not count as done, so with one of five left out the progress
        // ends at 4 of 5.
        if (!blocked.matched) {
            qDebug() << blocked.name << "was not matched to a local file, skipping copy";
            logWarning(tr("The file %1 was not supplied and is left out.").arg(blocked.name));
            continue;
        }
        const QString& destination = destinations.at(i);
        setStatus(tr("Copying Blocked Mods (%1 out of %2 are done)").arg(done).arg(total));
        qDebug() << "Will try to copy" << blocked.localPath << "to" << destination;
        if (!FS::copy(blocked.localPath, destination)()) {
            qDebug() << "Copy of" << blocked.localPath << "to" << destination << "Failed";
            emitFailed(tr("Could not copy %1 into the instance.").arg(blocked.localPath));
            return;
        }
        ++done;
        setProgress(done, total);
    }
    setAbortable(true);
}

}  // namespace FTB
