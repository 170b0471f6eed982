/*
 * Installs one version of an ATLauncher pack into a staging folder as a chain of asynchronous
 * steps, each started by the end of the one before: manifest, Minecraft metadata, configuration
 * archive, mods and libraries, their unpacking, and last the instance's components and settings.
 * Downloads run in the NetJob held by job, unpacking runs on the global thread pool, and abort()
 * acts on whichever is current. Placing a mod only records work in maps and lists; no mod reaches
 * the game folder before the worker that follows the downloads. A step that fails or is aborted
 * ends the task, and nothing further may start then.
 */
#include "ATLPackInstallTask.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent>

#include "ApiDownload.h"
#include "ApplicationServices.h"
#include "ChecksumValidator.h"
#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "HttpMetaCache.h"
#include "Index.h"
#include "Json.h"
#include "MetaVersion.h"
#include "MetaVersionList.h"
#include "MinecraftInstance.h"
#include "NetUtils.h"
#include "PackGuard.h"
#include "Require.h"
#include "SizeLimitValidator.h"
#include "Version.h"
#include "archive/ZVTZip.h"
#include "modplatform/ModIndex.h"
#include "modplatform/PackInstallQuestions.h"
#include "modrinth/PackOverrides.h"
#include "profile/Component.h"
#include "profile/PackProfile.h"
#include "settings/INISettingsObject.h"
#include "versionfile/GradleSpecifier.h"
#include "versionfile/Library.h"
#include "versionfile/OneSixVersionFormat.h"
#include "versionfile/VersionFile.h"

namespace ATLauncher {

namespace {

// Cache base for the configuration archives and the mods. The pack's libraries go under
// "libraries" instead, as the launcher shares those between instances.
const QString kCacheBase = QStringLiteral("ATLauncherPacks");
// A random UUID follows this prefix, so the libraries component and the main class component of
// one install get separate uids and separate patch files.
const QString kOwnUidPrefix = QStringLiteral("org.quorvik.atlauncher.");
// The size of a zip archive without entries: nothing to unpack.
constexpr qint64 kEmptyZipSize = 22;

// A null result passes on through the accessors below as null or as an empty string, so a caller
// that tests metadataIndex() for null has covered this case too.
Tarvel::ApplicationServices* services()
{
    return Tarvel::services();
}

QNetworkAccessManager* network()
{
    return services() ? services()->network() : nullptr;
}

// Callers append paths such as "packs/..." with nothing in between, so the configured address has
// to end in a slash.
QString serverBase()
{
    return services() ? services()->atlDownloadServerUrl() : QString();
}

Meta::Index* metadataIndex()
{
    return services() ? services()->metadataIndex() : nullptr;
}

// The result may be null, both without an index and for a version that is not loaded.
// componentsToInstall can therefore hold null values, and each loop over it tests the value before
// use.
std::shared_ptr<Meta::Version> loadedVersion(const QString& uid, const QString& version)
{
    Meta::Index* index = metadataIndex();
    return index ? index->getLoadedVersion(uid, version) : nullptr;
}

// A name that is one path segment: no separator, no "." or "..", nothing a path may not hold.
bool isPlainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    // Comparing with the cleaned name refuses a bad name instead of repairing it: a repaired
    // version name would ask the server for another version than the one chosen.
    return FS::RemoveInvalidFilenameChars(name) == name;
}

// length counts characters, not bytes: 40 for SHA-1 and 32 for MD5. An empty text fails, so
// callers for whom a digest is optional test for that first.
bool isHexDigest(const QString& text, int length)
{
    if (text.size() != length)
        return false;
    for (QChar c : text) {
        if (!isxdigit(c.toLatin1()))
            return false;
    }
    return true;
}

// "%s%" stands for the path separator in ATLauncher paths.
QString separators(QString path)
{
    // For example "config%s%NEI.cfg" becomes "config/NEI.cfg". The parameter is a copy, so the
    // manifest's own text stays as it was.
    return path.replace(QStringLiteral("%s%"), QStringLiteral("/"));
}

// Whether relative leads out of base once joined to it; an empty relative path stays inside.
bool isPathTraversal(const QString& base, const QString& relative)
{
    const QString cleaned = FS::RemoveInvalidPathChars(relative, QLatin1Char('-'));
    if (cleaned.isEmpty())
        return false;
    const QUrl baseUrl = QUrl::fromLocalFile(base);
    const QUrl joined = QUrl::fromLocalFile(FS::PathCombine(base, cleaned));
    // isParentOf() matches whole path segments: for the base /game/mods the path /game/mods/a is
    // inside, while /game/mods2 is not, although it begins with the same text.
    return !baseUrl.isParentOf(joined);
}

// Whether path, as far as it exists on disk, stays below root once links are followed.
bool staysInside(const QString& root, const QString& path)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    QFileInfo existing(path);
    // Climbs to the nearest part of the path that exists, since the target itself may not be made
    // yet. A link stops the climb even when it leads nowhere: exists() follows links and answers
    // false for such a one, and climbing past it would miss it.
    while (!existing.exists() && !existing.isSymLink()) {
        const QString parent = existing.absolutePath();
        // The top of the file system is its own parent; without this test the loop would never end
        // there.
        if (parent == existing.absoluteFilePath())
            return false;
        existing = QFileInfo(parent);
    }
    // A link as the nearest existing part is refused wherever it leads. Links further up are
    // resolved by canonicalFilePath() and judged by the real place they lead to.
    const QString canonical = existing.isSymLink() ? QString() : existing.canonicalFilePath();
    if (canonical.isEmpty() || canonicalRoot.isEmpty())
        return false;
    // The added slash keeps a sibling apart: /inst/minecraft2/a begins with /inst/minecraft but
    // not with /inst/minecraft/.
    return canonical == canonicalRoot || canonical.startsWith(canonicalRoot + QLatin1Char('/'));
}

// Unpacks subFolder of the archive into target within the budget; an empty answer means done.
// name is what messages call the archive.
QString unpack(const QString& archive,
               const QString& name,
               const QString& subFolder,
               const QString& target,
               qint64& budget,
               const std::atomic_bool* cancelled)
{
    ZVTZip::ArchiveReader reader(archive);
    ZVTZip::ExtractHooks hooks;
    // The budget shrinks from archive to archive; even once it is used up, the limit handed on
    // stays at 1 or more.
    hooks.maxSize = budget > 0 ? budget : 1;
    hooks.countFirst = false;
    if (cancelled)
        hooks.isCancelled = [cancelled] { return cancelled->load(); };
    const ZVTZip::ExtractReport report = ZVTZip::extractEntries(reader, subFolder, target, hooks);
    using Failure = ZVTZip::ExtractReport::Failure;
    switch (report.failure) {
        case Failure::None:
            break;
        case Failure::Outside:
        case Failure::Link:
            return QObject::tr("The archive %1 holds the entry %2, which would land outside its folder.").arg(name, report.entryName);
        case Failure::TooLarge:
            return QObject::tr("The archive %1 unpacks to more than %2 bytes.").arg(name).arg(budget);
        // This text only marks the run as not done. The handlers in the task's thread look at
        // m_cancelled before they read the result, so the user sees an abort and not a failure.
        case Failure::Cancelled:
            return QObject::tr("Cancelled.");
        default:
            return QObject::tr("The archive %1 could not be unpacked; it may be damaged or cut short.").arg(name);
    }
    // Charges what the files take on disk to the caller's budget, so that the next archive gets
    // only the rest: of 1000 bytes, an archive that wrote 300 leaves 700. After a failure the
    // budget is unchanged, which does not matter because the callers stop then.
    for (const QString& file : report.files)
        budget -= QFileInfo(file).size();
    // The archive's read-only folders would refuse the files the install puts in them next.
    PackGuard::repairModes(target);
    return {};
}

