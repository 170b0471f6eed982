/*
 * Exports an instance as a CurseForge modpack zip: files that can be matched to a CurseForge
 * project are listed in the manifest by their ids, the others are packed under "overrides/". The
 * work is a chain of asynchronous steps: list the files, refresh the mod list, hash what has no
 * CurseForge metadata, match the hashes, fetch project details, write the zip. Each step starts
 * the next from its completion handler, and runStep carries most of those links along with
 * progress, failure and abort. Two maps are shared along the chain: hashes waiting for a match,
 * and resolved files keyed by absolute path.
 */
#include "FlamePackExportTask.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "ApplicationServices.h"
#include "ConcurrentTask.h"
#include "Hasher.h"
#include "Json.h"
#include "MinecraftInstance.h"
#include "Mode.h"
#include "archive/ExportToZipTask.h"
#include "archive/ZVTZip.h"
#include "content/Mod.h"
#include "content/ModFolderModel.h"
#include "content/modplatform/PackwizMod.h"
#include "flame/FlameAPI.h"
#include "flame/FlameModIndex.h"
#include "profile/Component.h"
#include "profile/PackProfile.h"
#include "settings/SettingsObject.h"

namespace {

// Files that may be looked up on CurseForge; those with other extensions go into the overrides
// without a lookup.
const QStringList kExtensions = {QStringLiteral("jar"), QStringLiteral("zip")};
const QString kProjectsBase = QStringLiteral("https://www.curseforge.com");

// Accepts a name with or without the ".disabled" suffix, so "a.jar" and "a.jar.disabled" both
// pass. The comparison is case-sensitive: "a.JAR" does not match.
bool hasExtension(const QString& relative)
{
    for (const QString& extension : kExtensions) {
        if (relative.endsWith(QLatin1Char('.') + extension) ||
            relative.endsWith(QLatin1Char('.') + extension + QStringLiteral(".disabled")))
            return true;
    }
    return false;
}

}  // namespace

// Without an instance the game root stays empty; executeTask then fails before using it.
FlamePackExportTask::FlamePackExportTask(const FlamePackExportOptions& options)
    : m_options(options), m_gameRoot(options.gameInstance ? options.gameInstance->gameRoot() : QString())
{
}

// Starts a subtask and continues with onSuccess when it finishes. An abort of the subtask aborts
// the export. A failure ends the export when failureFails is set; otherwise it is logged as a
// warning and onSuccess runs all the same, so such a callback has to check for itself whether
// there is a result.
void FlamePackExportTask::runStep(const Task::Ptr& task, std::function<void()> onSuccess, bool failureFails)
{
    // Shared by the handlers below, which run after this function has returned and all update the
    // same progress record.
    auto step = std::make_shared<TaskStepProgress>();
    connect(task.get(), &Task::progress, this, [this, step](qint64 current, qint64 total) {
        step->update(current, total);
        Q_EMIT stepProgress(*step);
    });
    connect(task.get(), &Task::status, this, [this, step](const QString& status) {
        step->status = status;
        Q_EMIT stepProgress(*step);
    });
    connect(task.get(), &Task::stepProgress, this, &FlamePackExportTask::propagateStepProgress);
    connect(task.get(), &Task::finished, this, [this, step, task, onSuccess, failureFails] {
        // The export may have ended by the time the subtask reports back; continuing would start
        // new steps for a finished task.
        if (!isRunning())
            return;
        step->state = task->getState() == State::Failed ? TaskStepState::Failed : TaskStepState::Succeeded;
        Q_EMIT stepProgress(*step);
        if (task->getState() == State::AbortedByUser) {
            emitAborted();
        } else if (task->getState() == State::Failed && failureFails) {
            emitFailed(task->failReason());
        } else {
            if (task->getState() == State::Failed)
                logWarning(tr("Could not look the files up on CurseForge, they are exported as they are: %1").arg(task->failReason()));
            // Released before the callback, because the callback usually calls runStep again and
            // that stores the next subtask here. Resetting afterwards would drop the new one and
            // leave abort with nothing to stop.
            m_runningSubtask.reset();
            onSuccess();
        }
    });
    m_runningSubtask = task;
    task->start();
}

