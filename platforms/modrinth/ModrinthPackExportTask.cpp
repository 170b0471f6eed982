#include "ModrinthPackExportTask.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QtConcurrent>
#include <algorithm>

#include "ApplicationServices.h"
#include "Json.h"
#include "MinecraftInstance.h"
#include "Mode.h"
#include "archive/ExportToZipTask.h"
#include "archive/ZVTZip.h"
#include "content/Mod.h"
#include "content/ModFolderModel.h"
#include "content/modplatform/PackwizMod.h"
#include "modrinth/ModrinthAPI.h"
#include "profile/Component.h"
#include "profile/PackProfile.h"
#include "settings/SettingsObject.h"

namespace {

const QStringList kPrefixes = {QStringLiteral("mods/"), QStringLiteral("coremods/"), QStringLiteral("resourcepacks/"),
                               QStringLiteral("texturepacks/"), QStringLiteral("shaderpacks/")};
const QStringList kExtensions = {QStringLiteral("jar"), QStringLiteral("litemod"), QStringLiteral("zip")};

bool isCandidate(const QString& relative)
{
    bool prefixed = false;
    for (const QString& prefix : kPrefixes)
        prefixed = prefixed || relative.startsWith(prefix);
    if (!prefixed)
        return false;
    for (const QString& extension : kExtensions) {
        if (relative.endsWith(QLatin1Char('.') + extension) ||
            relative.endsWith(QLatin1Char('.') + extension + QStringLiteral(".disabled")))
            return true;
    }
    return false;
}

}  // namespace

ModrinthPackExportTask::ModrinthPackExportTask(const QString& name,
                                               const QString& version,
                                               const QString& summary,
                                               bool optionalFiles,
                                               BaseInstance* instance,
                                               const QString& output,
                                               std::function<bool(const QFileInfo&)> filter)
    : m_name(name),
      m_version(version),
      m_summary(summary),
      m_optionalFiles(optionalFiles),
      m_instance(instance),
      m_gameInstance(dynamic_cast<MinecraftInstance*>(instance)),
      m_gameRoot(instance->gameRoot()),
      m_output(output),
      m_filter(std::move(filter))
{
    // The hashing keeps to the number of concurrent tasks the user set, like the CurseForge
    // export: a job per core would leave the window's thread waiting behind the whole pool.
    Tarvel::ApplicationServices* services = Tarvel::services();
    const int limit = services && services->settings() ? services->settings()->get(QStringLiteral("NumberOfConcurrentTasks")).toInt() : 10;
    m_hashPool.setMaxThreadCount(std::clamp(limit, 1, std::max(1, QThread::idealThreadCount() - 1)));
}

void ModrinthPackExportTask::executeTask()
{
    setStatus(tr("Searching for files..."));
    setProgress(0, 0);
    setAbortable(false);
    m_files.clear();
    if (!ZVTZip::collectFileListRecursively(m_gameRoot, QString(), m_files, m_filter,
                                            ZVTZip::instanceLinkRoots(m_instance->instanceRoot()))) {
        emitFailed(tr("Could not search for files"));
        return;
    }
    m_pendingHashes.clear();
    m_resolved.clear();
    if (m_gameInstance) {
        // The index names the components the instance's list sets: read it when nothing has yet.
        if (PackProfile* components = m_gameInstance->packProfile(); components && !components->isLoaded())
            components->reload(Net::Mode::Offline);
        auto mods = m_gameInstance->loaderModList();
        connect(mods.get(), &ResourceFolderModel::updateFinished, this, &ModrinthPackExportTask::collectHashes, Qt::SingleShotConnection);
        mods->update();
        return;
    }
    collectHashes();
}