// Maps the MD5 digest of a LiteLoader jar to the LiteLoader version it stands for.
// includedLibraries() leaves out a library whose digest is listed here, and
// createLibrariesComponent() adds the com.mumfrey.liteloader component in that version instead.
// Keys are compared as exact text, so a new entry needs its digest spelled as the manifests spell
// it.
const QMap<QString, QString>& liteLoaderMap()
{
    static const QMap<QString, QString> map = {
        {QStringLiteral("61179803bcd5fb7790789b790908663d"), QStringLiteral("1.12-SNAPSHOT")},
        {QStringLiteral("1420785ecbfed5aff4a586c5c9dd97eb"), QStringLiteral("1.12.2-SNAPSHOT")},
        {QStringLiteral("073f68e2fcb518b91fd0d99462441714"), QStringLiteral("1.6.2_03")},
        {QStringLiteral("10a15b52fc59b1bfb9c05b56de1097d6"), QStringLiteral("1.6.2_02")},
        {QStringLiteral("b52f90f08303edd3d4c374e268a5acf1"), QStringLiteral("1.6.2_04")},
        {QStringLiteral("ea747e24e03e24b7cad5bc8a246e0319"), QStringLiteral("1.6.2_01")},
        {QStringLiteral("55785ccc82c07ff0ba038fe24be63ea2"), QStringLiteral("1.7.10_01")},
        {QStringLiteral("63ada46e033d0cb6782bada09ad5ca4e"), QStringLiteral("1.7.10_04")},
        {QStringLiteral("7983e4b28217c9ae8569074388409c86"), QStringLiteral("1.7.10_03")},
        {QStringLiteral("c09882458d74fe0697c7681b8993097e"), QStringLiteral("1.7.10_02")},
        {QStringLiteral("db7235aefd407ac1fde09a7baba50839"), QStringLiteral("1.7.10_00")},
        {QStringLiteral("6e9028816027f53957bd8fcdfabae064"), QStringLiteral("1.8")},
        {QStringLiteral("5e732dc446f9fe2abe5f9decaec40cde"), QStringLiteral("1.10-SNAPSHOT")},
        {QStringLiteral("3a98b5ed95810bf164e71c1a53be568d"), QStringLiteral("1.11.2-SNAPSHOT")},
        {QStringLiteral("ba8e6285966d7d988a96496f48cbddaa"), QStringLiteral("1.8.9-SNAPSHOT")},
        {QStringLiteral("8524af3ac3325a82444cc75ae6e9112f"), QStringLiteral("1.11-SNAPSHOT")},
        {QStringLiteral("53639d52340479ccf206a04f5e16606f"), QStringLiteral("1.5.2_01")},
        {QStringLiteral("1fcdcf66ce0a0806b7ad8686afdce3f7"), QStringLiteral("1.6.4_00")},
        {QStringLiteral("531c116f71ae2b11033f9a11a0f8e668"), QStringLiteral("1.6.4_01")},
        {QStringLiteral("4009eeb99c9068f608d3483a6439af88"), QStringLiteral("1.7.2_03")},
        {QStringLiteral("66f343354b8417abce1a10d557d2c6e9"), QStringLiteral("1.7.2_04")},
        {QStringLiteral("ab554c21f28fbc4ae9b098bcb5f4cceb"), QStringLiteral("1.7.2_05")},
        {QStringLiteral("e1d76a05a3723920e2f80a5e66c45f16"), QStringLiteral("1.7.2_02")},
        {QStringLiteral("00318cb0c787934d523f63cdfe8ddde4"), QStringLiteral("1.9-SNAPSHOT")},
        {QStringLiteral("986fd1ee9525cb0dcab7609401cef754"), QStringLiteral("1.9.4-SNAPSHOT")},
        {QStringLiteral("571ad5e6edd5ff40259570c9be588bb5"), QStringLiteral("1.9.4")},
        {QStringLiteral("1cdd72f7232e45551f16cc8ffd27ccf3"), QStringLiteral("1.10.2-SNAPSHOT")},
        {QStringLiteral("8a7c21f32d77ee08b393dd3921ced8eb"), QStringLiteral("1.10.2")},
        {QStringLiteral("b9bef8abc8dc309069aeba6fbbe58980"), QStringLiteral("1.12.1-SNAPSHOT")},
    };
    return map;
}

// The Maven name ATLauncher libraries get: from the server path, from the file name, or made up.
QString libraryMavenName(const VersionLibrary& library)
{
    // Expects group, artifact, version and file as path pieces:
    // com/google/guava/guava/17.0/guava-17.0.jar loses its last piece, then gives the version
    // 17.0, the artifact guava and the group com.google.guava. With just three pieces the group
    // comes out empty, and isUsableMavenName() refuses that name later.
    const QStringList pieces = library.server.split(QLatin1Char('/'));
    if (!library.server.isEmpty() && pieces.size() >= 3) {
        QStringList rest = pieces.mid(0, pieces.size() - 1);
        const QString versionPart = rest.takeLast();
        const QString artifact = rest.takeLast();
        const QString group = rest.join(QLatin1Char('/')).replace(QLatin1Char('/'), QLatin1Char('.'));
        return group + QLatin1Char(':') + artifact + QLatin1Char(':') + versionPart;
    }
    // Names two known artifacts from their file: guava-17.0.jar splits at its last dash into guava
    // and 17.0, which gives com.google.guava:guava:17.0. A file such as foo-1.0-beta.jar splits
    // into foo-1.0 and beta, matches neither and falls through to the made-up name.
    if (library.file.contains(QLatin1Char('-'))) {
        const int dash = library.file.lastIndexOf(QLatin1Char('-'));
        const QString base = library.file.left(dash);
        const QString versionPart = library.file.mid(dash + 1).remove(QStringLiteral(".jar"));
        if (base == QLatin1String("guava"))
            return QStringLiteral("com.google.guava:guava:") + versionPart;
        if (base == QLatin1String("commons-lang3"))
            return QStringLiteral("org.apache.commons:commons-lang3:") + versionPart;
    }
    // The digest serves as the artifact, so jars with different content get different names
    // whatever their files are called. Without a digest the artifact part is empty, and
    // isUsableMavenName() turns the name down.
    return QStringLiteral("org.quorvik.atlauncher:") + library.md5 + QStringLiteral(":1");
}

// A name that can become a path below the libraries folder.
bool isUsableMavenName(const GradleSpecifier& spec)
{
    // Maven makes folders of the dots in a group, so two dots in a row would leave an empty folder
    // name in the path.
    return spec.isValid() && spec.hasSafeParts() && !spec.groupId().isEmpty() && !spec.artifactId().isEmpty() &&
           !spec.version().isEmpty() && !spec.groupId().contains(QStringLiteral(".."));
}

}  // namespace

PackInstallTask::PackInstallTask(UserInteractionSupport* support, QString packName, QString version, InstallMode installMode)
    : support(support), installMode(installMode), packName(std::move(packName)), versionName(std::move(version))
{
    // Nothing can be stopped before executeTask() has started a download. From there on each step
    // turns this on while something runs that abort() can reach, and off before it moves on.
    setAbortable(false);
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9]"));
    // The server's paths and the cache use the pack name reduced to letters and digits with its
    // case kept: "My Pack 2" becomes MyPack2. A name without any such character becomes empty,
    // which executeTask() refuses.
    packSafeName = QString(this->packName).replace(unsafe, QString());
}

PackInstallTask::~PackInstallTask()
{
    // Both workers write into the staging folder, which goes away once the task is gone.
    m_cancelled->store(true);
    // Disconnected before the waits, so that no finished or canceled handler runs on a task that
    // is being destroyed.
    extractWatcher.disconnect(this);
    modExtractWatcher.disconnect(this);
    // A future that was never assigned counts as finished, so these waits return at once when no
    // worker was started. A running worker stops at its next look at the flag set above.
    extractFuture.waitForFinished();
    modExtractFuture.waitForFinished();
}

// Stops whichever phase is running, tested in the order download, metadata load, worker. True
// means that the abort was taken on, not that the task has ended: only the metadata branch ends it
// right here, the other two end it through the handlers of the job or of the watcher.
bool PackInstallTask::abort()
{
    if (!isRunning() || !canAbort())
        return false;
    // A step that moves on resets job first, so a job still held here is the current one. A
    // finished job left in place would take the abort meant for the metadata load or the worker.
    if (job)
        return job->abort();
    if (m_gameVersionLoad) {
        // Stopped, the load leaves the metadata as it was; whatever needs the version next loads it again.
        const Task::Ptr load = std::exchange(m_gameVersionLoad, nullptr);
        // Cut off before the load is stopped: its finished signal would otherwise enter
        // onGameVersionLoaded() while this method is still ending the task.
        disconnect(load.get(), nullptr, this, nullptr);
        if (load->isRunning() && load->canAbort())
            load->abort();
        setAbortable(false);
        emitAborted();
        return true;
    }
    if (m_extracting) {
        // The worker stops at its next entry; its end reports the task as aborted.
        m_cancelled->store(true);
        // Turned off at once, so that a second abort is refused while the worker winds down.
        setAbortable(false);
        return true;
    }
    return false;
}

// Made absolute so that paths below it can be compared as text, as deleteExistingFiles() does, and
// so that the worker threads do not depend on the current folder.
QString PackInstallTask::gameFolder() const
{
    return FS::PathCombine(QFileInfo(m_stagingPath).absoluteFilePath(), QStringLiteral("minecraft"));
}

// Starts the chain by fetching the version's manifest, Configs.json. This method returns while the
// download runs; everything after it hangs on the signals of the job.
void PackInstallTask::executeTask()
{
    qDebug() << "PackInstallTask::executeTask:" << QThread::currentThreadId();
    // The version goes into server and cache paths: it has to stay one path segment.
    if (!isPlainName(versionName) || packSafeName.isEmpty()) {
        emitFailed(tr("The pack version \"%1\" of %2 is not a name the launcher can fetch.").arg(versionName, packName));
        return;
    }
    job.reset(new NetJob(QStringLiteral("ATLauncher::VersionFetch"), network()));
    // For the pack "My Pack 2" in version 1.2 the path is packs/MyPack2/versions/1.2/Configs.json.
    // arg() with two texts fills both places in one pass, so a "%2" within the first text would
    // not be taken for a placeholder.
    const QUrl url(serverBase() + QStringLiteral("packs/%1/versions/%2/Configs.json").arg(packSafeName, versionName));
    auto [download, response] = Net::ApiDownload::makeByteArray(url, Net::Resend::Safe);
    // Read into memory: a larger manifest is refused.
    download->addValidator(new Net::SizeLimitValidator(16 * 1024 * 1024, tr("The pack manifest is too large.")));
    job->addNetAction(download);
    // The buffer is captured under a new name because C++17 does not let a lambda capture a
    // structured binding directly. The captured pointer keeps the bytes alive until they are
    // parsed.
    connect(job.get(), &NetJob::succeeded, this, [this, response = response] { onDownloadSucceeded(response); });
    connect(job.get(), &NetJob::failed, this, &PackInstallTask::onDownloadFailed);
    connect(job.get(), &NetJob::aborted, this, &PackInstallTask::onDownloadAborted);
    setAbortable(true);
    job->start();
}