// Gathers the file list, then refreshes the mod list and leaves the rest to collectHashes.
void FlamePackExportTask::executeTask()
{
    setStatus(tr("Searching for files..."));
    setProgress(0, 5);
    // There is no subtask yet for abort to pass the request on to, so aborting is offered from
    // collectHashes onwards.
    setAbortable(false);
    m_files.clear();
    if (!m_options.gameInstance || !ZVTZip::collectFileListRecursively(m_gameRoot, QString(), m_files, m_options.fileFilter,
                                                                       ZVTZip::instanceLinkRoots(m_options.gameInstance->instanceRoot()))) {
        emitFailed(tr("Could not search for files"));
        return;
    }
    // Results of an earlier run must not leak into this one, as the maps decide what is listed and
    // what is left out of the zip.
    m_pendingHashes.clear();
    m_resolved.clear();
    // The manifest names the components the instance's list sets: read it when nothing has yet.
    if (PackProfile* components = m_options.gameInstance->packProfile(); components && !components->isLoaded())
        components->reload(Net::Mode::Offline);
    auto mods = m_options.gameInstance->loaderModList();
    // Connected before the update starts so that its end is not missed, and for one signal only,
    // as later refreshes of the same model would otherwise start the hashing again.
    connect(mods.get(), &ResourceFolderModel::updateFinished, this, &FlamePackExportTask::collectHashes, Qt::SingleShotConnection);
    mods->update();
}

// Sorts the listed files into three groups: mods with CurseForge metadata are resolved at once,
// other mods and resource packs are queued for hashing, and the rest is left to the overrides.
void FlamePackExportTask::collectHashes()
{
    if (!isRunning())
        return;
    setAbortable(true);
    setStatus(tr("Finding file hashes..."));
    setProgress(1, 5);
    // Indexed by absolute path, the form in which the listed files are looked up below.
    QHash<QString, Mod*> mods;
    for (Mod* mod : m_options.gameInstance->loaderModList()->allMods())
        mods.insert(mod->fileinfo().absoluteFilePath(), mod);

    // Without settings, or with a limit of zero or less, ten hashers run at a time.
    const int limit = Tarvel::services() && Tarvel::services()->settings()
                          ? Tarvel::services()->settings()->get(QStringLiteral("NumberOfConcurrentTasks")).toInt()
                          : 10;
    auto hashing = makeShared<ConcurrentTask>(QStringLiteral("MakeHashesTask"), limit > 0 ? limit : 10);
    const QDir root(m_gameRoot);
    const auto addHasher = [this, &hashing](const QString& path, const HashInfo& info) {
        auto hasher = Hashing::createHasher(path, ModPlatform::ResourceProvider::Flame);
        // Results are keyed by the hash, which is what the API answers with. Files with identical
        // content therefore share one entry, the later result replacing the earlier.
        connect(hasher.get(), &Hashing::Hasher::resultsReady, this, [this, info](const QString& hash) {
            if (isRunning())
                m_pendingHashes.insert(hash, info);
        });
        hashing->addTask(hasher);
    };
    for (const QFileInfo& file : std::as_const(m_files)) {
        const QString relative = root.relativeFilePath(file.absoluteFilePath());
        if (!hasExtension(relative))
            continue;
        // Resource packs are handled before the mod lookup because the mod list is not where they
        // are kept. Whether one is enabled is read from its name: "x.zip" is, "x.zip.disabled" is
        // not.
        if (relative.startsWith(QStringLiteral("resourcepacks/")) &&
            (relative.endsWith(QStringLiteral(".zip")) || relative.endsWith(QStringLiteral(".zip.disabled")))) {
            addHasher(file.absoluteFilePath(),
                      HashInfo{relative, file.absoluteFilePath(), relative.endsWith(QStringLiteral(".zip")), false});
            continue;
        }
        // A jar or zip that the mod list does not know, such as one in a config folder, is not
        // looked up and travels in the overrides. So does a mod that is a folder, which has no
        // single file to hash.
        Mod* mod = mods.value(file.absoluteFilePath());
        if (!mod || mod->fileinfo().isDir())
            continue;
        const auto metadata = mod->metadata();
        // The metadata already names the project and file, so neither hashing nor matching is
        // needed. The slug it brings also spares the request for project details.
        if (metadata && metadata->provider == ModPlatform::ResourceProvider::Flame) {
            ResolvedFile resolved;
            resolved.addonId = metadata->projectId.toInt();
            resolved.version = metadata->fileId.toInt();
            resolved.enabled = mod->enabled();
            resolved.name = metadata->name;
            resolved.slug = metadata->slug;
            resolved.authors = mod->authors().join(QStringLiteral(", "));
            m_resolved.insert(mod->fileinfo().absoluteFilePath(), resolved);
            continue;
        }
        // Mods without metadata, or with metadata from another provider, may still exist on
        // CurseForge and are tried by their hash.
        addHasher(mod->fileinfo().absoluteFilePath(), HashInfo{mod->name(), mod->fileinfo().absoluteFilePath(), mod->enabled(), true});
    }
    runStep(
        hashing, [this] { makeApiRequest(); }, true);
}

