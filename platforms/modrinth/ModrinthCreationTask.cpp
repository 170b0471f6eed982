/*
 * Turns an unpacked Modrinth pack in the staging folder into a Minecraft instance, new or
 * replacing an installed one. parseManifest fills m_files from the index; updateInstance drops the
 * unchanged files from it and schedules old ones for removal; createInstance checks the paths,
 * moves the overrides, writes settings and components and starts the downloads. Signals lead on
 * from there: startDownloadRound and downloadRoundFinished alternate until m_pending is empty,
 * then come startMetadata and finishInstance. m_targets and the keys of m_pending are positions in
 * m_files, so that list must keep its order and length once checkTargets has run.
 */
#include "ModrinthCreationTask.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "ApiDownload.h"
#include "ApplicationServices.h"
#include "BaseEntity.h"
#include "ChecksumValidator.h"
#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "InstanceList.h"
#include "Json.h"
#include "MinecraftInstance.h"
#include "NetJob.h"
#include "PackOverrides.h"
#include "SizeLimitValidator.h"
#include "content/Mod.h"
#include "modplatform/EnsureMetadataTask.h"
#include "modplatform/ModIndex.h"
#include "modplatform/PackInstallQuestions.h"
#include "profile/PackProfile.h"
#include "settings/INISettingsObject.h"

namespace {

const QLatin1String kDisabled(".disabled");

// The characters a path may not hold become "-"; "!" stays, packs use it as a load-order prefix.
QString cleanPackPath(QString path)
{
    static const QString bad = QStringLiteral("<>:\"|?*\r\n");
    // One dash stands in for each offending character: "mods/a:b.jar" becomes "mods/a-b.jar". A
    // "/" passes and keeps the folders; the readers of the index have turned backslashes into "/"
    // beforehand.
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        // A letter beyond the first plane is two halves, neither printable alone: judged whole.
        if (c.isHighSurrogate() && i + 1 < path.size() && path.at(i + 1).isLowSurrogate()) {
            // An unprintable pair shrinks to a single dash, which the loop then steps over. A
            // printable pair needs the extra step, or its second half would be judged alone and
            // replaced.
            if (!QChar::isPrint(QChar::surrogateToUcs4(c, path.at(i + 1))))
                path.replace(i, 2, QLatin1Char('-'));
            else
                ++i;
            continue;
        }
        if (c.unicode() < 0x20 || !c.isPrint() || bad.contains(c))
            path[i] = QLatin1Char('-');
    }
    return path;
}

// The path below the game folder a pack path is written to.
QString writtenPath(const QString& packPath)
{
    // Folds spellings together as well: "mods//a.jar" and "mods/./a.jar" both give "mods/a.jar".
    // Comparisons between entries have to go through here, or one file would look like two. A
    // leading ".." survives; checkTargets deals with it on the combined path.
    return QDir::cleanPath(cleanPackPath(packPath));
}