// Reads the manifest, shows the pack's message for this kind of install and starts loading the
// metadata of the Minecraft version that the manifest names.
void PackInstallTask::onDownloadSucceeded(const std::shared_ptr<QByteArray>& responsePtr)
{
    qDebug() << "PackInstallTask::onDownloadSucceeded:" << QThread::currentThreadId();
    // The pack's message waits in its own event loop; nothing stops it.
    setAbortable(false);
    // Taken out before job.reset(): responsePtr refers to the pointer held by the lambda of the
    // connection, which can go away together with the job.
    const QByteArray data = std::move(*responsePtr);
    job.reset();

    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning() << "Error while parsing JSON response from ATLauncher at" << parseError.offset << "reason:" << parseError.errorString();
        qWarning() << data;
        emitFailed(tr("Could not understand pack manifest:\n") + parseError.errorString());
        return;
    }
    // Read into a scratch value, so that version only ever takes a manifest that was read to its
    // end; loadVersion() may throw half way through a bad one.
    PackVersion scratch;
    try {
        // object() is empty when the top level of the document is something else, such as an
        // array, so such a manifest arrives here as one without keys.
        loadVersion(scratch, doc.object());
    } catch (const Json::JsonException& e) {
        emitFailed(tr("Could not understand pack manifest:\n") + e.cause());
        return;
    }
    version = scratch;

    QString message;
    bool resetDirectory = false;
    switch (installMode) {
        case InstallMode::Install:
            message = version.messages.install;
            break;
        case InstallMode::Reinstall:
        case InstallMode::Update:
            // Reinstall and update share the update message and both need the old files cleared.
            // The clearing is only noted here and waits until the Minecraft metadata is at hand.
            message = version.messages.update;
            resetDirectory = true;
            break;
        default:
            emitFailed(tr("Unsupported installation mode"));
            return;
    }
    if (!message.isEmpty())
        support->displayMessage(message);

    Meta::Index* index = metadataIndex();
    if (!index) {
        emitFailed(tr("Failed to get local metadata index for '%1' v%2").arg(QStringLiteral("net.minecraft"), version.minecraft));
        return;
    }
    // A step of its own rather than a wait in a nested loop, so that Abort reaches it.
    m_gameVersionLoad = index->loadVersion(QStringLiteral("net.minecraft"), version.minecraft, Net::Mode::Online);
    // Connected to finished and not to succeeded: onGameVersionLoaded() judges by the metadata
    // itself, so a load that fails still lets the install go on if the version is loaded already.
    connect(m_gameVersionLoad.get(), &Task::finished, this, [this, resetDirectory] { onGameVersionLoaded(resetDirectory); });
    setAbortable(true);
    m_gameVersionLoad->start();
}

// Goes on once the metadata load has ended, well or not. resetDirectory travels through the
// connection's lambda from the choice of the install mode to this point.
void PackInstallTask::onGameVersionLoaded(bool resetDirectory)
{
    setAbortable(false);
    m_gameVersionLoad.reset();
    // The end of the load can arrive after the task was ended in another way; no further step may
    // start then.
    if (!isRunning())
        return;
    // The metadata gives a placeholder for a version it does not list: that is no game version.
    Meta::Index* index = metadataIndex();
    minecraftVersion = index ? index->get(QStringLiteral("net.minecraft"), version.minecraft) : nullptr;
    if (!minecraftVersion || !minecraftVersion->isFullyLoaded()) {
        minecraftVersion.reset();
        emitFailed(tr("Failed to get local metadata index for '%1' v%2").arg(QStringLiteral("net.minecraft"), version.minecraft));
        return;
    }

    // Files are deleted only now, with the manifest read and the game version known, so a failure
    // before this point leaves them as they were. It also has to come before the first unpacking,
    // which would otherwise lose its new files.
    if (resetDirectory)
        deleteExistingFiles();

    // A pack without configuration files goes straight to its mods. Otherwise extractConfigs()
    // calls downloadMods() once the archive is unpacked.
    if (version.noConfigs)
        downloadMods();
    else
        installConfigs();
}

// Fetches Configs.zip into the download cache and then calls extractConfigs(). A SHA-1 digest in
// the manifest is checked for its form before the download and for the content by the validator;
// an empty one is allowed and means that the content is not compared with anything.
void PackInstallTask::installConfigs()
{
    qDebug() << "PackInstallTask::installConfigs:" << QThread::currentThreadId();
    setStatus(tr("Downloading configs..."));
    if (!version.configs.sha1.isEmpty() && !isHexDigest(version.configs.sha1, 40)) {
        emitFailed(tr("The pack gives its configuration archive the malformed SHA-1 digest \"%1\".").arg(version.configs.sha1));
        return;
    }
    auto cache = services() ? services()->metacache() : nullptr;
    MetaEntry::Ptr entry =
        cache ? cache->resolveEntry(kCacheBase, QStringLiteral("Configs/%1/%2.zip").arg(packSafeName, versionName)) : nullptr;
    if (!entry || entry->getFullPath().isEmpty()) {
        emitFailed(tr("The download cache has no place for the pack's configuration archive."));
        return;
    }
    // The cache may hold an archive of this pack and version from an earlier install; marking the
    // entry stale keeps that copy from being taken as current.
    entry->setStale(true);

    job.reset(new NetJob(tr("Config download"), network()));
    const QUrl url(serverBase() + QStringLiteral("packs/%1/versions/%2/Configs.zip").arg(packSafeName, versionName));
    auto download = Net::ApiDownload::makeCached(url, entry, Net::Resend::Safe);
    if (!version.configs.sha1.isEmpty())
        download->addValidator(new Net::ChecksumValidator(QCryptographicHash::Sha1, version.configs.sha1));
    job->addNetAction(download);
    // Kept in the task because extractConfigs() runs from a later signal, when entry is out of
    // scope.
    archivePath = entry->getFullPath();

    connect(job.get(), &NetJob::succeeded, this, [this] {
        setAbortable(false);
        job.reset();
        extractConfigs();
    });
    connect(job.get(), &NetJob::failed, this, [this](const QString& reason) {
        setAbortable(false);
        job.reset();
        emitFailed(reason);
    });
    connect(job.get(), &NetJob::progress, this, [this](qint64 current, qint64 total) {
        setAbortable(true);
        setProgress(current, total);
    });
    connect(job.get(), &NetJob::stepProgress, this, &PackInstallTask::propagateStepProgress);
    connect(job.get(), &NetJob::aborted, this, [this] {
        setAbortable(false);
        job.reset();
        emitAborted();
    });
    setAbortable(true);
    job->start();
}

// Unpacks the downloaded archive into the game folder on a pool thread. The watcher's handler then
// runs in the task's own thread and either ends the task or calls downloadMods().
void PackInstallTask::extractConfigs()
{
    qDebug() << "PackInstallTask::extractConfigs:" << QThread::currentThreadId();
    setStatus(tr("Extracting configs..."));
    // The worker gets copies and shared pointers instead of the task itself, so it reads no member
    // while the task's thread goes on.
    const QString archive = archivePath;
    const QString target = gameFolder();
    const qint64 budget = m_maxExtractedSize;
    auto cancelled = m_cancelled;
    auto refused = m_refusedFiles;
    extractFuture = QtConcurrent::run(QThreadPool::globalInstance(), [archive, target, budget, cancelled, refused] {
        // unpack() counts its budget down, so it needs a variable that can change; the captured
        // budget is constant inside the lambda.
        qint64 left = budget;
        if (!FS::ensureFolderPathExists(target))
            return QObject::tr("Could not create the folder %1.").arg(target);
        const QString problem = unpack(archive, QStringLiteral("Configs.zip"), QString(), target, left, cancelled.get());
        // Files taken out again here are remembered in the shared list, from which install() makes
        // its warnings. The worker is done before install() reads the list, and the two workers of
        // a task run one after the other, so the list needs no lock.
        if (problem.isEmpty())
            refused->append(Override::removeUnlistedFiles(target));
        return problem;
    });
    connect(&extractWatcher, &QFutureWatcher<QString>::finished, this, [this] {
        m_extracting = false;
        setAbortable(false);
        // A canceled future has no result to read, and its canceled signal ends the task by
        // itself.
        if (extractFuture.isCanceled())
            return;
        // Tested before the result. An abort that arrives after the last entry was written counts
        // as well, although the archive was unpacked whole.
        if (m_cancelled->load()) {
            emitAborted();
            return;
        }
        const QString problem = extractFuture.result();
        // Without its configuration files the pack would start broken.
        if (!problem.isEmpty()) {
            emitFailed(tr("The pack's configuration archive could not be unpacked:\n") + problem);
            return;
        }
        downloadMods();
    });
    connect(&extractWatcher, &QFutureWatcher<QString>::canceled, this, &PackInstallTask::emitAborted);
    // Given to the watcher after the connections are made, since a quick worker could otherwise
    // finish unseen.
    extractWatcher.setFuture(extractFuture);
    // The watcher delivers its signals through the event loop, so the handler that clears this
    // flag cannot run before the flag is set.
    m_extracting = true;
    setAbortable(true);
}