// Asks CurseForge which files the collected hashes belong to. With nothing to match it goes
// straight on to the project details.
void FlamePackExportTask::makeApiRequest()
{
    if (m_pendingHashes.isEmpty()) {
        getProjectsInfo();
        return;
    }
    setStatus(tr("Finding versions for hashes..."));
    setProgress(2, 5);
    QList<uint> fingerprints;
    for (auto it = m_pendingHashes.cbegin(); it != m_pendingHashes.cend(); ++it) {
        bool ok = false;
        const uint value = it.key().toUInt(&ok);
        fingerprints.append(ok ? value : 0);
    }
    static const FlameAPI api;
    auto [job, response] = api.matchFingerprints(fingerprints);
    // A failed lookup does not stop the export: those files are exported as they are.
    runStep(
        job,
        [this, job = job, response = response] {
            // This runs after a failed lookup too, since the step is started with failureFails
            // off; the response is read only when the job succeeded.
            if (job->wasSuccessful())
                readMatches(*response);
            else
                getProjectsInfo();
        },
        false);
}

// Moves each matched file from the pending hashes to the resolved files. Text that is not JSON
// fails the export, whereas JSON of an unexpected shape is logged and the matches read up to that
// point are kept.
void FlamePackExportTask::readMatches(const QByteArray& response)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning() << "Error while parsing JSON response from CurseForge::CurrentVersions at" << error.offset
                   << "reason:" << error.errorString();
        qWarning() << response;
        emitFailed(error.errorString());
        return;
    }
    try {
        const QJsonObject data =
            Json::requireIsType<QJsonObject>(Json::requireObject(document, QStringLiteral("Document")), QStringLiteral("data"));
        const QJsonArray matches = Json::requireIsType<QJsonArray>(data, QStringLiteral("exactMatches"));
        if (matches.isEmpty())
            qWarning() << "No matches found for fingerprint search!";
        for (const QJsonValue& value : matches) {
            const QJsonObject file = value.toObject().value(QStringLiteral("file")).toObject();
            if (file.isEmpty()) {
                qWarning() << "Fingerprint match is empty!";
                break;
            }
            // Written out through an integer so that the text has the plain decimal digits used as
            // the key; a large double would be formatted with an exponent and not be found.
            const QString fingerprint =
                QString::number(Json::saturatedInteger<qint64>(file.value(QStringLiteral("fileFingerprint")).toDouble()));
            const auto pending = m_pendingHashes.constFind(fingerprint);
            if (pending == m_pendingHashes.cend()) {
                qWarning() << "Invalid fingerprint from the API response.";
                continue;
            }
            setStatus(tr("Parsing API response from CurseForge for '%1'...").arg(pending->name));
            // A file that is no longer available cannot be downloaded by whoever installs the
            // pack, so it stays unresolved and is packed in the overrides.
            if (!file.value(QStringLiteral("isAvailable")).toBool())
                continue;
            ResolvedFile resolved;
            resolved.addonId = Json::requireIsType<int>(file, QStringLiteral("modId"));
            resolved.version = Json::requireIsType<int>(file, QStringLiteral("id"));
            // Whether the file is enabled and is a mod comes from the local copy; the answer
            // supplies the ids.
            resolved.enabled = pending->enabled;
            resolved.isMod = pending->isMod;
            m_resolved.insert(pending->path, resolved);
        }
    } catch (const Json::JsonException& e) {
        qDebug() << e.what() << document.toJson();
    }
    m_pendingHashes.clear();
    getProjectsInfo();
}

