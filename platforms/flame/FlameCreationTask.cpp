/*
 * Turns a CurseForge pack unpacked in the staging folder into an instance, either new or replacing
 * an installed one. updateInstance compares the installed manifest with the new one and leaves
 * just the changed files in m_manifest. createInstance then defers its answer and starts a chain:
 * old file details, loader version, instance files, file resolving, downloads, sorting and
 * metadata. Steps that wait go through runSubtask, and instanceReady ends the chain with the
 * instance or with null. m_placed, keyed by file id, gathers where files land and is stored for
 * the next update.
 */
#include "FlameCreationTask.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "ApplicationServices.h"
#include "BaseEntity.h"
#include "ChecksumValidator.h"
#include "ConcurrentTask.h"
#include "Download.h"
#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "HardwareInfo.h"
#include "Index.h"
#include "InstanceList.h"
#include "Json.h"
#include "MetaVersion.h"
#include "MetaVersionList.h"
#include "MinecraftInstance.h"
#include "NetJob.h"
#include "World.h"
#include "content/LocalResourceUpdateTask.h"
#include "content/ResourceUtils.h"
#include "flame/FileResolvingTask.h"
#include "flame/FlameAPI.h"
#include "flame/FlameModIndex.h"
#include "modplatform/PackInstallQuestions.h"
#include "modrinth/PackOverrides.h"
#include "profile/PackProfile.h"
#include "settings/INISettingsObject.h"