// Clears what an earlier install left in the game folder: a few fixed folders and whatever the
// manifest lists, except for the kept files and folders. All paths are collected first and deleted
// afterwards, so no folder changes while it is being walked.
void PackInstallTask::deleteExistingFiles()
{
    setStatus(tr("Deleting existing files..."));
    const QString root = gameFolder();

    QList<VersionDelete> deleteFiles;
    // Written in the manifest's own form, a base and a target with "%s%" as separator, so that
    // fixed and listed entries take the same way through resolve().
    QList<VersionDelete> deleteFolders = {{QStringLiteral("root"), QStringLiteral("mods%s%")},
                                          {QStringLiteral("root"), QStringLiteral("configs%s%")},
                                          {QStringLiteral("root"), QStringLiteral("bin%s%")}};
    deleteFiles.append(version.deletes.files);
    deleteFolders.append(version.deletes.folders);
    // The manifest's entries are added to these, so a pack can extend what is kept but cannot take
    // one of these entries away.
    QList<VersionKeep> keepFiles = {{QStringLiteral("root"), QStringLiteral("mods%s%PortalGunSounds.pak")},
                                    {QStringLiteral("root"), QStringLiteral("config%s%NEI.cfg")},
                                    {QStringLiteral("root"), QStringLiteral("options.txt")},
                                    {QStringLiteral("root"), QStringLiteral("servers.dat")}};
    QList<VersionKeep> keepFolders = {{QStringLiteral("root"), QStringLiteral("mods%s%rei_minimap%s%")},
                                      {QStringLiteral("root"), QStringLiteral("mods%s%VoxelMods%s%")}};
    keepFiles.append(version.keeps.files);
    keepFolders.append(version.keeps.folders);

    // A target that leads out of the game folder resolves to nothing and is left alone.
    auto resolve = [&root](const QString& base, const QString& target) {
        // An unknown base is only warned about and then treated like "root".
        QString folder = root;
        if (base == QLatin1String("config"))
            folder = FS::PathCombine(root, QStringLiteral("config"));
        else if (base != QLatin1String("root"))
            qWarning() << "Unrecognised base path" << base;
        const QString path = FS::PathCombine(folder, separators(target));
        // The game folder itself passes this test, and the loops below treat it differently: an
        // entry for a file skips it, while an entry for a folder may name it and then has all its
        // contents looked through.
        if (path != root && !path.startsWith(root + QLatin1Char('/')))
            return QString();
        return path;
    };

    QSet<QString> keptFiles;
    QStringList keptFolders;
    for (const VersionKeep& keep : std::as_const(keepFiles)) {
        const QString path = resolve(keep.base, keep.target);
        if (!path.isEmpty())
            keptFiles.insert(path);
    }
    for (const VersionKeep& keep : std::as_const(keepFolders)) {
        const QString path = resolve(keep.base, keep.target);
        if (!path.isEmpty())
            keptFolders.append(path);
    }
    // Files are kept by their whole path and folders by the start of the path, so everything below
    // a kept folder is kept with it.
    auto isKept = [&](const QString& path) {
        if (keptFiles.contains(path))
            return true;
        for (const QString& folder : std::as_const(keptFolders)) {
            if (path.startsWith(folder))
                return true;
        }
        return false;
    };
    // A folder holding a kept entry stays, only its other contents go.
    auto holdsKept = [&](const QString& folder) {
        // If the manifest keeps mods/a/b.cfg, the folder mods/a is still collected, because it is
        // not a kept path itself. Deleting it would take b.cfg along, so this test has to find the
        // kept file beneath it.
        const QString prefix = folder + QLatin1Char('/');
        for (const QString& kept : std::as_const(keptFiles)) {
            if (kept.startsWith(prefix))
                return true;
        }
        for (const QString& kept : std::as_const(keptFolders)) {
            if (kept.startsWith(prefix))
                return true;
        }
        return false;
    };

    QSet<QString> collected;
    for (const VersionDelete& entry : std::as_const(deleteFiles)) {
        const QString path = resolve(entry.base, entry.target);
        if (path.isEmpty() || path == root)
            continue;
        if (!isKept(path))
            collected.insert(path);
    }
    for (const VersionDelete& entry : std::as_const(deleteFolders)) {
        const QString path = resolve(entry.base, entry.target);
        // A folder that is a link is left alone, since its contents lie elsewhere.
        if (path.isEmpty() || !QFileInfo(path).isDir() || QFileInfo(path).isSymLink())
            continue;
        // Collects what lies below the folder, not the folder itself. Nested entries are listed
        // too, and a linked folder inside is listed as one entry but not entered.
        QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString found = it.next();
            if (!isKept(found))
                collected.insert(found);
        }
    }
    // A QSet has no order: a folder may be deleted before the entries that were collected from
    // inside it, and their paths are then already gone when their turn comes.
    for (const QString& path : std::as_const(collected)) {
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink() && holdsKept(path))
            continue;
        FS::deletePath(path);
    }
}

// Gives the folder below the game folder for a type of mod. An empty answer has two readings: for
// the type of the mod itself it means that the file is not placed, while for the inner types
// extractTo and decompType it means the game folder itself.
QString PackInstallTask::getDirForModType(ModType type, const QString& raw) const
{
    switch (type) {
        case ModType::Root:
            return {};
        // For Forge the folder only serves to make isPlaced() true: placeMod() records the
        // component and returns before anything would be copied there.
        case ModType::Forge:
        case ModType::Jar:
            return QStringLiteral("jarmods");
        case ModType::Mods:
            return QStringLiteral("mods");
        case ModType::Flan:
            return QStringLiteral("Flan");
        // For a pack on Minecraft 1.7.10 this gives mods/1.7.10.
        case ModType::Dependency:
            return FS::PathCombine(QStringLiteral("mods"), version.minecraft);
        case ModType::Ic2Lib:
            return FS::PathCombine(QStringLiteral("mods"), QStringLiteral("ic2"));
        case ModType::DenLib:
            return FS::PathCombine(QStringLiteral("mods"), QStringLiteral("denlib"));
        case ModType::Coremods:
            return QStringLiteral("coremods");
        case ModType::MCPC:
            return {};
        case ModType::Plugins:
            return QStringLiteral("plugins");
        case ModType::Extract:
        case ModType::Decomp:
            return {};
        case ModType::TexturePack:
            return QStringLiteral("texturepacks");
        case ModType::ResourcePack:
            return QStringLiteral("resourcepacks");
        case ModType::ShaderPack:
            return QStringLiteral("shaderpacks");
        case ModType::TexturePackExtract:
        case ModType::ResourcePackExtract:
            return {};
        case ModType::Millenaire:
            qWarning() << "Unsupported mod type: " + raw;
            return {};
        case ModType::Unknown:
            return {};
    }
    return {};
}

// Asks which optional mods are wanted, queues the mods that can be fetched, has the user supply
// those that need a browser, and adds the loader and the libraries before it starts the job. Where
// one of the helpers makes this method return early, that helper has already ended the task.
void PackInstallTask::downloadMods()
{
    qDebug() << "PackInstallTask::installMods:" << QThread::currentThreadId();

    QVector<VersionMod> optionalMods;
    for (const VersionMod& mod : std::as_const(version.mods)) {
        if (mod.optional)
            optionalMods.append(mod);
    }
    QVector<QString> selectedMods;
    if (!optionalMods.isEmpty()) {
        setStatus(tr("Selecting optional mods..."));
        // No value means that the user backed out, which ends the task. An empty list is a valid
        // answer: none of the optional mods is wanted.
        const std::optional<QVector<QString>> chosen = support->chooseOptionalMods(version, optionalMods);
        if (!chosen) {
            emitAborted();
            return;
        }
        selectedMods = *chosen;
    }

    setStatus(tr("Downloading mods..."));
    jarmods.clear();
    installedMods.clear();
    job.reset(new NetJob(tr("Mod download"), network()));

    QList<VersionMod> blockedMods;
    for (const VersionMod& mod : std::as_const(version.mods)) {
        // Passed over before the checks that follow, so a bad entry for a mod the client does not
        // use cannot stop the install.
        if (!mod.client)
            continue;
        if (mod.optional && !selectedMods.contains(mod.name))
            continue;

        // All entries are looked at before the job starts, so a malformed one fails the install
        // before any mod has been downloaded.
        if (!mod.md5.isEmpty() && !isHexDigest(mod.md5, 32)) {
            emitFailed(tr("The pack gives the mod %1 the malformed MD5 digest \"%2\".").arg(mod.name, mod.md5));
            return;
        }
        if (mod.type == ModType::Unknown) {
            emitFailed(tr("Unknown mod type: %1").arg(mod.typeRaw));
            return;
        }
        // Only the types Extract and Decomp use an inner type, so an unknown one on any other mod
        // is of no concern.
        if (mod.type == ModType::Extract && mod.extractTo == ModType::Unknown) {
            emitFailed(tr("Unknown mod type: %1").arg(mod.extractToRaw));
            return;
        }
        if (mod.type == ModType::Decomp && mod.decompType == ModType::Unknown) {
            emitFailed(tr("Unknown mod type: %1").arg(mod.decompTypeRaw));
            return;
        }

        QString address;
        switch (mod.download) {
            case DownloadType::Server:
                address = serverBase() + mod.url;
                break;
            case DownloadType::Direct:
                address = mod.url;
                break;
            case DownloadType::Browser:
                blockedMods.append(mod);
                // Goes on with the next mod, past the queueMod() call below: there is no address
                // to fetch from, and placeMod() follows once the user has supplied the file.
                continue;
            case DownloadType::Unknown:
                emitFailed(tr("Unknown download type: %1").arg(mod.downloadRaw));
                return;
        }
        if (!queueMod(mod, address))
            return;
    }

    if (!blockedMods.isEmpty()) {
        // A name that would be refused once supplied is refused before the user looks for the file.
        for (const VersionMod& mod : std::as_const(blockedMods)) {
            if (isPlaced(mod) && !hasPlainFileName(mod))
                return;
        }
        QList<BlockedMod> blocked;
        for (const VersionMod& mod : std::as_const(blockedMods)) {
            BlockedMod entry;
            entry.name = mod.file;
            entry.websiteUrl = mod.url;
            entry.hash = mod.md5;
            blocked.append(entry);
        }
        qWarning() << "Blocked mods found, displaying mod list";
        PackInstallQuestions* questions = PackInstallQuestions::installed();
        // With nobody there to ask, the install ends as aborted, just as when the user declines.
        if (!questions || !questions->supplyBlockedFilesWithHash(nullptr, blocked, QStringLiteral("md5"))) {
            job.reset();
            emitAborted();
            return;
        }
        qDebug() << "Post dialog blocked mods list:" << blocked;
        // The dialog may not reorder the list: each entry answers for the mod at its position.
        for (int i = 0; i < blocked.size() && i < blockedMods.size(); ++i) {
            const BlockedMod& entry = blocked.at(i);
            // A file that was not supplied does not end the install. It is logged and left out,
            // and since placeMod() is not called, the mod is missing from installedMods too, which
            // install() consults.
            if (!entry.matched || entry.localPath.isEmpty()) {
                qWarning() << entry.name << "was not matched to a local file, skipping copy";
                logWarning(tr("The file %1 was not supplied and is left out.").arg(entry.name));
                continue;
            }
            if (!placeMod(blockedMods.at(i), entry.localPath))
                return;
        }
    }

    // After every mod is placed and the loader is chosen: a Forge mod and the loader bring the
    // libraries that decide which of the pack's are needed.
    if (!chooseLoader() || !queueLibraries())
        return;

    connect(job.get(), &NetJob::succeeded, this, &PackInstallTask::onModsDownloaded);
    connect(job.get(), &NetJob::progress, this, [this](qint64 current, qint64 total) {
        setDetails(tr("%1 out of %2 complete").arg(current).arg(total));
        setAbortable(true);
        setProgress(current, total);
    });
    connect(job.get(), &NetJob::stepProgress, this, &PackInstallTask::propagateStepProgress);
    connect(job.get(), &NetJob::failed, this, [this](const QString& reason) {
        setAbortable(false);
        job.reset();
        emitFailed(reason);
    });
    connect(job.get(), &NetJob::aborted, this, [this] {
        setAbortable(false);
        job.reset();
        emitAborted();
    });
    setAbortable(true);
    job->start();
}