// The installed version's index, only compared with the new one to tell what may go: read as far
// as it goes, without the checks an install makes (hosts, digests, duplicates), so that one stale
// entry hides none of the others. Optional files are taken disabled, as the update reads the new one.
std::vector<ModrinthCreationTask::File> readInstalledIndex(const QString& indexPath)
{
    // An index that cannot be opened or parsed gives an empty list: updateInstance then keeps each
    // new file as a download and removes nothing on the index's account.
    std::vector<ModrinthCreationTask::File> files;
    QFile index(indexPath);
    if (!index.open(QIODevice::ReadOnly)) {
        qWarning() << "Could not read the installed version's index:" << index.errorString();
        return files;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(index.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning() << "Could not understand the installed version's index:" << error.errorString();
        return files;
    }
    std::vector<ModrinthCreationTask::File> optional;
    for (const QJsonValue& value : document.object().value(QStringLiteral("files")).toArray()) {
        // A value that is not an object reads as an empty one and drops out at the path test.
        const QJsonObject entry = value.toObject();
        const QJsonValue path = entry.value(QStringLiteral("path"));
        if (!path.isString() || path.toString().isEmpty())
            continue;
        ModrinthCreationTask::File file;
        file.path = path.toString().replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QJsonValue env = entry.value(QStringLiteral("env"));
        // An env without a readable client entry counts as unsupported, while a missing or empty
        // env sets no restriction. parseManifest reads env by the same rule, and the two must
        // agree for the comparison in updateInstance to hold.
        if (env.isObject() && !env.toObject().isEmpty()) {
            const QJsonValue client = env.toObject().value(QStringLiteral("client"));
            const QString need = client.isString() ? client.toString() : QStringLiteral("unsupported");
            // Never installed, so nothing of it to remove.
            if (need == QStringLiteral("unsupported"))
                continue;
            file.required = need != QStringLiteral("optional");
        }
        // A missing digest gives an empty hash. parseManifest insists on 64 bytes, so such an
        // entry matches no new file and ends up among those to remove.
        const QJsonValue sha512 = entry.value(QStringLiteral("hashes")).toObject().value(QStringLiteral("sha512"));
        file.hash = QByteArray::fromHex(sha512.toString().toLatin1());
        if (file.required)
            files.push_back(std::move(file));
        else
            optional.push_back(std::move(file));
    }
    // "mods/a.jar" becomes "mods/a.jar.disabled", the path parseManifest gives an optional file
    // that was not chosen. Without the suffix an unchanged optional file would not match and would
    // be fetched again.
    for (ModrinthCreationTask::File& file : optional) {
        file.path += kDisabled;
        files.push_back(std::move(file));
    }
    return files;
}

// The digest is 64 bytes written as two digits each. Both length and digits matter, since
// QByteArray::fromHex skips characters that are not hex digits and would quietly give a shorter
// value.
bool isSha512Hex(const QString& text)
{
    if (text.size() != 128)
        return false;
    for (QChar c : text) {
        if (!isxdigit(c.toLatin1()))
            return false;
    }
    return true;
}

// The host has to equal a listed one exactly; a subdomain needs an entry of its own. Without
// application services the list is empty and each location is refused.
bool isTrustedLocation(const QUrl& url)
{
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty())
        return false;
    Tarvel::ApplicationServices* services = Tarvel::services();
    const QStringList hosts = services ? services->modrinthTrustedHosts() : QStringList();
    return hosts.contains(url.host());
}

}  // namespace