namespace {

// Appended to the whole file name of an optional file the user did not choose: "mods/a.jar" is
// stored as "mods/a.jar.disabled".
const QLatin1String kDisabled(".disabled");
// A JSON object in the instance's "flame" folder, from file id to path below the game folder.
// finishInstance writes it and the next updateInstance reads it to know what to remove.
const QString kPlacedList = QStringLiteral("files.json");

// One folder name: the manifest names a folder of the archive, never a way out of it.
bool isPlainFolderName(const QString& name)
{
    // Both separators are refused on every platform, so "a/b" and "a\b" fail alike. An empty name
    // fails too, so a caller for whom empty is allowed has to test for that first, as loadManifest
    // does with the overrides folder.
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\'));
}

// The name a file the API names is stored under: characters a path may not hold become "-".
// Empty when the name is no plain file name: a path, or a hidden file no list would show.
QString relativePath(const Flame::File& file, bool disabled)
{
    // Also serves as the key of the optional choice: the name without the suffix is what the user
    // is offered and what m_selectedOptional is searched for. resolved() must have put the stored
    // name into fileName before this is used, or the two would differ.
    return file.destinationFolder + QLatin1Char('/') + file.resolvedVersion.fileName + (disabled ? QString(kDisabled) : QString());
}

QByteArray readFile(const QString& path)
{
    // A file that is missing or cannot be opened reads as empty. Parsed as JSON that gives an
    // empty object, so callers treat a missing list like one without entries.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

FlameCreationTask::FlameCreationTask(const QString& stagingPath,
                                     SettingsObjectPtr globalSettings,
                                     QWidget* parent,
                                     const QString& id,
                                     const QString& versionId,
                                     const QString& originalInstanceId,
                                     InstanceList* instances)
    : m_parent(parent), m_instances(instances), m_managedId(id), m_managedVersionId(versionId)
{
    setStagingPath(stagingPath);
    setGlobalSettings(std::move(globalSettings));
    m_originalInstanceId = originalInstanceId;
}

// Defined here, where MinecraftInstance is a complete type, because destroying m_building has to
// delete one.
FlameCreationTask::~FlameCreationTask() = default;

QString FlameCreationTask::gameFolder() const
{
    // The game folder of the instance being built, inside staging. Files of the installed instance
    // are reached through its own gameRoot() instead, and are merely scheduled for deletion while
    // this task runs.
    return FS::PathCombine(m_stagingPath, QStringLiteral("minecraft"));
}

bool FlameCreationTask::loadManifest(Flame::Manifest& manifest, const QString& path)
{
    // Reading and checking share one try block, so a manifest that parses but names a bad folder
    // or version fails with the same kind of message as broken JSON. An empty overrides name or
    // game version passes.
    try {
        Flame::loadManifest(manifest, path);
        if (!manifest.overrides.isEmpty() && !isPlainFolderName(manifest.overrides))
            throw Json::JsonException(QStringLiteral("The overrides folder \"%1\" is not a folder of the pack").arg(manifest.overrides));
        // Trailing dots are dropped later: the rest names a file of the metadata cache.
        static const QRegularExpression trailing(QStringLiteral("[.]+$"));
        // Just the check uses the shortened text: "1.20.1." is tested as "1.20.1", while the
        // manifest keeps its dots. buildInstance and the search for a recommended loader strip
        // them again for themselves.
        const QString gameVersion = QString(manifest.minecraft.version).remove(trailing);
        if (!manifest.minecraft.version.isEmpty() && !Meta::BaseEntity::isSafeId(gameVersion))
            throw Json::JsonException(QStringLiteral("\"%1\" is not a valid Minecraft version").arg(manifest.minecraft.version));
        return true;
    } catch (const Json::JsonException& e) {
        setError(tr("Could not understand pack manifest:\n") + QString::fromUtf8(e.what()));
    } catch (const Exception& e) {
        setError(tr("Could not read pack manifest:\n") + QString::fromUtf8(e.what()));
    }
    return false;
}

bool FlameCreationTask::updateInstance()
{
    // Every path of this method returns false, so the return value does not tell the outcome. That
    // lies in m_instanceToUpdate when an update goes on, in m_abort when the user stopped it, and
    // in the error when something failed.
    const BaseInstance::Ptr old = instanceToUpdate(m_instances);
    if (!old)
        return false;
    if (!loadManifest(m_manifest, FS::PathCombine(m_stagingPath, QStringLiteral("manifest.json"))))
        return false;

    const QString versionName = old->getManagedPackVersionName();
    if (shouldConfirmUpdate()) {
        const QString versionText = versionName.isEmpty() ? QString() : tr(" (version %1)").arg(versionName);
        // CreateNew leaves m_instanceToUpdate unset and the manifest untrimmed, so createInstance
        // builds a separate instance with the pack's full file list. Cancel sets m_abort as well,
        // which tells it apart from that choice.
        switch (askIfShouldUpdate(m_parent, versionText)) {
            case PackInstallQuestions::CreateNew:
                return false;
            case PackInstallQuestions::Cancel:
                m_abort = true;
                return false;
            case PackInstallQuestions::UpdateExisting:
                break;
        }
    }
    // Nothing is fetched for an update that could not be committed.
    if (old->isRunning()) {
        emitFailed(tr("Could not update the instance while its game is running. Close the game and update again."));
        return false;
    }

    const QString oldPackData = FS::PathCombine(QDir(old->instanceRoot()).absolutePath(), QStringLiteral("flame"));
    const QString oldManifestPath = FS::PathCombine(oldPackData, QStringLiteral("manifest.json"));
    Flame::Manifest oldManifest;
    bool haveOld = false;
    if (QFileInfo::exists(oldManifestPath)) {
        try {
            // Calls the reader directly and not the member loadManifest, which would set the
            // task's error. An unreadable old manifest does not end the update by itself.
            Flame::loadManifest(oldManifest, oldManifestPath);
            haveOld = true;
        } catch (const Exception& e) {
            // Treated as missing: the user decides whether to go on without it.
            qWarning() << "The installed version's manifest is unreadable:" << e.what();
        }
    }
    // Without the old manifest nothing of the installed version can be scheduled for deletion and
    // the new file list stays whole. That needs the user's consent, so a missing questions object
    // counts as a refusal.
    if (!haveOld) {
        PackInstallQuestions* questions = PackInstallQuestions::installed();
        if (!questions || !questions->confirmMissingIndex(m_parent)) {
            m_abort = true;
            return false;
        }
    } else {
        // The manifest of the landed reader is keyed by file id: a file stays only when both ids match.
        for (auto it = m_manifest.files.begin(); it != m_manifest.files.end();) {
            // With old files 10 and 11 and new files 10 and 12, file 10 leaves both lists if its
            // project is the same. Then m_manifest keeps 12 to be downloaded and m_oldFiles keeps
            // 11 to be removed. An id listed under another project stays in both lists and is
            // replaced.
            const auto same = oldManifest.files.constFind(it.key());
            if (same != oldManifest.files.cend() && same->projectID == it->projectID) {
                qDebug() << "Removed file at" << it->destinationFolder << "with id" << it->fileID << "from list of downloads";
                // Taken out of the old list before the erase below, since erasing ends the
                // validity of the iterator whose key is used here.
                oldManifest.files.remove(it.key());
                it = m_manifest.files.erase(it);
            } else {
                ++it;
            }
        }
        // From here on this list means the files the new version drops or replaces. prepareLoader
        // removes them and finishInstance leaves them out of the stored list.
        m_oldFiles = oldManifest.files.values();
        for (const QString& path : Override::readOverrides(QStringLiteral("overrides"), oldPackData))
            scheduleToDelete(m_parent, old->gameRoot(), path, false);
        const QString placedPath = FS::PathCombine(oldPackData, kPlacedList);
        // When this list exists the old paths are known locally and createInstance skips the API
        // request for the old files' names. The paths include moves and the ".disabled" suffix,
        // which the API could not tell.
        if (QFileInfo::exists(placedPath)) {
            const QJsonObject placed = QJsonDocument::fromJson(readFile(placedPath)).object();
            m_oldPlacedKnown = true;
            for (auto it = placed.constBegin(); it != placed.constEnd(); ++it)
                m_oldPlaced.insert(it.key().toInt(), it.value().toString());
        }
    }

    // Set after the checks above, so a declined, cancelled or unreadable update returns without
    // having marked the installed instance for replacement. Later steps ask m_instanceToUpdate
    // whether this is an update.
    setOverride(true, old->id());
    qDebug() << "Will override instance!";
    m_instanceToUpdate = old;
    return false;
}

std::unique_ptr<BaseInstance> FlameCreationTask::createInstance()
{
    // An update has already loaded the manifest and removed the unchanged files from it. Reading
    // it a second time would bring them back and download them again, so it is read here just when
    // that has not happened.
    if (!m_manifest.loaded && !loadManifest(m_manifest, FS::PathCombine(m_stagingPath, QStringLiteral("manifest.json"))))
        return nullptr;

    // A link in the pack could make a file land anywhere, or its copy read from anywhere.
    QDirIterator links(m_stagingPath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // The whole staging folder is walked before anything is moved or copied out of it, and one
    // link refuses the pack. The Hidden filter adds dot files, and System adds links whose target
    // does not exist.
    while (links.hasNext()) {
        links.next();
        if (links.fileInfo().isSymLink()) {
            setError(
                tr("The pack holds a link (%1), which packs may not hold.").arg(QDir(m_stagingPath).relativeFilePath(links.filePath())));
            return nullptr;
        }
    }

    // Past this point the null returned below no longer means failure: the result comes later
    // through instanceReady. The returns above happen before the deferral, so they report their
    // failure with setError and null alone.
    deferInstance();
    // The request is needed just for an update that drops files while no stored list says where
    // they were put. A new install, or an update that replaces no file, goes straight to the
    // loader.
    if (m_instanceToUpdate && !m_oldFiles.isEmpty() && !m_oldPlacedKnown)
        fetchOldFileDetails();
    else
        prepareLoader();
    return nullptr;
}

void FlameCreationTask::runSubtask(const Task::Ptr& task, std::function<void()> then)
{
    // The one place where a waiting step ends. An abort closes the chain with a null instance and
    // the next step does not run. On success and failure alike "then" is called, so each callback
    // has to look at its own task's result. If this task is no longer running, a late signal is
    // ignored.
    connect(task.get(), &Task::finished, this, [this, task, then] {
        if (!isRunning())
            return;
        if (m_abort || task->getState() == Task::State::AbortedByUser) {
            m_abort = true;
            instanceReady(nullptr);
            return;
        }
        then();
    });
    connect(task.get(), &Task::progress, this, [this](qint64 current, qint64 total) {
        setDetails(tr("%1 out of %2 complete").arg(current).arg(total));
        setProgress(current, total);
    });
    connect(task.get(), &Task::stepProgress, this, &FlameCreationTask::propagateStepProgress);
    // Set before the start, because a task may finish at once and its callback may begin the next
    // subtask. Set afterwards, it would replace that newer subtask with the finished one, and
    // abort() would miss the one that runs.
    m_runningSubtask = task;
    task->start();
}

void FlameCreationTask::fetchOldFileDetails()
{
    QStringList ids;
    for (const Flame::File& file : std::as_const(m_oldFiles))
        ids.append(QString::number(file.fileID));
    static const FlameAPI api;
    // The job is copied into the callback by name because a structured binding cannot be captured
    // directly before C++20. The callback needs it for the result and the reason of a failure.
    auto [job, response] = api.getFiles(ids);
    runSubtask(job, [this, job = job, response = response] {
        // Without the old files' names the update cannot remove them: it must not go on half done.
        if (!job->wasSuccessful()) {
            fail(tr("Could not get the details of the installed version's files:\n%1").arg(job->failReason()));
            return;
        }
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(*response, &error);
        // The answer may hold an array of files or, for one file, a bare object. The object is
        // wrapped in an array of one below, so the same loop reads both.
        const QJsonValue data = document.object().value(QStringLiteral("data"));
        if (error.error != QJsonParseError::NoError || !(data.isArray() || data.isObject())) {
            fail(tr("Could not get the details of the installed version's files:\n%1").arg(tr("Invalid data returned from the API.")));
            return;
        }
        const QJsonArray records = data.isArray() ? data.toArray() : QJsonArray{data};
        for (const QJsonValue& value : records) {
            try {
                const ModPlatform::IndexedVersion version = FlameMod::loadIndexedPackVersion(value.toObject());
                // Where the install put it: under the name it stores.
                const QString name = ModPlatform::storedFileName(version.fileName);
                if (!name.isEmpty())
                    m_oldPlaced.insert(version.fileId.toInt(), QStringLiteral("mods/") + name);
            } catch (const Exception& e) {
                fail(tr("Could not get the details of the installed version's files:\n%1").arg(QString::fromUtf8(e.what())));
                return;
            }
        }
        prepareLoader();
    });
}

void FlameCreationTask::prepareLoader()
{
    if (m_instanceToUpdate) {
        const QString oldGame = m_instanceToUpdate->gameRoot();
        for (const Flame::File& file : std::as_const(m_oldFiles)) {
            // A file whose place is not known, for example one the API no longer answers for,
            // gives an empty path and is skipped. Scheduling an empty path would name the game
            // folder itself.
            const QString path = m_oldPlaced.value(file.fileID);
            if (!path.isEmpty())
                scheduleToDelete(m_parent, oldGame, path, true);
        }
    }

    struct Loader {
        const char* prefix;
        const char* type;
        const char* uid;
    };
    // The prefix is what a manifest's loader id begins with, and the uid is the component's name
    // in the metadata index. "neoforge-" does not begin with "forge-", so the order of the rows
    // does not decide a match.
    static const Loader loaders[] = {{"neoforge-", "neoforge", "net.neoforged"},
                                     {"forge-", "forge", "net.minecraftforge"},
                                     {"fabric-", "fabric", "net.fabricmc.fabric-loader"},
                                     {"quilt-", "quilt", "org.quiltmc.quilt-loader"}};
    for (const Flame::Modloader& entry : std::as_const(m_manifest.minecraft.modLoaders)) {
        bool known = false;
        for (const Loader& loader : loaders) {
            const QString prefix = QString::fromLatin1(loader.prefix);
            if (!entry.id.startsWith(prefix))
                continue;
            // "fabric-0.15.0" becomes "0.15.0". A NeoForge id can carry the game version as well:
            // "neoforge-1.20.1-47.1.84" first becomes "1.20.1-47.1.84" and then "47.1.84".
            QString version = entry.id;
            version.remove(prefix);
            if (QLatin1String(loader.type) == QLatin1String("neoforge"))
                version.remove(QStringLiteral("1.20.1-"));
            // The inner loop stops at the first matching row but the outer one goes on, so with
            // several known loaders in the manifest the last one is installed. An unknown one adds
            // a warning and changes nothing.
            m_loaderType = QString::fromLatin1(loader.type);
            m_loaderUid = QString::fromLatin1(loader.uid);
            m_loaderVersion = version;
            known = true;
            break;
        }
        if (!known)
            logWarning(tr("Unknown mod loader in manifest: %1").arg(entry.id));
    }
    // An id that is nothing but a prefix, such as "forge-", ends here. A pack without a known
    // loader has an empty uid, passes both checks and is built with the game alone.
    if (!m_loaderUid.isEmpty() && m_loaderVersion.isEmpty()) {
        fail(tr("No loader version set for modpack!"));
        return;
    }
    // "recommended" is a word of the manifest and no version; it is replaced by a real one below
    // and so is exempt from this check.
    if (!m_loaderUid.isEmpty() && m_loaderVersion != QStringLiteral("recommended") && !Meta::BaseEntity::isSafeId(m_loaderVersion)) {
        fail(tr("Could not understand pack manifest:\n") + QStringLiteral("\"%1\" is not a valid loader version").arg(m_loaderVersion));
        return;
    }
    if (m_loaderVersion != QStringLiteral("recommended")) {
        buildInstance();
        return;
    }

    Tarvel::ApplicationServices* services = Tarvel::services();
    Meta::Index* index = services ? services->metadataIndex() : nullptr;
    const Meta::VersionList::Ptr list = index ? index->get(m_loaderUid) : nullptr;
    if (!list) {
        fail(tr("Failed to get local metadata index for %1").arg(m_loaderUid));
        return;
    }
    // Ends in one of two ways: buildInstance with a concrete version, or fail. The list has to be
    // loaded before this runs, since an unloaded one would look like a loader without recommended
    // versions.
    const auto pick = [this, list] {
        QString mcVersion = m_manifest.minecraft.version;
        mcVersion.remove(QRegularExpression(QStringLiteral("[.]+$")));
        for (const Meta::Version::Ptr& version : list->versions()) {
            if (!version->isRecommended())
                continue;
            // Forge and NeoForge versions belong to one game version, so a recommended one counts
            // only if it requires exactly the pack's: for "1.20.1" a version requiring "1.20.4" is
            // passed over. For Fabric and Quilt the first recommended version in the list is taken
            // whatever the game version.
            if (m_loaderType == QStringLiteral("forge") || m_loaderType == QStringLiteral("neoforge")) {
                bool fits = false;
                for (const Meta::Require& require : version->requiredSet())
                    fits = fits || (require.uid == QStringLiteral("net.minecraft") && require.equals == mcVersion);
                if (!fits)
                    continue;
            }
            m_loaderVersion = version->descriptor();
            buildInstance();
            return;
        }
        fail(tr("Failed to find version for %1 loader").arg(m_loaderType));
    };
    if (list->isLoaded()) {
        pick();
        return;
    }
    Task::Ptr load = list->getLoadTask(false);
    // The load may already be under way for someone else. Then it is just waited for, because
    // runSubtask would start it a second time.
    if (load->isRunning()) {
        connect(load.get(), &Task::finished, this, [this, pick] {
            if (isRunning())
                pick();
        });
        m_runningSubtask = load;
        return;
    }
    runSubtask(load, pick);
}

void FlameCreationTask::buildInstance()
{
    const QString packData = FS::PathCombine(m_stagingPath, QStringLiteral("flame"));
    FS::ensureFolderPathExists(packData);
    const QString manifestPath = FS::PathCombine(m_stagingPath, QStringLiteral("manifest.json"));
    if (QFileInfo::exists(manifestPath)) {
        const QString stored = FS::PathCombine(packData, QStringLiteral("manifest.json"));
        // QFile::rename does not overwrite, so a file already under that name has to go first. The
        // manifest is kept there because the next update looks for it in the instance's "flame"
        // folder to find out what changed.
        QFile::remove(stored);
        QFile::rename(manifestPath, stored);
    }

    if (!m_manifest.overrides.isEmpty()) {
        const QString overrides = FS::PathCombine(m_stagingPath, m_manifest.overrides);
        if (!QFileInfo(overrides).isDir()) {
            logWarning(
                tr("The specified overrides folder (%1) is missing. Maybe the modpack was already used before?").arg(m_manifest.overrides));
        } else {
            // What the archive brings unnamed by the manifest is refused by the rule a named file follows.
            for (const QString& path : Override::removeUnlistedFiles(overrides))
                logWarning(tr("The file %1 of the pack was not installed: \"%2\" is not a plain file name.")
                               .arg(path, QFileInfo(path).fileName()));
            // Records the overrides while they still lie in their own folder; after the move below
            // this path no longer exists. The next update reads the record and removes these
            // files. Files refused above are gone by now and do not enter it.
            const QString refused = Override::createOverrides(QStringLiteral("overrides"), packData, overrides);
            if (!refused.isEmpty()) {
                fail(Override::refusalOf(refused));
                return;
            }
            // The overrides folder itself becomes the game folder, so this comes before any step
            // that puts files there. Jar mods, supplied files and downloads are then added to what
            // the pack brought.
            if (!FS::move(overrides, gameFolder())) {
                fail(tr("Could not rename the overrides folder:\n") + m_manifest.overrides);
                return;
            }
        }
    }

    auto settings = std::make_shared<INISettingsObject>(FS::PathCombine(m_stagingPath, QStringLiteral("instance.cfg")));
    m_building = std::make_unique<MinecraftInstance>(m_globalSettings, settings, m_stagingPath);

    QString mcVersion = m_manifest.minecraft.version;
    static const QRegularExpression trailingDots(QStringLiteral("[.]+$"));
    if (mcVersion.endsWith(QLatin1Char('.'))) {
        mcVersion.remove(trailingDots);
        logWarning(tr("Mysterious trailing dots removed from Minecraft version while importing pack."));
    }
    PackProfile* components = m_building->packProfile();
    components->markAsNew();
    components->setComponentVersion(QStringLiteral("net.minecraft"), mcVersion, true);
    if (!m_loaderUid.isEmpty())
        components->setComponentVersion(m_loaderUid, m_loaderVersion);

    // An icon chosen by the user wins. Otherwise the pack's name decides between the FTB icon and
    // the general one.
    if (m_instIcon != QStringLiteral("default"))
        m_building->setIconKey(m_instIcon);
    else if (m_manifest.name.contains(QStringLiteral("FTB")) || m_manifest.name.contains(QStringLiteral("Feed The Beast")))
        m_building->setIconKey(QStringLiteral("ftb_logo"));
    else
        m_building->setIconKey(QStringLiteral("flame"));

    // An update skips this, so the pack's recommendation does not replace the memory limit of an
    // installed instance.
    if (!m_instanceToUpdate && m_manifest.minecraft.recommendedRam > 0) {
        // An unknown total (an unreadable report) caps nothing: a cap of 0 MiB would leave the game no memory.
        const uint64_t total = HardwareInfo::readMemInfo(QStringLiteral("MemTotal"), m_memoryReportPath);
        // With 16000 MiB in the machine the cap is 14400, so a recommendation of 16384 is lowered
        // to 14400 and one of 8192 stays. If the total reads as 0, the 16384 is kept.
        const auto cap = uint64_t(double(total) * 0.9);
        uint64_t memory = uint64_t(m_manifest.minecraft.recommendedRam);
        if (total > 0 && memory > cap) {
            logWarning(tr("The recommended memory of the modpack exceeds 90% of your system RAM—reducing it from %1 MiB to %2 MiB!")
                           .arg(memory)
                           .arg(cap));
            memory = cap;
        }
        // Through the instance, which registers its memory settings first: set on the bare file
        // object, unregistered keys were dropped and the recommendation was lost.
        const SettingsObjectPtr instanceSettings = m_building->settings();
        instanceSettings->set(QStringLiteral("OverrideMemory"), true);
        instanceSettings->set(QStringLiteral("MaxMemAlloc"), qulonglong(memory));
    }

    // The pack's jar mods become components of the profile. The folder is deleted once they are
    // installed, because it holds nothing the game reads from there, and it must stay until then
    // as the source of the files.
    const QString jarmods = FS::PathCombine(gameFolder(), QStringLiteral("jarmods"));
    if (QFileInfo(jarmods).isDir()) {
        QStringList files;
        for (const QFileInfo& info : QDir(jarmods).entryInfoList(QDir::Files)) {
            qDebug() << "Found jarmods:" << info.fileName();
            files.append(info.absoluteFilePath());
        }
        const PackProfile::Result installed = components->installJarMods(files);
        if (!installed.success) {
            fail(installed.error);
            return;
        }
        FS::deletePath(jarmods);
    }

    // Without a project id the instance is still marked as a CurseForge pack, but under its own
    // name and with no ids or version.
    if (!m_managedId.isEmpty())
        m_building->setManagedPack(QStringLiteral("flame"), m_managedId, m_manifest.name, m_managedVersionId, m_manifest.version);
    else
        m_building->setManagedPack(QStringLiteral("flame"), QString(), name(), QString(), QString());
    m_building->setName(name());
    // Without these two files the folder is no instance that lists or launches: a full disk, or a
    // folder of the pack in their place, fails the install before anything is downloaded.
    if (settings->hasUnsavedChanges()) {
        fail(tr("Could not save the settings of the new instance."));
        return;
    }
    if (!components->saveNow()) {
        fail(tr("Could not save the component list of the new instance."));
        return;
    }

    // On an update the manifest passed on holds just the files that differ from the installed
    // version, so unchanged ones are neither resolved nor downloaded.
    auto resolver = makeShared<Flame::FileResolvingTask>(m_manifest);
    connect(resolver.get(), &Task::status, this, &FlameCreationTask::setStatus);
    connect(resolver.get(), &Task::details, this, &FlameCreationTask::setDetails);
    runSubtask(resolver, [this, resolver] {
        if (!resolver->wasSuccessful()) {
            fail(tr("Unable to resolve mod IDs:\n") + resolver->failReason());
            return;
        }
        m_resolved = resolver->resolvedManifest().files;
        resolved();
    });
}

void FlameCreationTask::resolved()
{
    QStringList optional;
    // All names are checked and replaced by their stored form before the user is asked anything. A
    // pack with an unusable file therefore fails before a dialog opens, and the later steps can
    // build paths from fileName without repeating the check.
    for (Flame::File& file : m_resolved) {
        // A file the API did not answer for is gone from CurseForge (withdrawn or deleted).
        if (!file.resolvedVersion.fileId.isValid()) {
            const QString project = file.resolvedProject.name.isEmpty() ? QString::number(file.projectID) : file.resolvedProject.name;
            fail(tr("The pack's file %1 of the project %2 is no longer available on CurseForge.").arg(file.fileID).arg(project));
            return;
        }
        // The name comes from the API and becomes the last part of a path: it must be a plain file name.
        const QString name = file.resolvedVersion.fileName;
        const QString stored = ModPlatform::storedFileName(name);
        if (stored.isEmpty() || !isPlainFolderName(file.destinationFolder)) {
            fail(tr("The file name \"%1\" given for a file of the pack is not a plain file name.").arg(name));
            return;
        }
        file.resolvedVersion.fileName = stored;
        if (!file.required)
            optional.append(relativePath(file, false));
    }
    if (!optional.isEmpty()) {
        PackInstallQuestions* questions = PackInstallQuestions::installed();
        if (questions) {
            const std::optional<QStringList> chosen = questions->chooseOptionalFiles(m_parent, optional);
            // No value means the dialog was cancelled and ends the install. An empty list is a
            // valid answer: the optional files are still fetched, but stored with the ".disabled"
            // suffix.
            if (!chosen) {
                m_abort = true;
                instanceReady(nullptr);
                return;
            }
            m_selectedOptional = *chosen;
        }
    }

    m_blocked.clear();
    for (const Flame::File& file : std::as_const(m_resolved)) {
        // An empty download address marks a file CurseForge does not hand out to launchers. The
        // user has to supply it, and startDownloads skips it by the same test.
        if (!file.resolvedVersion.downloadUrl.isEmpty())
            continue;
        BlockedMod blocked;
        blocked.name = file.resolvedVersion.fileName;
        // Built from the project's page and the file id, so file 1234 leads to the page's
        // "/download/1234", where the user can get exactly this file.
        blocked.websiteUrl = QStringLiteral("%1/download/%2").arg(file.resolvedProject.websiteUrl).arg(file.fileID);
        blocked.hash = file.resolvedVersion.hash;
        blocked.targetFolder = file.destinationFolder;
        blocked.disabled = !file.required && !m_selectedOptional.contains(relativePath(file, false));
        m_blocked.append(blocked);
    }
    if (!m_blocked.isEmpty()) {
        qWarning() << "Blocked mods found, displaying mod list";
        PackInstallQuestions* questions = PackInstallQuestions::installed();
        // The dialog works on m_blocked itself: matched, localPath and move, which the loop below
        // reads, are not set anywhere in this method.
        if (!questions || !questions->supplyBlockedFiles(m_parent, m_blocked)) {
            fail(QStringLiteral("Canceled"));
            return;
        }
        qDebug() << "Post dialog blocked mods list:" << m_blocked;
        setStatus(tr("Copying Blocked Mods..."));
        // Copying runs here without a subtask that could be stopped, so aborting is switched off
        // until the downloads begin.
        setAbortable(false);
        int done = 0;
        setProgress(0, m_blocked.size());
        for (const BlockedMod& blocked : std::as_const(m_blocked)) {
            // A file not supplied does not fail the pack. It gets no entry in m_placed, so the
            // sorting and metadata steps pass it over later.
            if (!blocked.matched) {
                logWarning(tr("The file %1 was not supplied and is left out.").arg(blocked.name));
                continue;
            }
            const QString destination = blocked.destinationPath(gameFolder());
            if (destination.isEmpty()) {
                fail(tr("The file name \"%1\" given for a file of the pack is not a plain file name.").arg(blocked.name));
                return;
            }
            setStatus(tr("Copying Blocked Mods (%1 out of %2 are done)").arg(done).arg(m_blocked.size()));
            qDebug() << "Will try to copy" << blocked.localPath << "to" << destination;
            FS::ensureFilePathExists(destination);
            // A found file is copied; one to be moved goes from its old place only once the instance stands.
            if (!FS::copy(blocked.localPath, destination)()) {
                fail(tr("Could not copy %1 into the instance.").arg(blocked.localPath));
                return;
            }
            if (blocked.move)
                m_moveSources.append(blocked.localPath);
            // The entry was filled without a file id, so its name and folder lead back to the
            // file. The path is recorded with the suffix it was stored under, for the next update
            // to find it.
            for (const Flame::File& file : std::as_const(m_resolved)) {
                if (file.resolvedVersion.fileName == blocked.name && file.destinationFolder == blocked.targetFolder)
                    m_placed.insert(file.fileID, relativePath(file, blocked.disabled));
            }
            setProgress(++done, m_blocked.size());
        }
        setAbortable(true);
    }
    startDownloads();
}

void FlameCreationTask::startDownloads()
{
    auto job = makeShared<NetJob>(tr("Mod Download Flame"), Tarvel::services() ? Tarvel::services()->network() : nullptr);
    job->setAskRetry(false);
    m_downloads.clear();
    for (const Flame::File& file : std::as_const(m_resolved)) {
        const QString urlText = file.resolvedVersion.downloadUrl;
        if (urlText.isEmpty())
            continue;
        const QUrl url(urlText);
        // Checked before anything is queued for this file. The job starts after the loop, so one
        // refused address or path means that none of the pack's files are downloaded.
        if (url.scheme() != QStringLiteral("https")) {
            fail(tr("The download location of %1 is not a secure one: %2").arg(file.resolvedVersion.fileName, urlText));
            return;
        }
        const bool disabled = !file.required && !m_selectedOptional.contains(relativePath(file, false));
        const QString relative = relativePath(file, disabled);
        // Gives an empty path when the file would land outside the game folder, which is treated
        // as a bad file name.
        const QString destination = FS::PathCombineSafe(gameFolder(), relative);
        if (destination.isEmpty()) {
            fail(tr("The file name \"%1\" given for a file of the pack is not a plain file name.").arg(file.resolvedVersion.fileName));
            return;
        }
        qDebug() << "Will download" << url << "to" << destination;
        // A plain download: the API key is for the API, it never goes along with a file.
        auto download = Net::Download::makeFile(url, destination, Net::Resend::Safe);
        const QString format = file.resolvedVersion.hashFormat;
        // The digest is checked while the file arrives, and a mismatch fails the download and with
        // it the job. A file with another kind of digest, or none, is installed with a warning.
        if (format == QStringLiteral("sha1") && !file.resolvedVersion.hash.isEmpty())
            download->addValidator(new Net::ChecksumValidator(QCryptographicHash::Sha1, file.resolvedVersion.hash));
        else if (format == QStringLiteral("md5") && !file.resolvedVersion.hash.isEmpty())
            download->addValidator(new Net::ChecksumValidator(QCryptographicHash::Md5, file.resolvedVersion.hash));
        else
            logWarning(tr("The file %1 has no digest to check it by.").arg(file.resolvedVersion.fileName));
        job->addNetAction(download);
        m_downloads.insert(file.fileID, download);
        // Recorded before the file exists. That does no harm, since a failed download fails the
        // whole install and the list is written at the very end.
        m_placed.insert(file.fileID, relative);
    }
    setStatus(tr("Downloading mods..."));
    runSubtask(job, [this, job] {
        if (!job->wasSuccessful()) {
            fail(job->failReason());
            return;
        }
        downloadsFinished();
    });
}

void FlameCreationTask::downloadsFinished()
{
    qDebug() << "Validating whether other resources are in the right place";
    QStringList foundMods;
    for (const Flame::File& file : std::as_const(m_resolved)) {
        // Files listed as mods stay in the folder they were given. The others are identified by
        // their content below, because the folder derived from the listing may not suit what the
        // file really is.
        if (file.resourceKind == ModPlatform::ResourceType::Mod)
            continue;
        const QString relative = m_placed.value(file.fileID);
        if (relative.isEmpty())
            continue;
        const QString local = FS::PathCombine(gameFolder(), relative);
        if (!QFileInfo::exists(local))
            continue;
        QString proper;
        switch (ResourceUtils::identify(QFileInfo(local))) {
            case ModPlatform::ResourceType::Mod:
                proper = QStringLiteral("mods");
                // Remembered for the metadata step: a ".zip" in "mods" gets metadata just when its
                // content showed it to be a mod.
                foundMods.append(file.resolvedVersion.fileName);
                break;
            case ModPlatform::ResourceType::ResourcePack:
                proper = QStringLiteral("resourcepacks");
                break;
            case ModPlatform::ResourceType::ShaderPack:
                proper = QStringLiteral("shaderpacks");
                break;
            case ModPlatform::ResourceType::DataPack:
                proper = QStringLiteral("datapacks");
                break;
            case ModPlatform::ResourceType::World:
                proper = QStringLiteral("saves");
                break;
            case ModPlatform::ResourceType::TexturePack:
                proper = QStringLiteral("texturepacks");
                break;
            default:
                // Not even a world: in "saves" it would lie where no list shows it, so it is told of
                // as a world that could not be installed.
                if (file.destinationFolder == QStringLiteral("saves")) {
                    proper = QStringLiteral("saves");
                    break;
                }
                qDebug() << "Can't Identify" << file.resolvedVersion.fileName << "at" << local << ", leaving it where it is.";
                continue;
        }
        QString path = local;
        if (file.destinationFolder != proper) {
            // The name is taken from the disk and not from the resolved version, so a ".disabled"
            // suffix survives the move.
            const QString moved = QFileInfo(local).fileName();
            const QString target = FS::PathCombineSafe(gameFolder(), proper + QLatin1Char('/') + moved);
            qDebug() << "Target folder of" << file.resolvedVersion.fileName << "is incorrect, it belongs in" << proper;
            FS::ensureFilePathExists(target);
            // m_placed changes only if the move worked. Otherwise the file stays where it was and
            // the record still names that place, so the next update removes the right file either
            // way.
            if (!target.isEmpty() && FS::move(local, target)) {
                path = target;
                m_placed.insert(file.fileID, proper + QLatin1Char('/') + moved);
            }
        }
        if (proper == QStringLiteral("saves")) {
            qDebug() << "Installing World from" << path;
            // A world comes as an archive and is no use to the game until its content is installed
            // as a folder of "saves". A failure here is a warning, and the rest of the pack goes
            // on.
            World world{QFileInfo(path)};
            QString reason;
            QStringList left;
            // Its archive stays in "saves", where no list shows it: the user hears of it at the end.
            if (!world.install(FS::PathCombine(gameFolder(), QStringLiteral("saves")), QString(), &reason, &left))
                logWarning(tr("The world %1 of the pack was not installed: %2").arg(QFileInfo(path).fileName(), reason));
            for (const QString& file : std::as_const(left))
                logWarning(tr("The file %1 of the world %2 of the pack was not installed: no page would show it.")
                               .arg(file, QFileInfo(path).fileName()));
        }
    }

    // A missing settings object, or a stored limit of zero or less, gives ten tasks at a time. A
    // limit of zero would let no task run.
    const int limit = m_globalSettings ? m_globalSettings->get(QStringLiteral("NumberOfConcurrentTasks")).toInt() : 10;
    auto metadata = makeShared<ConcurrentTask>(QStringLiteral("CreateModMetadata"), limit > 0 ? limit : 10);
    const QDir index(FS::PathCombine(gameFolder(), QStringLiteral("mods/.index")));
    for (auto it = m_resolved.begin(); it != m_resolved.end(); ++it) {
        Flame::File& file = it.value();
        // destinationFolder is still the folder first given, while m_placed follows moves. Both
        // are asked: a file listed for "mods" that turned out to be a resource pack passes here
        // and is dropped by the test of its real place below.
        if (file.destinationFolder != QStringLiteral("mods") || m_placed.value(file.fileID).isEmpty())
            continue;
        if (file.resolvedVersion.fileName.endsWith(QStringLiteral(".zip")) && !foundMods.contains(file.resolvedVersion.fileName))
            continue;
        if (!m_placed.value(file.fileID).startsWith(QStringLiteral("mods/")))
            continue;
        metadata->addTask(makeShared<LocalResourceUpdateTask>(index, file.resolvedProject, file.resolvedVersion));
    }
    // Metadata is a convenience: the pack stands without it.
    runSubtask(metadata, [this] { finishInstance(); });
}

void FlameCreationTask::finishInstance()
{
    // The next update removes what this one placed, where it placed it; kept files keep their old places.
    QJsonObject placed;
    for (auto it = m_placed.cbegin(); it != m_placed.cend(); ++it)
        placed.insert(QString::number(it.key()), it.value());
    if (m_instanceToUpdate) {
        const QString oldList = FS::PathCombine(m_instanceToUpdate->instanceRoot(), QStringLiteral("flame"), kPlacedList);
        const QJsonObject old = QJsonDocument::fromJson(readFile(oldList)).object();
        for (auto it = old.constBegin(); it != old.constEnd(); ++it) {
            // Unchanged files are absent from both m_manifest.files and m_placed, so their entries
            // have to be carried over. If the old list holds 10 and 11 and the update replaced 11
            // by 12, then 12 is placed, 10 is copied from the old list and 11 is left out as
            // dropped. Without this the next update would not know where file 10 lies.
            if (m_manifest.files.contains(it.key().toInt()) || placed.contains(it.key()))
                continue;
            bool dropped = false;
            for (const Flame::File& file : std::as_const(m_oldFiles))
                dropped = dropped || file.fileID == it.key().toInt();
            if (!dropped)
                placed.insert(it.key(), it.value());
        }
    }
    try {
        // A failure here fails the install, since an instance without this list could not be
        // updated by its recorded paths.
        FS::write(FS::PathCombine(m_stagingPath, QStringLiteral("flame"), kPlacedList), QJsonDocument(placed).toJson());
    } catch (const Exception& e) {
        fail(tr("Could not write the list of the pack's files:\n%1").arg(QString::fromUtf8(e.what())));
        return;
    }

    if (m_instanceToUpdate) {
        // From here the result is handed over for the commit, which replaces an installed instance
        // and should not be interrupted by this task's abort.
        setAbortable(false);
        // The installed instance learns of the new version only in the commit, after every check.
        // The built instance stays with this task, which outlives the commit.
        BaseInstance* built = m_building.get();
        setReplacedSettingsChange([built](BaseInstance& replaced) { replaced.copyManagedPack(*built); });
    }
    // The user's only copy of a moved file goes once the instance folder stands, not before.
    for (const QString& source : std::as_const(m_moveSources))
        removeOnceCommitted(source);
    instanceReady(std::move(m_building));
}

void FlameCreationTask::fail(const QString& error)
{
    // Drops the half-built instance before the deferred answer is given as null. This is for the
    // steps after deferInstance, and a caller has to return right after it, because the task has
    // then ended.
    m_building.reset();
    setError(error);
    instanceReady(nullptr);
}

bool FlameCreationTask::abort()
{
    if (!canAbort())
        return false;
    // Set before the subtask is stopped: its finished signal may arrive during the call below, and
    // the handler in runSubtask then finds the flag and ends with a null instance. Without a
    // running subtask no such signal would come, so the base class ends the task.
    m_abort = true;
    if (m_runningSubtask && m_runningSubtask->isRunning()) {
        m_runningSubtask->abort();
        return true;
    }
    return InstanceCreationTask::abort();
}