// Queues the download of one mod into the cache and records its placement at once. The file is not
// there yet at that time, which is fine because placeMod() only notes work for the time after the
// job. False means that the task has failed already.
bool PackInstallTask::queueMod(const VersionMod& mod, const QString& address)
{
    const QUrl url(address);
    // Comes before the question whether the mod is placed at all, so a bad address fails the
    // install even for a file that would not be fetched.
    if (!Net::isWebAddress(url)) {
        emitFailed(tr("The download address of the mod %1 is not a web address: %2").arg(mod.name, address));
        return false;
    }
    // Files that are neither unpacked nor placed anywhere are not fetched at all.
    if (!isPlaced(mod))
        return true;
    if (!hasPlainFileName(mod))
        return false;
    const QFileInfo fileInfo(ModPlatform::storedFileName(mod.file));
    // Without a digest the address tells apart files of one name.
    const QString key = mod.md5.isEmpty()
                            ? QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex())
                            : mod.md5.toLower();
    // The file foo.v2.jar with the key abc is cached as foo.v2-abc.jar: completeBaseName() runs up
    // to the last dot and suffix() begins after it. The key gives files of one name but different
    // content separate entries.
    const QString cacheName = fileInfo.completeBaseName() + QLatin1Char('-') + key + QLatin1Char('.') + fileInfo.suffix();
    auto cache = services() ? services()->metacache() : nullptr;
    MetaEntry::Ptr entry = cache ? cache->resolveEntry(kCacheBase, cacheName) : nullptr;
    if (!entry || entry->getFullPath().isEmpty()) {
        emitFailed(tr("The download cache has no place for the mod %1.").arg(mod.name));
        return false;
    }
    entry->setStale(true);
    const QString localPath = entry->getFullPath();

    // Direct addresses lead anywhere: they get a plain download, without any API headers.
    auto download = mod.download == DownloadType::Direct ? Net::Download::makeCached(url, entry, Net::Resend::Safe)
                                                         : Net::ApiDownload::makeCached(url, entry, Net::Resend::Safe);
    if (!mod.md5.isEmpty())
        download->addValidator(new Net::ChecksumValidator(QCryptographicHash::Md5, mod.md5));
    job->addNetAction(download);
    qDebug() << "Will download" << url << "to" << localPath;
    return placeMod(mod, localPath);
}

// Archive types count as placed whatever folder they name, because an empty folder means the game
// folder for them. For any other type an empty folder means that the file has no place.
bool PackInstallTask::isPlaced(const VersionMod& mod) const
{
    const bool archive = mod.type == ModType::Extract || mod.type == ModType::TexturePackExtract ||
                         mod.type == ModType::ResourcePackExtract || mod.type == ModType::Decomp;
    return archive || !getDirForModType(mod.type, mod.typeRaw).isEmpty();
}

// Reports the failure itself, so a caller that gets false has only to return. The check runs for
// supplied files before the user is asked and for every placed file again in placeMod().
bool PackInstallTask::hasPlainFileName(const VersionMod& mod)
{
    // Every file lands under its own name below its folder, stored as every installer stores a name
    // from outside: a name with a path in it could go anywhere, a hidden one no page would list.
    if (!ModPlatform::storedFileName(mod.file).isEmpty())
        return true;
    emitFailed(tr("The pack's mod %1 has the file name \"%2\", which is not a plain file name.").arg(mod.name, mod.file));
    return false;
}

// Decides where a downloaded or supplied file goes and records it for extractMods(), which does
// the work later on a pool thread. True also covers a mod that is not placed; false means that the
// task has failed already.
bool PackInstallTask::placeMod(const VersionMod& mod, const QString& localPath)
{
    if (!isPlaced(mod))
        return true;
    if (!hasPlainFileName(mod))
        return false;
    const QString game = gameFolder();
    if (mod.type == ModType::Extract || mod.type == ModType::TexturePackExtract || mod.type == ModType::ResourcePackExtract) {
        QString folder;
        if (mod.type == ModType::Extract)
            folder = getDirForModType(mod.extractTo, mod.extractToRaw);
        else if (mod.type == ModType::TexturePackExtract)
            folder = FS::PathCombine(QStringLiteral("texturepacks"), QStringLiteral("extracted"));
        else
            folder = FS::PathCombine(QStringLiteral("resourcepacks"), QStringLiteral("extracted"));
        // An empty folder unpacks into the game folder itself.
        const QString target = folder.isEmpty() ? game : FS::PathCombineSafe(game, folder);
        if (target.isEmpty()) {
            emitFailed(tr("The pack's mod %1 would be unpacked outside the instance folder.").arg(mod.name));
            return false;
        }
        // The target comes first, since the worker reads it back from the key. The subfolder and
        // the archive path follow so that several archives, or several parts of one, can go to the
        // same target without replacing each other in the map, while the very same work recorded
        // twice is done once. The map is walked in the order of its keys, not in that of the
        // manifest.
        modsToExtract.insert(target + QLatin1Char('\n') + mod.extractFolder + QLatin1Char('\n') + localPath, ArchiveWork{localPath, mod});
        // Also read by install(), which takes the pack's main class and arguments only if the mod
        // they depend on is in this list.
        installedMods.append(mod.name);
        return true;
    }
    if (mod.type == ModType::Decomp) {
        const QString folder = getDirForModType(mod.decompType, mod.decompTypeRaw);
        // An empty folder stands for the game folder and is allowed; only a named one can lead out
        // of it.
        if (folder.isEmpty() ? false : FS::PathCombineSafe(game, folder).isEmpty()) {
            emitFailed(tr("The pack's mod %1 would be unpacked outside the instance folder.").arg(mod.name));
            return false;
        }
        // The file takes the last part of its path in the archive as its name: in a folder whose
        // page lists its files, that name is stored as every named file is.
        QString relative = QDir::cleanPath(FS::PathCombine(folder, mod.decompFile));
        // For the folder mods and the file a/b.jar, relative is mods/a/b.jar and landing is
        // mods/a. The file can thus land deeper than its type's folder, so it is landing that
        // decides whether the name has to be a stored one.
        const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
        const QString landing = slash < 0 ? QString() : relative.left(slash);
        if (ModPlatform::isListedFolder(landing)) {
            const QString stored = ModPlatform::storedFileName(relative.mid(slash + 1));
            if (stored.isEmpty()) {
                emitFailed(tr("The pack's mod %1 has the file name \"%2\", which is not a plain file name.").arg(mod.name, mod.decompFile));
                return false;
            }
            relative = landing + QLatin1Char('/') + stored;
        }
        const QString target = FS::PathCombineSafe(game, relative);
        // The file's own check (isPathTraversal) runs with the extraction; an escaping folder fails here.
        modsToDecomp.insert((target.isEmpty() ? FS::PathCombine(game, folder, mod.decompFile) : target) + QLatin1Char('\n') + localPath,
                            ArchiveWork{localPath, mod});
        installedMods.append(mod.name);
        return true;
    }

    const QString folder = getDirForModType(mod.type, mod.typeRaw);
    if (folder.isEmpty())
        return true;
    const QString target = FS::PathCombineSafe(game, FS::PathCombine(folder, ModPlatform::storedFileName(mod.file)));
    if (target.isEmpty() || FS::PathCombineSafe(game, folder).isEmpty()) {
        emitFailed(tr("The pack's mod %1 would be placed outside the instance folder.").arg(mod.name));
        return false;
    }
    installedMods.append(mod.name);
    // Forge is installed as a component from the launcher's metadata, in the version the manifest
    // names for this mod, and not by copying the file.
    if (mod.type == ModType::Forge) {
        componentsToInstall.insert(QStringLiteral("net.minecraftforge"), loadedVersion(QStringLiteral("net.minecraftforge"), mod.version));
        return true;
    }
    // A jar mod is recorded twice: the copy puts the file into the staging folder, and the list
    // tells install() which jars to add to the components. The list keeps the order in which the
    // mods were placed.
    if (mod.type == ModType::Jar) {
        qDebug() << "Jarmod: " + target;
        jarmods.append(target);
    }
    // Keyed by the target, so of two mods with one file name in one folder the one placed later
    // wins.
    modsToCopy.insert(target, localPath);
    return true;
}