ModrinthCreationTask::ModrinthCreationTask(const QString& stagingPath,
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

ModrinthCreationTask::~ModrinthCreationTask() = default;

// Fills files with the entries meant for a client, required ones first and optional ones behind
// them. False comes with an error text, except when the user dismisses the choice of optional
// files: then m_abort is set instead. After a false return files may hold part of the entries, so
// a caller must not go on with it. setInternalData also stores the name, the version id and the
// component versions in members.
bool ModrinthCreationTask::parseManifest(const QString& indexPath, std::vector<File>& files, bool setInternalData, bool showOptionalDialog)
{
    try {
        const QJsonObject root = Json::requireObject(Json::requireDocument(indexPath), QStringLiteral("modrinth.index.json"));
        const int formatVersion = Json::requireIsType<int>(root, QStringLiteral("formatVersion"), QStringLiteral("modrinth.index.json"));
        if (formatVersion != 1)
            throw Json::JsonException(QStringLiteral("Unknown format version: %1").arg(formatVersion));
        const QString game = Json::requireIsType<QString>(root, QStringLiteral("game"), QStringLiteral("modrinth.index.json"));
        if (game != QStringLiteral("minecraft"))
            throw Json::JsonException(QStringLiteral("Unknown game: %1").arg(game));

        if (setInternalData) {
            // A version id given to the constructor wins over the one in the index.
            if (m_managedVersionId.isEmpty())
                m_managedVersionId = root.value(QStringLiteral("versionId")).toString();
            m_managedName = root.value(QStringLiteral("name")).toString();
        }

        std::vector<File> optional;
        const QList<QJsonObject> entries =
            Json::requireIsArrayOf<QJsonObject>(root, QStringLiteral("files"), QStringLiteral("modrinth.index.json"));
        for (const QJsonObject& entry : entries) {
            File file;
            file.path = Json::requireIsType<QString>(entry, QStringLiteral("path")).replace(QLatin1Char('\\'), QLatin1Char('/'));

            const QJsonValue envValue = entry.value(QStringLiteral("env"));
            if (envValue.isObject() && !envValue.toObject().isEmpty()) {
                const QJsonValue client = envValue.toObject().value(QStringLiteral("client"));
                const QString need = client.isString() ? client.toString() : QStringLiteral("unsupported");
                // Skipped before digest and locations are looked at, so a faulty entry that is not
                // for clients does not fail the pack. An env that names just a server lands here
                // too, as its client value is no string.
                if (need == QStringLiteral("unsupported"))
                    continue;
                if (need == QStringLiteral("optional"))
                    file.required = false;
            }

            const QJsonObject hashes = Json::requireIsType<QJsonObject>(entry, QStringLiteral("hashes"));
            const QString sha512 = Json::requireIsType<QString>(hashes, QStringLiteral("sha512"));
            // Anything but a whole digest would let any download through.
            if (!isSha512Hex(sha512))
                throw Json::JsonException(QStringLiteral("The SHA-512 digest of %1 is not valid").arg(file.path));
            file.hash = QByteArray::fromHex(sha512.toLatin1());
            file.hashAlgorithm = QCryptographicHash::Sha512;
            // A missing, negative or non-numeric size leaves the field as it was, and
            // startDownloadRound sets a limit just for sizes of 0 and up. The bound lies below
            // 2^53, about 9.007e15, up to which a double holds whole numbers exactly.
            const QJsonValue size = entry.value(QStringLiteral("fileSize"));
            // Beyond 9e15 bytes no size is real: taken as none declared.
            if (size.isDouble() && size.toDouble() >= 0 && size.toDouble() <= 9.0e15)
                file.size = Json::saturatedInteger<qint64>(size.toDouble());

            // The locations are alternatives in the order of the index, and startDownloadRound
            // takes one per round. A refused location is dropped alone as long as another is
            // accepted; if none is, the pack fails. An entry that lists no location passes here,
            // because an update may already have the file; checkTargets refuses it if it still has
            // to be fetched.
            const QJsonArray downloads = entry.value(QStringLiteral("downloads")).toArray();
            for (const QJsonValue& download : downloads) {
                const QUrl url(download.toString(), QUrl::TolerantMode);
                // Only https from the hosts Modrinth serves packs from: anything else is no download location.
                if (isTrustedLocation(url))
                    file.downloads.enqueue(url);
                else
                    qDebug() << QStringLiteral("Download URL (%1) for %2 is not a correctly formatted URL").arg(url.toString(), file.path);
            }
            if (!downloads.isEmpty() && file.downloads.isEmpty())
                throw Json::JsonException(QStringLiteral("Download URL for %1 is not a correctly formatted URL").arg(file.path));

            if (file.required)
                files.push_back(std::move(file));
            else
                optional.push_back(std::move(file));
        }

        if (!optional.empty()) {
            // Stays empty when no dialog is wanted or nobody is there to answer, which leaves the
            // optional files disabled.
            QStringList chosen;
            if (showOptionalDialog) {
                QStringList paths;
                for (const File& file : optional)
                    paths.append(file.path);
                PackInstallQuestions* questions = PackInstallQuestions::installed();
                if (questions) {
                    const std::optional<QStringList> answer = questions->chooseOptionalFiles(m_parent, paths);
                    // No answer is a cancel and differs from an empty choice, which goes on and
                    // disables the optional files.
                    if (!answer) {
                        m_abort = true;
                        if (isRunning())
                            emitAborted();
                        return false;
                    }
                    chosen = *answer;
                }
            }
            // A chosen "mods/a.jar" keeps its path and becomes required. One not chosen goes on as
            // "mods/a.jar.disabled" and is downloaded all the same, so it can be enabled later
            // without a fetch.
            for (File& file : optional) {
                if (chosen.contains(file.path))
                    file.required = true;
                else
                    file.path += kDisabled;
                files.push_back(std::move(file));
            }
        }

        // Two entries for one file would race for it, and the update could not tell which one it
        // kept: told apart by the paths they are written to, ".disabled" and cleaning included.
        QSet<QString> seen;
        // "mods/a?.jar" and "mods/a*.jar" differ in the index, yet both are written to
        // "mods/a-.jar", so the second fails the pack. The test has to wait until the optional
        // files have their final names.
        for (const File& file : files) {
            const QString target = writtenPath(file.path);
            if (seen.contains(target))
                throw Json::JsonException(QStringLiteral("The file %1 is listed more than once").arg(file.path));
            seen.insert(target);
        }

        if (!setInternalData)
            return true;

        const QJsonObject dependencies =
            Json::requireIsType<QJsonObject>(root, QStringLiteral("dependencies"), QStringLiteral("modrinth.index.json"));
        for (auto it = dependencies.constBegin(); it != dependencies.constEnd(); ++it) {
            const QString key = it.key();
            // The branches just pick the member and its label. The value is stored after its type
            // and its form are checked, so a refused version does not reach the member. An unknown
            // key fails the pack: ignoring it would build an instance that lacks something the
            // pack asks for.
            QString* target = nullptr;
            QString label;
            if (key == QStringLiteral("minecraft")) {
                target = &m_minecraftVersion;
                label = QStringLiteral("Minecraft version");
            } else if (key == QStringLiteral("fabric-loader")) {
                target = &m_fabricVersion;
                label = QStringLiteral("Fabric Loader version");
            } else if (key == QStringLiteral("quilt-loader")) {
                target = &m_quiltVersion;
                label = QStringLiteral("Quilt Loader version");
            } else if (key == QStringLiteral("forge")) {
                target = &m_forgeVersion;
                label = QStringLiteral("Forge version");
            } else if (key == QStringLiteral("neoforge")) {
                target = &m_neoForgeVersion;
                label = QStringLiteral("NeoForge version");
            } else {
                throw Json::JsonException(QStringLiteral("Unknown dependency type: %1").arg(key));
            }
            const QString version = Json::requireIsType<QString>(it.value(), label);
            // The version names a file of the metadata cache: it must stay one plain name.
            if (!Meta::BaseEntity::isSafeId(version))
                throw Json::JsonException(QStringLiteral("%1 is not a valid version: %2").arg(label, version));
            *target = version;
        }
        return true;
    } catch (const Json::JsonException& e) {
        setError(tr("Could not understand pack index:\n") + QString::fromUtf8(e.what()));
    } catch (const Exception& e) {
        setError(tr("Could not read pack index:\n") + QString::fromUtf8(e.what()));
    }
    return false;
}

// Returns false on each path, so the outcome lies in members: m_readFailed stops createInstance,
// m_abort marks a cancel, and m_instanceToUpdate is set when an installed instance is to be
// replaced. In that last case m_files has been cut down to what must be fetched.
bool ModrinthCreationTask::updateInstance()
{
    const BaseInstance::Ptr old = instanceToUpdate(m_instances);
    if (!old)
        return false;

    // Set before the parse, so that createInstance does not read the index again and append its
    // entries a second time, undoing the cuts made below. Optional files are taken as disabled
    // here, without a question.
    m_filesRead = true;
    if (!parseManifest(FS::PathCombine(m_stagingPath, QStringLiteral("modrinth.index.json")), m_files, true, false)) {
        m_readFailed = true;
        return false;
    }

    const QString versionName = old->getManagedPackVersionName();
    // The staged game folder takes the name of the installed one, "minecraft" for
    // ".../pack/minecraft", so that relative paths mean the same in both.
    m_rootFolderName = QFileInfo(old->gameRoot()).fileName();

    if (shouldConfirmUpdate()) {
        const QString versionText = versionName.isEmpty() ? QString() : tr(" (version %1)").arg(versionName);
        // CreateNew leaves before setOverride and m_instanceToUpdate are reached, so the pack goes
        // on as a separate instance.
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

    // The same place below the instance to which createInstance moves the index of a pack.
    const QString oldIndex =
        FS::PathCombine(QDir(old->instanceRoot()).absolutePath(), QStringLiteral("mrpack"), QStringLiteral("modrinth.index.json"));
    const QString oldGame = old->gameRoot();
    if (!QFileInfo::exists(oldIndex)) {
        // Without the old index there is nothing to compare. If the user agrees, the new files are
        // all downloaded and files the old index named may stay behind. Nobody to ask counts as a
        // no.
        PackInstallQuestions* questions = PackInstallQuestions::installed();
        if (!questions || !questions->confirmMissingIndex(m_parent)) {
            m_abort = true;
            return false;
        }
    } else {
        std::vector<File> oldFiles = readInstalledIndex(oldIndex);
        // Take old files A and B and new files A and C, with A equal in path and digest. A leaves
        // both lists, so C remains in m_files to be downloaded and B in oldFiles to be removed. A
        // matched entry must leave oldFiles, or the kept file would be scheduled for removal.
        for (auto it = m_files.begin(); it != m_files.end();) {
            // A file is kept only where it already is, with the same content.
            const QString target = writtenPath(it->path);
            const auto same = std::find_if(oldFiles.begin(), oldFiles.end(), [&it, &target](const File& file) {
                return file.hash == it->hash && writtenPath(file.path) == target;
            });
            if (same != oldFiles.end()) {
                qDebug() << "Removed file at" << it->path << "from list of downloads";
                oldFiles.erase(same);
                it = m_files.erase(it);
            } else {
                ++it;
            }
        }
        // Where the install wrote them, not the paths as the index spells them.
        for (const File& file : oldFiles)
            scheduleToDelete(m_parent, oldGame, writtenPath(file.path), true);
    }
    // The override lists lie beside the index. Their files are scheduled without a comparison, as
    // the new overrides are moved in as a whole.
    const QString oldPackData = FS::PathCombine(old->instanceRoot(), QStringLiteral("mrpack"));
    for (const QString& path : Override::readOverrides(QStringLiteral("overrides"), oldPackData))
        scheduleToDelete(m_parent, oldGame, path, false);
    for (const QString& path : Override::readOverrides(QStringLiteral("client-overrides"), oldPackData))
        scheduleToDelete(m_parent, oldGame, path, false);

    // Reached after the last question and the last refusal, so an earlier return leaves no
    // override set.
    setOverride(true, old->id());
    qDebug() << "Will override instance!";
    m_instanceToUpdate = old;
    return false;
}

// Fills m_targets so that entry i belongs to m_files[i]; createInstance and startDownloadRound
// rely on that shared position. A false return leaves the list short, and createInstance stops on
// it. It runs before anything is moved or downloaded.
bool ModrinthCreationTask::checkTargets(const QString& gameFolder)
{
    m_targets.clear();
    for (const File& file : m_files) {
        const QString path = cleanPackPath(file.path);
        // An empty result stands for a path that would leave the game folder, such as
        // "../../x.jar".
        const QString target = FS::PathCombineSafe(gameFolder, path);
        if (target.isEmpty()) {
            setError(tr("One of the files has a path that leads to an arbitrary location (%1). This is a security risk and isn't allowed.")
                         .arg(path));
            return false;
        }
        // Cleaned already; what is left to refuse is a name the folder's page would not show.
        const QFileInfo written(writtenPath(file.path));
        if (ModPlatform::isListedFolder(written.path()) && ModPlatform::storedFileName(written.fileName()).isEmpty()) {
            setError(tr("The file name \"%1\" given for a file of the pack is not a plain file name.").arg(written.fileName()));
            return false;
        }
        if (file.downloads.isEmpty()) {
            setError(tr("The file '%1' is missing a download link. This is invalid in the pack format.").arg(path));
            return false;
        }
        m_targets.append(target);
    }
    return true;
}

// Returns null on each path. A null from the checks is a failure or a cancel; the one at the end
// follows deferInstance and means that the instance comes later through instanceReady. Local work
// comes first, so that a pack that cannot be installed fails before a download starts.
std::unique_ptr<BaseInstance> ModrinthCreationTask::createInstance()
{
    // parseManifest has already set the error text during updateInstance.
    if (m_readFailed)
        return nullptr;
    const QString packData = FS::PathCombine(m_stagingPath, QStringLiteral("mrpack"));
    const QString index = FS::PathCombine(m_stagingPath, QStringLiteral("modrinth.index.json"));
    // No update has read the index, so it is read here and the user may choose the optional files.
    if (!m_filesRead) {
        m_filesRead = true;
        if (!parseManifest(index, m_files, true, true))
            return nullptr;
    }

    // A link in the pack could make a file land anywhere, or its copy read from anywhere.
    QDirIterator links(m_stagingPath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // The System filter brings out links whose target is missing too. The iterator does not follow
    // links, so a linked folder is itself reported and not searched.
    while (links.hasNext()) {
        links.next();
        if (links.fileInfo().isSymLink()) {
            setError(
                tr("The pack holds a link (%1), which packs may not hold.").arg(QDir(m_stagingPath).relativeFilePath(links.filePath())));
            return nullptr;
        }
    }

    m_gameFolder = FS::PathCombine(m_stagingPath, m_rootFolderName);
    if (!checkTargets(m_gameFolder))
        return nullptr;

    // A server's overrides are no part of a client's instance: nothing of them stays beside its files.
    const QString serverOverrides = FS::PathCombine(m_stagingPath, QStringLiteral("server-overrides"));
    if (QFileInfo(serverOverrides).isDir() && !FS::deletePath(serverOverrides)) {
        setError(tr("Could not remove the server overrides of the pack, which are no part of the instance."));
        return nullptr;
    }

    FS::ensureFolderPathExists(packData);
    // Kept for the next update, which compares it with its own index. QFile::rename does not
    // overwrite, so a file of that name already in the folder has to be removed first.
    if (QFileInfo::exists(index)) {
        const QString stored = FS::PathCombine(packData, QStringLiteral("modrinth.index.json"));
        QFile::remove(stored);
        QFile::rename(index, stored);
    }

    // What the archives bring unnamed by the index is refused by the rule a named file follows.
    const auto refuseUnlisted = [this](const QString& folder) {
        for (const QString& path : Override::removeUnlistedFiles(folder))
            logWarning(
                tr("The file %1 of the pack was not installed: \"%2\" is not a plain file name.").arg(path, QFileInfo(path).fileName()));
    };
    // The next update removes what the lists name: a name they would not give back is refused.
    const auto listOverrides = [this, &packData](const QString& name, const QString& folder) {
        const QString refused = Override::createOverrides(name, packData, folder);
        if (!refused.isEmpty())
            setError(Override::refusalOf(refused));
        return refused.isEmpty();
    };
    // The order is fixed: files with refused names go first so that the list does not name them,
    // the list is made while the folder is still in place, and the move comes last.
    const QString overrides = FS::PathCombine(m_stagingPath, QStringLiteral("overrides"));
    if (QFileInfo(overrides).isDir()) {
        refuseUnlisted(overrides);
        if (!listOverrides(QStringLiteral("overrides"), overrides))
            return nullptr;
        if (!FS::move(overrides, m_gameFolder)) {
            setError(tr("Could not rename the overrides folder:\n") + QStringLiteral("overrides"));
            return nullptr;
        }
    }
    // Handled second and moved over the game folder, which may by now hold the plain overrides, so
    // the client's files go on top of those.
    const QString clientOverrides = FS::PathCombine(m_stagingPath, QStringLiteral("client-overrides"));
    if (QFileInfo(clientOverrides).isDir()) {
        refuseUnlisted(clientOverrides);
        if (!listOverrides(QStringLiteral("client-overrides"), clientOverrides))
            return nullptr;
        // Moved, not copied: no second copy of the overrides stays in the instance.
        if (!FS::moveOver(clientOverrides, m_gameFolder)) {
            setError(tr("Could not rename the client overrides folder:\n") + QStringLiteral("client overrides"));
            return nullptr;
        }
    }

    auto settings = std::make_shared<INISettingsObject>(FS::PathCombine(m_stagingPath, QStringLiteral("instance.cfg")));
    m_building = std::make_unique<MinecraftInstance>(m_globalSettings, settings, m_stagingPath);
    // "instance.cfg" is written once for all the settings below, not once per setting.
    settings->suspendSave();
    PackProfile* components = m_building->packProfile();
    components->markAsNew();
    components->setComponentVersion(QStringLiteral("net.minecraft"), m_minecraftVersion, true);
    // Entry i of this table and entry i of uids describe the same loader, so the two must change
    // together. An empty version means that the index did not name the loader. A pack with
    // "fabric-loader" at "0.15.0" gets the component net.fabricmc.fabric-loader at that version.
    // If several are named, each becomes a component and m_loader keeps the last, which is sent
    // along with the downloads.
    const std::pair<const QString*, ModPlatform::ModLoaderType> loaders[] = {
        {&m_fabricVersion, ModPlatform::ModLoaderType::Fabric},
        {&m_quiltVersion, ModPlatform::ModLoaderType::Quilt},
        {&m_forgeVersion, ModPlatform::ModLoaderType::Forge},
        {&m_neoForgeVersion, ModPlatform::ModLoaderType::NeoForge},
    };
    const QString uids[] = {QStringLiteral("net.fabricmc.fabric-loader"), QStringLiteral("org.quiltmc.quilt-loader"),
                            QStringLiteral("net.minecraftforge"), QStringLiteral("net.neoforged")};
    for (int i = 0; i < 4; ++i) {
        if (loaders[i].first->isEmpty())
            continue;
        components->setComponentVersion(uids[i], *loaders[i].first);
        m_loader = ModPlatform::getModLoaderAsString(loaders[i].second);
    }

    // An icon other than the default wins. With the default icon and no project id, the icon is
    // left as the instance starts with it.
    if (m_instIcon != QStringLiteral("default"))
        m_building->setIconKey(m_instIcon);
    else if (!m_managedId.isEmpty())
        m_building->setIconKey(QStringLiteral("modrinth"));

    // A pack without a project id is still marked as a Modrinth pack, but just by its name.
    if (!m_managedId.isEmpty())
        m_building->setManagedPack(QStringLiteral("modrinth"), m_managedId, m_managedName, m_managedVersionId, version());
    else
        m_building->setManagedPack(QStringLiteral("modrinth"), QString(), name(), QString(), QString());
    m_building->setName(name());
    // Has to come before the test below, since changes made while saving was suspended are written
    // from here on.
    settings->resumeSave();
    // Without these two files the folder is no instance that lists or launches: a full disk, or a
    // folder of the pack in their place, fails the install before anything is downloaded.
    if (settings->hasUnsavedChanges()) {
        m_building.reset();
        setError(tr("Could not save the settings of the new instance."));
        return nullptr;
    }
    if (!components->saveNow()) {
        m_building.reset();
        setError(tr("Could not save the component list of the new instance."));
        return nullptr;
    }

    // The Mod objects are made before their files exist, and serve the metadata lookup. m_mods
    // owns them while m_modsByHash holds plain pointers to them, so the two have to be cleared
    // together. A disabled file counts as well, since the folder decides and not the suffix.
    for (int i = 0; i < int(m_files.size()); ++i) {
        const QString path = cleanPackPath(m_files[i].path);
        if (!path.startsWith(QStringLiteral("mods/")))
            continue;
        auto mod = std::make_unique<Mod>(QFileInfo(m_targets[i]));
        ModDetails details;
        details.mod_id = m_targets[i];
        mod->setDetails(details);
        m_modsByHash.insert(QString::fromLatin1(m_files[i].hash.toHex()), mod.get());
        m_mods.push_back(std::move(mod));
    }

    // The keys are positions in m_files and m_targets; startDownloadRound fills in the downloads.
    for (int i = 0; i < int(m_files.size()); ++i)
        m_pending.insert(i, {});
    deferInstance();
    setStatus(tr("Downloading mods..."));
    startDownloadRound();
    return nullptr;
}

// Starts one download per pending file, from its next location. No pending file may have an empty
// queue: checkTargets sees to that for the first round and downloadRoundFinished for later ones.
void ModrinthCreationTask::startDownloadRound()
{
    auto job = makeShared<NetJob>(tr("Mod Download Modrinth"), Tarvel::services() ? Tarvel::services()->network() : nullptr);
    // A failed round is not yet the end, as other locations may be left, so the job must not ask
    // the user about it.
    job->setAskRetry(false);
    const Net::ModrinthDownloadMeta meta{m_instanceToUpdate ? QStringLiteral("update") : QStringLiteral("modpack"), m_minecraftVersion,
                                         m_loader};
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        File& file = m_files[it.key()];
        const QUrl url = file.downloads.dequeue();
        qDebug() << "Will try to download" << url << "to" << m_targets[it.key()];
        auto download = Net::ApiDownload::makeFile(url, m_targets[it.key()], Net::Resend::Safe, Net::NetRequest::Option::NoOptions, meta);
        download->addValidator(new Net::ChecksumValidator(file.hashAlgorithm, file.hash));
        if (file.size >= 0)
            download->addValidator(new Net::SizeLimitValidator(file.size));
        job->addNetAction(download);
        // Kept so that downloadRoundFinished can tell file by file what succeeded.
        it.value() = download;
    }
    // finished comes for success, failure and abort alike; the slot tells them apart.
    connect(job.get(), &Task::finished, this, &ModrinthCreationTask::downloadRoundFinished);
    connect(job.get(), &Task::progress, this, [this](qint64 current, qint64 total) {
        setDetails(tr("%1 out of %2 complete").arg(current).arg(total));
        setProgress(current, total);
    });
    connect(job.get(), &Task::stepProgress, this, &ModrinthCreationTask::propagateStepProgress);
    // Set before the start, because abort and downloadRoundFinished both read it.
    m_runningSubtask = job;
    job->start();
}

void ModrinthCreationTask::downloadRoundFinished()
{
    if (!isRunning())
        return;
    // Held locally, because startDownloadRound replaces m_runningSubtask while this job's signal
    // is still being handled.
    const Task::Ptr job = m_runningSubtask;
    if (m_abort || job->getState() == Task::State::AbortedByUser) {
        m_abort = true;
        instanceReady(nullptr);
        return;
    }
    // Files whose location failed try their next one, in a round of their own: one writer per file.
    bool retry = false;
    // Take two files, the first with two locations and the second with one. If round one fetches
    // just the second, that one is erased and round two asks for the first file's other location.
    // If this fails too, the queue is empty and the install ends. One exhausted file is enough to
    // stop, whatever the others could still try.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it.value() && it.value()->wasSuccessful()) {
            it = m_pending.erase(it);
            continue;
        }
        m_lastDownloadError = it.value() ? it.value()->failReason() : job->failReason();
        if (m_files[it.key()].downloads.isEmpty()) {
            fail(job->failReason().isEmpty() ? m_lastDownloadError : job->failReason());
            return;
        }
        retry = true;
        ++it;
    }
    if (retry) {
        startDownloadRound();
        return;
    }
    startMetadata();
}