void ModrinthPackExportTask::collectHashes()
{
    if (!isRunning())
        return;
    setStatus(tr("Finding file hashes..."));
    const QDir root(m_gameRoot);
    QStringList paths;
    for (const QFileInfo& file : std::as_const(m_files)) {
        const QString relative = root.relativeFilePath(file.absoluteFilePath());
        if (isCandidate(relative))
            paths.append(relative);
    }
    // Reading and hashing every mod is the long part: it runs on the pool, streamed, so neither the
    // window nor the memory suffers from large files.
    const QString gameRoot = m_gameRoot;
    const auto cancelled = m_cancelHashing;
    auto* watcher = new QFutureWatcher<Hashed>(this);
    connect(watcher, &QFutureWatcher<Hashed>::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (m_aborted) {
            if (isRunning())
                emitAborted();
            return;
        }
        hashesReady(watcher->future().results());
    });
    connect(watcher, &QFutureWatcher<Hashed>::progressValueChanged, this,
            [this, watcher](int value) { setProgress(value, watcher->progressMaximum()); });
    m_hashing = QtConcurrent::mapped(&m_hashPool, paths, [gameRoot, cancelled](const QString& relative) {
        Hashed result;
        result.path = relative;
        if (cancelled->load())
            return result;
        QFile file(QDir(gameRoot).filePath(relative));
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning() << "Could not open" << file.fileName() << "for hashing:" << file.errorString();
            return result;
        }
        QCryptographicHash sha1(QCryptographicHash::Sha1);
        QCryptographicHash sha512(QCryptographicHash::Sha512);
        while (!file.atEnd()) {
            if (cancelled->load())
                return result;
            const QByteArray chunk = file.read(1 << 20);
            if (chunk.isEmpty() && file.error() != QFileDevice::NoError) {
                qWarning() << "Could not read" << file.fileName() << "error:" << file.errorString();
                return result;
            }
            sha1.addData(chunk);
            sha512.addData(chunk);
        }
        result.sha1 = QString::fromLatin1(sha1.result().toHex());
        result.sha512 = QString::fromLatin1(sha512.result().toHex());
        result.ok = true;
        return result;
    });
    watcher->setFuture(m_hashing);
    m_runningSubtask.reset();
    setAbortable(true);
}

void ModrinthPackExportTask::hashesReady(const QList<Hashed>& hashed)
{
    Tarvel::ApplicationServices* services = Tarvel::services();
    const QStringList trusted = services ? services->modrinthTrustedHosts() : QStringList();
    QHash<QString, Mod*> mods;
    if (m_gameInstance) {
        for (Mod* mod : m_gameInstance->loaderModList()->allMods())
            mods.insert(mod->fileinfo().absoluteFilePath(), mod);
    }
    const QDir root(m_gameRoot);
    for (const Hashed& file : hashed) {
        if (!file.ok)
            continue;
        Mod* mod = mods.value(QFileInfo(root.filePath(file.path)).absoluteFilePath());
        const auto metadata = mod ? mod->metadata() : nullptr;
        if (metadata && !metadata->url.isEmpty() && trusted.contains(metadata->url.host())) {
            qDebug() << "Resolving" << file.path << "from index";
            ResolvedFile resolved;
            resolved.sha1 = file.sha1;
            resolved.sha512 = file.sha512;
            resolved.url = QString::fromUtf8(metadata->url.toEncoded());
            resolved.size = QFileInfo(root.filePath(file.path)).size();
            resolved.side = metadata->side;
            m_resolved.insert(file.path, resolved);
            continue;
        }
        qDebug() << "Enqueueing" << file.path << "for Modrinth query";
        m_pendingHashes.insert(file.path, file.sha512);
    }
    if (m_pendingHashes.isEmpty())
        buildZip();
    else
        makeApiRequest();
}

void ModrinthPackExportTask::makeApiRequest()
{
    setStatus(tr("Finding versions for hashes..."));
    static const ModrinthAPI api;
    auto [job, response] = api.currentVersions(m_pendingHashes.values(), QStringLiteral("sha512"));
    connect(job.get(), &Task::succeeded, this, [this, response = response] { parseApiResponse(*response); });
    connect(job.get(), &Task::failed, this, [this](const QString& reason) {
        if (isRunning())
            emitFailed(reason);
    });
    connect(job.get(), &Task::aborted, this, [this] {
        if (isRunning())
            emitAborted();
    });
    m_runningSubtask = job;
    job->start();
}