// Adds the pack's libraries to the job that fetches the mods, so that they are checked and in
// place early. Those passed over here are not lost: createLibrariesComponent() still writes each
// included library and its address into the component.
bool PackInstallTask::queueLibraries()
{
    const std::optional<QList<PackLibrary>> included = includedLibraries();
    if (!included)
        return false;
    // Checked by their digests, into the cache entry the game update reads.
    auto cache = services() ? services()->metacache() : nullptr;
    for (const PackLibrary& entry : *included) {
        const VersionLibrary& library = entry.library;
        if (library.md5.isEmpty())
            continue;
        if (!isHexDigest(library.md5, 32)) {
            emitFailed(tr("The pack gives the library %1 the malformed MD5 digest \"%2\".").arg(library.file, library.md5));
            return false;
        }
        MetaEntry::Ptr cached = cache ? cache->resolveEntry(QStringLiteral("libraries"), entry.name.storagePath()) : nullptr;
        // Unlike for a mod, a missing place in the cache is no failure, as the library is still
        // listed in the component.
        if (!cached || cached->getFullPath().isEmpty())
            continue;
        // The libraries folder is shared: a jar already there serves other instances, which
        // trust it by their own digests, so the pack's bytes never replace it.
        const QFileInfo shared(cached->getFullPath());
        if (shared.exists() || shared.isSymLink()) {
            qDebug() << "Keeping the shared library" << shared.filePath() << "for" << library.file;
            continue;
        }
        cached->setStale(true);
        auto download = Net::Download::makeCached(QUrl(entry.address), cached, Net::Resend::Safe, Net::NetRequest::Option::EternalEntry);
        download->addValidator(new Net::ChecksumValidator(QCryptographicHash::Md5, library.md5));
        job->addNetAction(download);
    }
    return true;
}

// Copies the recorded work and hands it to a pool thread, now that the downloads are in the cache.
// With nothing recorded it goes straight on to install().
void PackInstallTask::onModsDownloaded()
{
    qDebug() << "PackInstallTask::onModsDownloaded:" << QThread::currentThreadId();
    setAbortable(false);
    job.reset();
    if (modsToExtract.isEmpty() && modsToDecomp.isEmpty() && modsToCopy.isEmpty()) {
        install();
        return;
    }
    setStatus(tr("Extracting mods..."));
    // The worker walks its own copies and not the members. Qt containers share their data until
    // one side changes it, so the copies cost little.
    const auto toExtract = modsToExtract;
    const auto toDecomp = modsToDecomp;
    const auto toCopy = modsToCopy;
    const QString game = gameFolder();
    const qint64 budget = m_maxExtractedSize;
    auto cancelled = m_cancelled;
    auto refused = m_refusedFiles;
    modExtractFuture = QtConcurrent::run(QThreadPool::globalInstance(), [toExtract, toDecomp, toCopy, game, budget, cancelled, refused] {
        const QString problem = extractMods(toExtract, toDecomp, toCopy, game, budget, cancelled);
        // Named files were checked when they were placed; what the unpacked archives brought was not.
        if (problem.isEmpty() && !toExtract.isEmpty())
            refused->append(Override::removeUnlistedFiles(game));
        return problem;
    });
    connect(&modExtractWatcher, &QFutureWatcher<QString>::finished, this, &PackInstallTask::onModsExtracted);
    connect(&modExtractWatcher, &QFutureWatcher<QString>::canceled, this, &PackInstallTask::emitAborted);
    modExtractWatcher.setFuture(modExtractFuture);
    m_extracting = true;
    setAbortable(true);
}

// Runs on a pool thread and works on its arguments alone; an empty answer means done. Whole
// archives come first, then single files out of archives, then plain copies, so a copied mod
// replaces a file of its name that an archive brought. One size budget covers all archives
// together, while copies are not counted.
QString PackInstallTask::extractMods(const QMap<QString, ArchiveWork>& toExtract,
                                     const QMap<QString, ArchiveWork>& toDecomp,
                                     const QMap<QString, QString>& toCopy,
                                     const QString& gameFolder,
                                     qint64 maxSize,
                                     std::shared_ptr<std::atomic_bool> cancelled)
{
    qDebug() << "PackInstallTask::extractMods:" << QThread::currentThreadId();
    qint64 budget = maxSize;
    if (!FS::ensureFolderPathExists(gameFolder))
        return QObject::tr("Could not create the folder %1.").arg(gameFolder);

    // The keys begin with the target, worked out when the work was recorded.
    for (auto it = toExtract.cbegin(); it != toExtract.cend(); ++it) {
        // Looked at before each piece of work. Within an archive, unpack() passes the same flag
        // on, so a large one does not have to be finished first.
        if (cancelled->load())
            return QObject::tr("Cancelled.");
        const VersionMod& mod = it->mod;
        const QString target = it.key().section(QLatin1Char('\n'), 0, 0);
        QString subFolder;
        // Only the type Extract takes a part of its archive. For texture and resource packs
        // subFolder stays empty and the archive is unpacked whole.
        if (mod.type == ModType::Extract) {
            subFolder = mod.extractFolder;
            // The manifest may write the folder as /config, meaning from the root of the archive;
            // without its slash it is the same relative path as config.
            if (subFolder.startsWith(QLatin1Char('/')))
                subFolder.remove(0, 1);
            if (isPathTraversal(target, subFolder)) {
                qWarning() << "Blocked path traversal in" << mod.extractFolder;
                return QObject::tr("The mod %1 names the folder \"%2\", which lies outside its archive.").arg(mod.name, mod.extractFolder);
            }
        }
        qDebug() << "Extracting " + mod.file + " to " + target;
        // An archive without entries counts as done and not as damaged.
        if (QFileInfo(it->archive).size() == kEmptyZipSize)
            continue;
        // The folder is made first, so that staysInside() judges the target itself and not merely
        // its nearest existing parent.
        if (!FS::ensureFolderPathExists(target) || !staysInside(gameFolder, target))
            return QObject::tr("The mod %1 would be unpacked outside the instance folder.").arg(mod.name);
        const QString problem = unpack(it->archive, mod.file, subFolder, target, budget, cancelled.get());
        // The first problem ends the whole run. What was unpacked until then stays in the staging
        // folder, and the task fails with this text.
        if (!problem.isEmpty()) {
            qWarning() << "Failed to extract" << mod.file << problem;
            return problem;
        }
    }

    for (auto it = toDecomp.cbegin(); it != toDecomp.cend(); ++it) {
        if (cancelled->load())
            return QObject::tr("Cancelled.");
        const VersionMod& mod = it->mod;
        const QString target = it.key().section(QLatin1Char('\n'), 0, 0);
        if (isPathTraversal(target, mod.decompFile) ||
            FS::PathCombineSafe(gameFolder, QDir(gameFolder).relativeFilePath(target)).isEmpty()) {
            qWarning() << "Blocked path traversal in decompFile" << mod.decompFile;
            return QObject::tr("The mod %1 names the file \"%2\", which would land outside the instance folder.")
                .arg(mod.name, mod.decompFile);
        }
        qDebug() << "Extracting " + mod.decompFile + " to " + QFileInfo(target).path();
        if (QFileInfo(it->archive).size() == kEmptyZipSize)
            continue;
        if (!FS::ensureFilePathExists(target) || !staysInside(gameFolder, QFileInfo(target).path()))
            return QObject::tr("The mod %1 would be unpacked outside the instance folder.").arg(mod.name);
        // Only a plain file, or nothing, may stand where the file goes: a link would lead the
        // write elsewhere, and a folder is none of the pack's to replace.
        if (QFileInfo(target).isSymLink() || QFileInfo(target).isDir())
            return QObject::tr("The mod %1 would replace %2, which is no plain file.").arg(mod.name, target);
        ZVTZip::ArchiveReader reader(it->archive);
        std::unique_ptr<ZVTZip::ArchiveReader::File> file = reader.goToFile(mod.decompFile);
        if (!file) {
            qWarning() << "Failed to extract" << mod.decompFile;
            return QObject::tr("The archive of the mod %1 has no file %2.").arg(mod.name, mod.decompFile);
        }
        // The disk writer refuses paths through links: write below the game folder's real path.
        const QString realGame = QFileInfo(gameFolder).canonicalFilePath();
        // If the game folder /tmp/x is reached through a link to /data/x, the target
        // /tmp/x/mods/a.jar is written as /data/x/mods/a.jar.
        const QString realTarget = FS::PathCombine(realGame, QDir(gameFolder).relativeFilePath(target));
        auto disk = ZVTZip::ArchiveWriter::createDiskWriter();
        qint64 written = 0;
        // Adds up the bytes and ends the write as soon as the sum passes the budget: with 100
        // bytes left, two blocks of 60 make 120, and the second gets false. The sum lives outside
        // the callback, so that the code below can tell this case from a damaged archive.
        const bool ok = file->writeFile(disk.get(), realTarget, QDir(realGame), false, [&written, budget](qint64 size) {
            written += size;
            return written <= budget;
        });
        if (!ok) {
            qWarning() << "Failed to extract" << mod.decompFile;
            // A file cut short must not stay behind looking like a whole one.
            QFile::remove(target);
            if (written > budget)
                return QObject::tr("The archive of the mod %1 unpacks to more than %2 bytes.").arg(mod.name).arg(budget);
            return QObject::tr("The file %1 could not be taken from the archive of the mod %2.").arg(mod.decompFile, mod.name);
        }
        budget -= written;
    }

    for (auto it = toCopy.cbegin(); it != toCopy.cend(); ++it) {
        if (cancelled->load())
            return QObject::tr("Cancelled.");
        const QString& target = it.key();
        const QString& source = it.value();
        // Queried before the old file is deleted. Afterwards only path() is used, which is worked
        // out from the name and not from the disk, so the object need not be refreshed.
        const QFileInfo targetInfo(target);
        if (targetInfo.exists() || targetInfo.isSymLink()) {
            // Only a file is replaced: a folder or link of that name is none of the pack's.
            if (!targetInfo.isFile() || targetInfo.isSymLink())
                return QObject::tr("The pack's file %1 would replace something that is no plain file.").arg(target);
            if (!FS::deletePath(target)) {
                qWarning() << "Failed to delete" << target;
                return QObject::tr("Could not replace %1.").arg(target);
            }
        }
        if (!FS::ensureFilePathExists(target) || !staysInside(gameFolder, targetInfo.path()))
            return QObject::tr("The pack's file %1 would land outside the instance folder.").arg(target);
        // Copied and not moved: the source is a cache entry or the file the user supplied, and
        // both have to stay where they are.
        FS::copy fileCopy(source, target);
        if (!fileCopy()) {
            qWarning() << "Failed to copy" << source << "to" << target;
            return QObject::tr("Could not copy %1 to %2.").arg(source, target);
        }
    }
    return {};
}