// Requests name, slug and authors for the resolved files that lack a slug, which are mainly those
// found by hash. When there are none the zip is built directly.
void FlamePackExportTask::getProjectsInfo()
{
    setStatus(tr("Finding project info from CurseForge..."));
    setProgress(3, 5);
    QStringList ids;
    for (const ResolvedFile& file : std::as_const(m_resolved)) {
        if (file.slug.isEmpty())
            ids.append(QString::number(file.addonId));
    }
    if (ids.isEmpty()) {
        buildZip();
        return;
    }
    static const FlameAPI api;
    // One id uses the single-project request, whose "data" is an object; several use the bulk
    // request, whose "data" is an array. The flag tells readProjects which shape to expect. Two
    // files of the same project add its id twice and so count as several.
    const bool single = ids.size() == 1;
    auto [job, response] = single ? api.getProject(ids.first(), true) : api.getProjects(ids);
    runStep(
        job, [this, response = response, single] { readProjects(*response, single); }, true);
}

// Fills in the project details and then builds the zip. They matter for the mod list alone, as the
// manifest uses ids, so an answer of an unexpected shape does not stop the export; text that is
// not JSON does.
void FlamePackExportTask::readProjects(const QByteArray& response, bool single)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning() << "Error while parsing JSON response from CurseForge projects task at" << error.offset
                   << "reason:" << error.errorString();
        qWarning() << response;
        emitFailed(error.errorString());
        return;
    }
    QJsonArray entries;
    try {
        const QJsonObject root = Json::requireObject(document, QStringLiteral("Document"));
        // The single project is wrapped in an array so that both shapes go through the same loop.
        entries = single ? QJsonArray{Json::requireIsType<QJsonObject>(root, QStringLiteral("data"))}
                         : Json::requireIsType<QJsonArray>(root, QStringLiteral("data"));
    } catch (const Json::JsonException& e) {
        qDebug() << e.what() << document.toJson();
        buildZip();
        return;
    }
    for (const QJsonValue& value : std::as_const(entries)) {
        if (!value.isObject())
            break;
        try {
            const QJsonObject entry = value.toObject();
            setStatus(
                tr("Parsing API response from CurseForge for '%1'...").arg(Json::requireIsType<QString>(entry, QStringLiteral("name"))));
            ModPlatform::IndexedPack pack;
            FlameMod::loadIndexedPack(pack, entry);
            QStringList authors;
            for (const auto& author : pack.authors)
                authors.append(author.name);
            // Goes through every resolved file without stopping at the first match, since several
            // files can belong to one project.
            for (ResolvedFile& file : m_resolved) {
                if (file.addonId == pack.addonId.toInt()) {
                    file.name = pack.name;
                    file.slug = pack.slug;
                    file.authors = authors.join(QStringLiteral(", "));
                }
            }
        } catch (const Json::JsonException& e) {
            // A project that cannot be read is skipped; its files remain in the manifest with
            // whatever name they had.
            qDebug() << e.what();
        }
    }
    buildZip();
}

// Builds "manifest.json" from the component list and the resolved files. The condition that skips
// disabled files here has to stay the exact opposite of the one in buildZip, or a file would be
// both listed and packed, or neither.
QByteArray FlamePackExportTask::generateIndex() const
{
    QJsonObject minecraft;
    PackProfile* components = m_options.gameInstance->packProfile();
    // The version the list sets, not the one its cache shows; a disabled loader does not run.
    const auto versionOf = [components](const QString& uid) {
        const ComponentPtr component = components ? components->getComponent(uid) : nullptr;
        return component && component->isEnabled() ? component->getSelectedVersion() : QString();
    };
    // Also needed further down, where the NeoForge id depends on the game version.
    const QString mcVersion = versionOf(QStringLiteral("net.minecraft"));
    if (!mcVersion.isEmpty())
        minecraft.insert(QStringLiteral("version"), mcVersion);
    // One loader is written, the first found in the order Quilt, Fabric, Forge, NeoForge. For
    // Minecraft 1.20.1 the NeoForge id carries the game version: 47.1.100 becomes
    // "neoforge-1.20.1-47.1.100", while 21.1.5 on 1.21.1 becomes "neoforge-21.1.5".
    QString loader;
    if (const QString quilt = versionOf(QStringLiteral("org.quiltmc.quilt-loader")); !quilt.isEmpty())
        loader = QStringLiteral("quilt-") + quilt;
    else if (const QString fabric = versionOf(QStringLiteral("net.fabricmc.fabric-loader")); !fabric.isEmpty())
        loader = QStringLiteral("fabric-") + fabric;
    else if (const QString forge = versionOf(QStringLiteral("net.minecraftforge")); !forge.isEmpty())
        loader = QStringLiteral("forge-") + forge;
    else if (const QString neoforge = versionOf(QStringLiteral("net.neoforged")); !neoforge.isEmpty())
        loader = QStringLiteral("neoforge-") + (mcVersion == QStringLiteral("1.20.1") ? QStringLiteral("1.20.1-") : QString()) + neoforge;
    QJsonArray loaders;
    if (!loader.isEmpty())
        loaders.append(QJsonObject{{"id", loader}, {"primary", true}});
    // Written even when empty, so an instance without a loader has an empty array here rather than
    // no member.
    minecraft.insert(QStringLiteral("modLoaders"), loaders);
    if (m_options.recommendedRAM > 0)
        minecraft.insert(QStringLiteral("recommendedRam"), m_options.recommendedRAM);

    QJsonArray files;
    for (const ResolvedFile& file : m_resolved) {
        // A disabled file that is not offered as optional is not listed: it travels in the overrides, disabled.
        if (!file.enabled && !m_options.disabledAsOptional)
            continue;
        // A disabled file reaches this point just when disabled files are offered as optional, and
        // is then marked as not required.
        files.append(QJsonObject{{"projectID", file.addonId}, {"fileID", file.version}, {"required", file.enabled}});
    }
    const QJsonObject manifest{
        {"manifestType", "minecraftModpack"}, {"manifestVersion", 1},     {"name", m_options.packName}, {"version", m_options.packVersion},
        {"author", m_options.packAuthor},     {"overrides", "overrides"}, {"minecraft", minecraft},     {"files", files}};
    return QJsonDocument(manifest).toJson(QJsonDocument::Compact);
}