void ModrinthCreationTask::startMetadata()
{
    // Without mods there is no task to wait for, so the last step is taken directly.
    if (m_modsByHash.isEmpty()) {
        finishInstance();
        return;
    }
    // The task works on the plain pointers in m_modsByHash, so m_mods must stay untouched until it
    // has finished.
    auto task = makeShared<EnsureMetadataTask>(m_modsByHash, QDir(FS::PathCombine(m_building->modsRoot(), QStringLiteral(".index"))),
                                               ModPlatform::ResourceProvider::Modrinth);
    connect(task.get(), &Task::finished, this, [this] {
        if (!isRunning())
            return;
        // The metadata task ends through finished after an abort too, so without this test an
        // aborted install would be completed.
        if (m_abort) {
            instanceReady(nullptr);
            return;
        }
        // Metadata is a convenience: the pack is installed without it.
        finishInstance();
    });
    connect(task.get(), &Task::progress, this, [this](qint64 current, qint64 total) {
        setDetails(tr("%1 out of %2 complete").arg(current).arg(total));
        setProgress(current, total);
    });
    connect(task.get(), &Task::stepProgress, this, &ModrinthCreationTask::propagateStepProgress);
    m_runningSubtask = task;
    task->start();
}

void ModrinthCreationTask::finishInstance()
{
    m_mods.clear();
    m_modsByHash.clear();
    if (m_instanceToUpdate) {
        // From here canAbort refuses an abort, so that the replacement of the installed instance
        // is not broken off halfway.
        setAbortable(false);
        const QString oldName = m_instanceToUpdate->name();
        const QString oldVersion = m_instanceToUpdate->getManagedPackVersionName();
        const QString newName = m_building->name();
        bool rename = false;
        // The question comes up just when the old name carries the old version: "Pack 1.0" at
        // version "1.0" with the new name "Pack 1.1" brings it, while "My world" keeps its name.
        // Nobody to ask counts as a no.
        if (oldName.contains(oldVersion) && newName != oldName) {
            PackInstallQuestions* questions = PackInstallQuestions::installed();
            rename = questions && questions->confirmRename(m_parent, oldName, newName);
        }
        // The installed instance learns of the new version only in the commit, after every check.
        // The built instance stays with this task, which outlives the commit.
        BaseInstance* built = m_building.get();
        // The function runs after this method has returned, so name and decision are captured by
        // value. The pointer was taken before m_building is moved away below.
        setReplacedSettingsChange([built, rename, newName](BaseInstance& replaced) {
            if (rename)
                replaced.setName(newName);
            replaced.copyManagedPack(*built);
        });
    }
    // Ownership passes on here and m_building is null afterwards.
    instanceReady(std::move(m_building));
}

// Ends the install as a failure: m_abort stays unset and the error is in place before
// instanceReady reports the end. The mods and the half-built instance are released first, so
// nothing that hears the report finds them still held.
void ModrinthCreationTask::fail(const QString& error)
{
    m_mods.clear();
    m_modsByHash.clear();
    m_building.reset();
    setError(error);
    instanceReady(nullptr);
}

// m_abort is set before the subtask is stopped, because the subtask's finished handler may run
// inside that call and reads the flag. Without a running subtask no handler would end this task,
// so the base class does it. False means that aborting is not allowed now, as in the last step of
// an update.
bool ModrinthCreationTask::abort()
{
    if (!canAbort())
        return false;
    m_abort = true;
    if (m_runningSubtask && m_runningSubtask->isRunning()) {
        // Its end report finishes this task as aborted.
        m_runningSubtask->abort();
        return true;
    }
    return InstanceCreationTask::abort();
}