// Tests in the same order as the handler in extractConfigs(): a canceled future first, then the
// abort flag, and the worker's text last.
void PackInstallTask::onModsExtracted()
{
    qDebug() << "PackInstallTask::onModsExtracted:" << QThread::currentThreadId();
    m_extracting = false;
    setAbortable(false);
    if (modExtractFuture.isCanceled())
        return;
    if (m_cancelled->load()) {
        emitAborted();
        return;
    }
    const QString problem = modExtractFuture.result();
    if (!problem.isEmpty()) {
        emitFailed(tr("Failed to extract mods...") + QLatin1Char('\n') + problem);
        return;
    }
    install();
}

// Builds the instance in the staging folder from what the steps before have left: libraries,
// Minecraft, loader and other components, jar mods, the pack's main class and tweakers, and then
// name, icon and the record of the pack. Success is reported only after both the components and
// the settings have been saved.
void PackInstallTask::install()
{
    qDebug() << "PackInstallTask::install:" << QThread::currentThreadId();
    setStatus(tr("Installing modpack"));
    for (const QString& path : std::as_const(*m_refusedFiles))
        logWarning(tr("The file %1 of the pack was not installed: \"%2\" is not a plain file name.").arg(path, QFileInfo(path).fileName()));

    auto instanceSettings = std::make_shared<INISettingsObject>(FS::PathCombine(m_stagingPath, QStringLiteral("instance.cfg")));
    MinecraftInstance instance(m_globalSettings, instanceSettings, m_stagingPath);
    // Through settings(), which registers the instance's own keys first.
    instance.settings();
    // Many keys change from here on; with saving held back they are written together at the end,
    // and not after each change.
    instanceSettings->suspendSave();
    // Lifts the hold on every way out of the method, the early returns included.
    struct ResumeSave {
        std::shared_ptr<INISettingsObject> settings;
        ~ResumeSave() { settings->resumeSave(); }
    } resume{instanceSettings};

    PackProfile* components = instance.packProfile();
    components->markAsNew();

    // Has to come before the loops over componentsToInstall, because it may add LiteLoader to that
    // map.
    if (!createLibrariesComponent(instance.instanceRoot(), components)) {
        // includedLibraries() may have ended the task with a message of its own; a second failure
        // must not follow it.
        if (!isFinished())
            emitFailed(tr("Failed to create libraries component"));
        return;
    }

    components->setComponentVersion(QStringLiteral("net.minecraft"), version.minecraft, true);

    if (!loaderUid.isEmpty())
        components->setComponentVersion(loaderUid, loaderVersion);

    for (auto it = componentsToInstall.cbegin(); it != componentsToInstall.cend(); ++it) {
        if (it.value())
            components->setComponentVersion(it.key(), it.value()->descriptor());
    }

    // The worker has copied these jars into the staging folder by now, so the paths lead to real
    // files.
    const PackProfile::Result jarResult = components->installJarMods(jarmods);
    if (!jarResult.success) {
        emitFailed(jarResult.error);
        return;
    }

    // The pack's own main class and tweakers go into one more component. It is made only if
    // something is left once the conditions and the duplicates below are taken out.
    if (!version.mainClass.mainClass.isEmpty() || !version.extraArguments.arguments.isEmpty()) {
        QString mainClass = version.mainClass.mainClass;
        QString arguments = version.extraArguments.arguments;
        // Only what the install takes counts: a main class for a mod left out would not start.
        if (!version.mainClass.depends.isEmpty() && !installedMods.contains(version.mainClass.depends))
            mainClass.clear();
        if (!version.extraArguments.depends.isEmpty() && !installedMods.contains(version.extraArguments.depends))
            arguments.clear();

        if (!mainClass.isEmpty() || !arguments.isEmpty()) {
            const QString uid = kOwnUidPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
            const QString patches = FS::PathCombine(instance.instanceRoot(), QStringLiteral("patches"));
            if (!FS::ensureFolderPathExists(patches)) {
                emitFailed(tr("Failed to create pack component"));
                return;
            }
            // Collects what the components in componentsToInstall bring themselves, so that the
            // pack's component does not name the same main class or tweaker again.
            QStringList existingMainClasses;
            QStringList existingTweakers;
            for (auto it = componentsToInstall.cbegin(); it != componentsToInstall.cend(); ++it) {
                const VersionFile::Ptr data = it.value() ? it.value()->data() : nullptr;
                if (!data)
                    continue;
                if (!data->mainClass.isEmpty())
                    existingMainClasses.append(data->mainClass);
                existingTweakers.append(data->extraTweakers);
            }
            auto file = std::make_shared<VersionFile>();
            file->name = packName + QLatin1Char(' ') + versionName;
            if (!mainClass.isEmpty() && !existingMainClasses.contains(mainClass))
                file->mainClass = mainClass;
            // Only tweak classes are taken from the arguments, in both spellings, and the rest is
            // dropped: "--tweakClass a.B --tweakClass=c.D --demo" gives a.B and c.D. previous
            // remembers the piece before, which is how a.B is known to belong to the option in
            // front of it.
            QString previous;
            for (QString piece : arguments.split(QLatin1Char(' '))) {
                if (piece.startsWith(QLatin1String("--tweakClass=")) || previous == QLatin1String("--tweakClass")) {
                    // Copied before the prefix is cut off, because the next round has to compare
                    // with the piece as it stood in the arguments.
                    const QString current = piece;
                    piece.remove(QStringLiteral("--tweakClass="));
                    if (!existingTweakers.contains(piece))
                        file->extraTweakers.append(piece);
                    previous = current;
                    continue;
                }
                previous = piece;
            }
            if (!file->mainClass.isEmpty() || !file->extraTweakers.isEmpty()) {
                const QString path = FS::PathCombine(patches, uid + QStringLiteral(".json"));
                try {
                    // Written before the component is appended, so a failed write does not leave
                    // the profile with a component that has no file. The file name and the
                    // component share the uid.
                    FS::write(path, OneSixVersionFormat::versionFileToJson(file).toJson(QJsonDocument::Indented));
                } catch (const FS::FileSystemException& e) {
                    qCritical() << "Failed to write" << path << e.cause();
                    emitFailed(tr("Failed to create pack component"));
                    return;
                }
                components->appendComponent(makeShared<Component>(components, uid, file));
            }
        }
    }

    // The instance object ends with this method, so its components are written now, while a
    // failure can still be reported.
    if (!components->saveNow()) {
        emitFailed(tr("Could not save the instance's components."));
        return;
    }

    instance.setName(name());
    instance.setIconKey(m_instIcon);
    instance.setManagedPack(QStringLiteral("atlauncher"), packSafeName, packName, versionName, versionName);
    jarmods.clear();
    // Done here and not left to the guard above, so that the test below sees whether the write has
    // worked.
    instanceSettings->resumeSave();
    // A folder without its settings file is no instance the list shows.
    if (instanceSettings->hasUnsavedChanges()) {
        emitFailed(tr("Could not save the settings of the new instance."));
        return;
    }
    emitSucceeded();
}