// Builds "modlist.html" from the resolved mods, disabled ones included; resource packs found by
// hash are left out. Names and authors come from outside and are HTML-escaped, so that characters
// such as an ampersand show as text.
QByteArray FlamePackExportTask::generateModList() const
{
    static const QString line = QStringLiteral("<li><a href=\"{url}\">{name}{authors}</a></li>\n");
    QString html = QStringLiteral("<ul>");
    for (const ResolvedFile& file : m_resolved) {
        if (!file.isMod)
            continue;
        QString item = line;
        item.replace(QStringLiteral("{name}"), file.name.toHtmlEscaped());
        // The link is made from the numeric id, as in "/projects/1234", so it works without a
        // slug.
        item.replace(QStringLiteral("{url}"),
                     QString(kProjectsBase + QStringLiteral("/projects/") + QString::number(file.addonId)).toHtmlEscaped());
        item.replace(QStringLiteral("{authors}"),
                     file.authors.isEmpty() ? QString() : QStringLiteral(" (by %1)").arg(file.authors).toHtmlEscaped());
        html += item;
    }
    html += QStringLiteral("</ul>");
    return html.toUtf8();
}

// Last step: writes the two generated files and the overrides.
void FlamePackExportTask::buildZip()
{
    setStatus(tr("Adding files..."));
    setProgress(4, 5);
    auto zip = makeShared<ZVTZip::ExportToZipTask>(m_options.outputPath, QDir(m_gameRoot), m_files, QStringLiteral("overrides/"), true);
    zip->addExtraFile(QStringLiteral("manifest.json"), generateIndex());
    zip->addExtraFile(QStringLiteral("modlist.html"), generateModList());
    QStringList leaveOut;
    const QDir root(m_gameRoot);
    // Files listed in the manifest are downloaded on installation and must not be packed a second
    // time. The map is keyed by absolute path, while the exclusion list is given relative to the
    // game root.
    for (auto it = m_resolved.cbegin(); it != m_resolved.cend(); ++it) {
        if (it->enabled || m_options.disabledAsOptional)
            leaveOut.append(root.relativeFilePath(it.key()));
    }
    zip->setExcludeFiles(leaveOut);
    zip->setLinkRoots(ZVTZip::instanceLinkRoots(m_options.gameInstance->instanceRoot()));
    // The callback takes a plain pointer to the zip task. It stays valid because the finished
    // handler in runStep holds a reference of its own, even after m_runningSubtask was released.
    runStep(
        zip,
        [this, zip = zip.get()] {
            for (const QString& leftOut : zip->warnings())
                logWarning(leftOut);
            emitSucceeded();
        },
        true);
}

// Passes the request to the running subtask; the export itself ends when that subtask reports its
// abort to runStep. Returns false when no subtask is running, as during the file search.
bool FlamePackExportTask::abort()
{
    if (m_runningSubtask) {
        m_runningSubtask->abort();
        return true;
    }
    return false;
}