void ModrinthPackExportTask::parseApiResponse(const QByteArray& response)
{
    m_runningSubtask.reset();
    QJsonDocument document;
    try {
        document = Json::requireDocument(response, QStringLiteral("Document"));
    } catch (const Json::JsonException& e) {
        emitFailed(tr("Failed to parse versions response: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    const QJsonObject answer = document.object();
    for (auto it = m_pendingHashes.cbegin(); it != m_pendingHashes.cend(); ++it) {
        const QJsonObject version = answer.value(it.value()).toObject();
        if (version.isEmpty())
            continue;
        for (const QJsonValue& value : version.value(QStringLiteral("files")).toArray()) {
            const QJsonObject file = value.toObject();
            const QJsonObject hashes = file.value(QStringLiteral("hashes")).toObject();
            if (hashes.value(QStringLiteral("sha512")).toString() != it.value())
                continue;
            ResolvedFile resolved;
            resolved.sha1 = hashes.value(QStringLiteral("sha1")).toString();
            resolved.sha512 = it.value();
            resolved.url = file.value(QStringLiteral("url")).toString();
            // Sizes past 2 GiB are real: read as a 64-bit number.
            const double size = file.value(QStringLiteral("size")).toDouble();
            resolved.size = size >= 0 && size < 9e15 ? qint64(size) : 0;
            m_resolved.insert(it.key(), resolved);
            break;
        }
    }
    m_pendingHashes.clear();
    buildZip();
}

QByteArray ModrinthPackExportTask::generateIndex() const
{
    QJsonObject index{{"formatVersion", 1}, {"game", "minecraft"}, {"name", m_name}, {"versionId", m_version}};
    if (!m_summary.isEmpty())
        index.insert(QStringLiteral("summary"), m_summary);
    if (m_gameInstance) {
        static const QList<QPair<QString, QString>> keys = {{"net.minecraft", "minecraft"},
                                                            {"org.quiltmc.quilt-loader", "quilt-loader"},
                                                            {"net.fabricmc.fabric-loader", "fabric-loader"},
                                                            {"net.minecraftforge", "forge"},
                                                            {"net.neoforged", "neoforge"}};
        QJsonObject dependencies;
        PackProfile* components = m_gameInstance->packProfile();
        for (const auto& [uid, key] : keys) {
            // The version the list sets, not the one its cache shows; a disabled loader does not run.
            const ComponentPtr component = components ? components->getComponent(uid) : nullptr;
            const QString version = component && component->isEnabled() ? component->getSelectedVersion() : QString();
            if (!version.isEmpty())
                dependencies.insert(key, version);
        }
        index.insert(QStringLiteral("dependencies"), dependencies);
    }
    QJsonArray files;
    for (auto it = m_resolved.cbegin(); it != m_resolved.cend(); ++it) {
        QString path = it.key();
        const bool optional = m_optionalFiles && QFileInfo(path).suffix() == QStringLiteral("disabled");
        if (optional)
            path.chop(QStringLiteral(".disabled").size());
        QJsonObject env{{"client", optional ? "optional" : "required"}, {"server", optional ? "optional" : "required"}};
        if (it->side == ModPlatform::Side::Client)
            env.insert(QStringLiteral("server"), QStringLiteral("unsupported"));
        files.append(QJsonObject{{"path", path},
                                 {"env", env},
                                 {"downloads", QJsonArray{it->url}},
                                 {"hashes", QJsonObject{{"sha1", it->sha1}, {"sha512", it->sha512}}},
                                 {"fileSize", double(it->size)}});
    }
    index.insert(QStringLiteral("files"), files);
    return QJsonDocument(index).toJson(QJsonDocument::Compact);
}

void ModrinthPackExportTask::buildZip()
{
    setStatus(tr("Adding files..."));
    auto zip = makeShared<ZVTZip::ExportToZipTask>(m_output, QDir(m_gameRoot), m_files, QStringLiteral("overrides/"), true);
    zip->addExtraFile(QStringLiteral("modrinth.index.json"), generateIndex());
    zip->setExcludeFiles(m_resolved.keys());
    zip->setLinkRoots(ZVTZip::instanceLinkRoots(m_instance->instanceRoot()));
    auto step = std::make_shared<TaskStepProgress>();
    connect(zip.get(), &Task::progress, this, [this, step](qint64 current, qint64 total) {
        step->update(current, total);
        Q_EMIT stepProgress(*step);
    });
    connect(zip.get(), &Task::status, this, [this, step](const QString& status) {
        step->status = status;
        Q_EMIT stepProgress(*step);
    });
    connect(zip.get(), &Task::stepProgress, this, &ModrinthPackExportTask::propagateStepProgress);
    connect(zip.get(), &Task::succeeded, this, [this, step, zip = zip.get()] {
        step->state = TaskStepState::Succeeded;
        Q_EMIT stepProgress(*step);
        for (const QString& leftOut : zip->warnings())
            logWarning(leftOut);
        emitSucceeded();
    });
    connect(zip.get(), &Task::failed, this, [this, step](const QString& reason) {
        step->state = TaskStepState::Failed;
        Q_EMIT stepProgress(*step);
        emitFailed(reason);
    });
    connect(zip.get(), &Task::aborted, this, [this, step] {
        step->state = TaskStepState::Succeeded;
        Q_EMIT stepProgress(*step);
        emitAborted();
    });
    m_runningSubtask = zip;
    zip->start();
}

bool ModrinthPackExportTask::abort()
{
    if (m_runningSubtask) {
        m_runningSubtask->abort();
        return true;
    }
    if (isRunning() && canAbort()) {
        // The hashing stops at its next piece of a file; its end reports the abort.
        m_aborted = true;
        m_cancelHashing->store(true);
        m_hashing.cancel();
        return true;
    }
    return false;
}