// Finds the loader's version in one of three ways: the one fixed by the manifest, the first
// fitting one in the metadata, or the one the user picks. An empty answer means either that the
// task has ended already or that the user picked none; chooseLoader() tells these apart with
// isFinished().
QString PackInstallTask::getVersionForLoader(const QString& uid)
{
    const VersionLoader& loader = version.loader;
    if (!loader.latest && !loader.recommended && !loader.choose) {
        if (loader.version.isEmpty()) {
            emitFailed(tr("No loader version set for modpack!"));
            return {};
        }
        return loader.version;
    }
    Meta::Index* index = metadataIndex();
    if (!index) {
        emitFailed(tr("Failed to find version for %1 loader").arg(loader.type));
        return {};
    }
    Meta::VersionList::Ptr list = index->get(uid);
    list->waitToLoad();
    // The task can end while the list is loading; nothing more may be reported then.
    if (isFinished())
        return {};

    // Takes the first fitting candidate in the order of the list, so "latest" relies on the list
    // having its newest version first. If both flags are set, "recommended" decides.
    if (loader.recommended || loader.latest) {
        const bool fabric = loader.type == QLatin1String("fabric");
        for (const Meta::Version::Ptr& candidate : list->versions()) {
            // Every Fabric loader version fits, as the loader is not tied to one Minecraft
            // version. Any other loader has to require exactly the pack's version: for a 1.12.2
            // pack a candidate that requires 1.12.2 fits and one that requires 1.12 does not. A
            // candidate that names no Minecraft version does not fit either.
            bool fits = fabric;
            if (!fits) {
                for (const Meta::Require& require : candidate->requiredSet()) {
                    if (require.uid == QLatin1String("net.minecraft")) {
                        fits = require.equals == version.minecraft;
                        break;
                    }
                }
            }
            if (!fits)
                continue;
            if (loader.recommended ? candidate->isRecommended() : true)
                return candidate->descriptor();
        }
        emitFailed(tr("Failed to find version for %1 loader").arg(loader.type));
        return {};
    }
    // Reached only if the manifest leaves the choice to the user. For Fabric no Minecraft version
    // is handed on, for the same reason as above.
    return support->chooseVersion(list, loader.type == QLatin1String("fabric") ? QString() : version.minecraft);
}

// Settles loaderUid and loaderVersion, which queueLibraries() and install() use afterwards. Both
// stay empty for a pack without a loader, and that counts as success. They are set together at the
// very end, so a failed choice never leaves one without the other.
bool PackInstallTask::chooseLoader()
{
    loaderUid.clear();
    loaderVersion.clear();
    if (version.loader.type.isEmpty())
        return true;
    static const QMap<QString, QString> loaderUids = {{QStringLiteral("forge"), QStringLiteral("net.minecraftforge")},
                                                      {QStringLiteral("neoforge"), QStringLiteral("net.neoforged")},
                                                      {QStringLiteral("fabric"), QStringLiteral("net.fabricmc.fabric-loader")}};
    const QString uid = loaderUids.value(version.loader.type);
    if (uid.isEmpty()) {
        emitFailed(tr("Unknown loader type: ") + version.loader.type);
        return false;
    }
    const QString chosen = getVersionForLoader(uid);
    if (chosen.isEmpty()) {
        // Nothing chosen: the user went back on the install.
        if (!isFinished())
            emitAborted();
        return false;
    }
    loaderUid = uid;
    loaderVersion = chosen;
    return true;
}

// Gives each library the pack needs a Maven name and a full address. It runs twice, for the
// downloads in queueLibraries() and for the component in createLibrariesComponent(), and both runs
// have to see the same loader and components to agree. No value means that the task has failed,
// while an empty list means that no library is needed.
std::optional<QList<PackInstallTask::PackLibrary>> PackInstallTask::includedLibraries()
{
    QList<GradleSpecifier> existing;
    if (!loaderUid.isEmpty()) {
        // A loader or component whose data is not loaded adds nothing to the comparison; it is not
        // treated as an error here.
        const std::shared_ptr<Meta::Version> loader = loadedVersion(loaderUid, loaderVersion);
        if (loader && loader->data()) {
            for (const Library::Ptr& library : loader->data()->libraries)
                existing.append(library->rawName());
        }
    }
    for (auto it = componentsToInstall.cbegin(); it != componentsToInstall.cend(); ++it) {
        const VersionFile::Ptr data = it.value() ? it.value()->data() : nullptr;
        if (!data)
            continue;
        for (const Library::Ptr& library : data->libraries)
            existing.append(library->rawName());
    }
    if (minecraftVersion && minecraftVersion->data()) {
        for (const Library::Ptr& library : minecraftVersion->data()->libraries)
            existing.append(library->rawName());
    }

    QList<PackLibrary> included;
    for (const VersionLibrary& library : std::as_const(version.libraries)) {
        if (liteLoaderMap().contains(library.md5))
            continue;
        const GradleSpecifier name(libraryMavenName(library));
        // The name becomes a path below the libraries folder.
        if (!isUsableMavenName(name)) {
            emitFailed(tr("The pack's library %1 has no usable name.").arg(library.file));
            return std::nullopt;
        }
        bool include = true;
        for (const GradleSpecifier& other : std::as_const(existing)) {
            // Two names mean the same library if group, artifact and classifier agree. The
            // classifier counts, so a natives jar is not taken for the plain jar of the same
            // artifact.
            if (other.groupId() == name.groupId() && other.artifactId() == name.artifactId() && other.classifier() == name.classifier())
                include = Version(name.version()) < Version(other.version());
        }
        if (!include)
            continue;

        QString address;
        switch (library.download) {
            case DownloadType::Server:
                address = serverBase() + library.url;
                break;
            case DownloadType::Direct:
                address = library.url;
                break;
            case DownloadType::Browser:
            // Unlike for mods, the user is not asked to supply a library by hand, so a browser
            // download ends the install in the same way as an unknown type.
            case DownloadType::Unknown:
                emitFailed(tr("Unknown or unsupported download type: %1").arg(library.downloadRaw));
                return std::nullopt;
        }
        if (!Net::isWebAddress(QUrl(address))) {
            emitFailed(tr("The download address of the library %1 is not a web address: %2").arg(library.file, address));
            return std::nullopt;
        }
        included.append(PackLibrary{library, name, address});
    }
    return included;
}

// Writes the pack's libraries into a component of their own, as a patch file and an entry in the
// profile under one uid. False means either that includedLibraries() has already ended the task or
// that a file operation failed, which install() then reports.
bool PackInstallTask::createLibrariesComponent(const QString& instanceRoot, PackProfile* profile)
{
    if (version.libraries.isEmpty())
        return true;

    // Chosen before LiteLoader joins the components: its libraries take no part in the choice.
    const std::optional<QList<PackLibrary>> included = includedLibraries();
    if (!included)
        return false;
    for (const VersionLibrary& library : std::as_const(version.libraries)) {
        const auto liteLoader = liteLoaderMap().constFind(library.md5);
        if (liteLoader != liteLoaderMap().cend())
            componentsToInstall.insert(QStringLiteral("com.mumfrey.liteloader"),
                                       loadedVersion(QStringLiteral("com.mumfrey.liteloader"), *liteLoader));
    }

    const QString uid = kOwnUidPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString patches = FS::PathCombine(instanceRoot, QStringLiteral("patches"));
    if (!FS::ensureFolderPathExists(patches))
        return false;
    const QString patchFile = FS::PathCombine(patches, uid + QStringLiteral(".json"));
    auto file = std::make_shared<VersionFile>();
    file->name = packName + QLatin1Char(' ') + versionName + QStringLiteral(" (libraries)");
    for (const PackLibrary& entry : *included) {
        auto lib = std::make_shared<Library>();
        lib->setRawName(entry.name);
        // A made-up Maven name is found in no repository, so the address from the manifest goes
        // along with the library.
        lib->setAbsoluteUrl(entry.address);
        file->libraries.append(lib);
    }

    // All of the libraries may have been left out; then neither a patch file nor a component is
    // made.
    if (file->libraries.isEmpty())
        return true;

    try {
        FS::write(patchFile, OneSixVersionFormat::versionFileToJson(file).toJson(QJsonDocument::Indented));
    } catch (const FS::FileSystemException& e) {
        qCritical() << "Failed to write" << patchFile << e.cause();
        return false;
    }
    // Appended only after the file has been written, as for the main class component in install().
    profile->appendComponent(makeShared<Component>(profile, uid, file));
    return true;
}

// Ends the task when the manifest could not be fetched. The later jobs have handlers of their own
// that keep the same order: no more aborting, the job released, and then the signal that ends the
// task.
void PackInstallTask::onDownloadFailed(QString reason)
{
    qDebug() << "PackInstallTask::onDownloadFailed:" << QThread::currentThreadId();
    setAbortable(false);
    job.reset();
    emitFailed(reason);
}

void PackInstallTask::onDownloadAborted()
{
    setAbortable(false);
    job.reset();
    emitAborted();
}

}  // namespace ATLauncher
