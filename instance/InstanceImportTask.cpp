#include "InstanceImportTask.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>

#include "ApiDownload.h"
#include "ApplicationServices.h"
#include "FileSystem.h"
#include "FilesystemInfo.h"
#include "HttpMetaCache.h"
#include "InstanceCreationTask.h"
#include "InstanceIconStore.h"
#include "ModpackInstallers.h"
#include "NetJob.h"
#include "NullInstance.h"
#include "PackGuard.h"
#include "archive/ArchiveReader.h"
#include "archive/ExtractZipTask.h"
#include "settings/INISettingsObject.h"

namespace {

// An entry name that could only be meant to leave the folder it is extracted into.
bool isUnsafeEntryName(const QString& name)
{
    const QString path = QDir::fromNativeSeparators(name);
    return path.startsWith(QLatin1Char('/')) || path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

// An icon file name that stays a plain name inside the icons folder.
bool isSafeIconFileName(const QString& fileName)
{
    const QString base = QStringLiteral("icons");
    const QString combined = FS::PathCombineSafe(base, fileName);
    return !fileName.isEmpty() && !fileName.contains(QLatin1Char('\\')) && !combined.isEmpty() && QFileInfo(combined).path() == base;
}

// An icon key that can name a file of the icon store as it is: no folders, nothing absolute.
bool isPlainIconKey(const QString& key)
{
    return !key.isEmpty() && key != QLatin1String(".") && key != QLatin1String("..") && !key.contains(QLatin1Char('/')) &&
           !key.contains(QLatin1Char('\\')) && !key.contains(QChar(0));
}

// Whether the two files hold the same bytes; icons are small, a large file is taken as different.
bool sameFileContent(const QString& a, const QString& b)
{
    constexpr qint64 kMaxCompared = qint64(16) * 1024 * 1024;
    QFile first(a);
    QFile second(b);
    if (a.isEmpty() || first.size() != second.size() || first.size() > kMaxCompared || !first.open(QIODevice::ReadOnly) ||
        !second.open(QIODevice::ReadOnly))
        return false;
    return first.readAll() == second.readAll();
}

// The entries at the root of a Modrinth or CurseForge pack that its format gives a meaning: the
// index or manifest and the override folders. A CurseForge manifest names its own folder.
QStringList formatEntries(InstanceImportTask::ModpackType type, const QString& root)
{
    if (type == InstanceImportTask::ModpackType::Modrinth)
        return {QStringLiteral("modrinth.index.json"), QStringLiteral("overrides"), QStringLiteral("client-overrides")};
    QStringList entries{QStringLiteral("manifest.json")};
    QFile manifest(FS::PathCombine(root, QStringLiteral("manifest.json")));
    if (manifest.open(QIODevice::ReadOnly)) {
        const QString overrides = QJsonDocument::fromJson(manifest.readAll()).object().value(QLatin1String("overrides")).toString();
        if (!overrides.isEmpty())
            entries.append(overrides);
    }
    return entries;
}

// Where the installer writes the instance's own files (its settings, its component list, its
// components folder), something of another kind is left for it: its save fails there, naming the
// file, so the install fails and nothing of the pack reaches an instance.
bool standsInTheWay(const QFileInfo& entry)
{
    const QString name = entry.fileName();
    if (name == QLatin1String("instance.cfg") || name == QLatin1String("zvt-pack.json"))
        return entry.isSymLink() || !entry.isFile();
    if (name == QLatin1String("patches"))
        return entry.isSymLink() || !entry.isDir();
    return false;
}

}  // namespace

InstanceImportTask::InstanceImportTask(const QUrl& sourceUrl, QWidget* parent, QMap<QString, QString>&& extraInfo)
    : m_sourceUrl(sourceUrl), m_extra_info(std::move(extraInfo)), m_parent(parent)
{
}

InstanceImportTask::~InstanceImportTask() = default;

bool InstanceImportTask::abort()
{
    if (!isRunning() || !canAbort())
        return false;
    if (m_task && m_task->isRunning())
        return m_task->abort();
    // Between its steps, as while the archive is recognised: the walk over its entries stops at
    // the next one, and a step queued to come next finds the task ended.
    emitAborted();
    return true;
}

void InstanceImportTask::executeTask()
{
    setAbortable(true);

    if (m_sourceUrl.isLocalFile()) {
        m_archivePath = m_sourceUrl.toLocalFile();
        processZipPack();
        return;
    }

    setStatus(tr("Downloading modpack:\n%1").arg(m_sourceUrl.toString()));

    Tarvel::ApplicationServices* services = Tarvel::services();
    const std::shared_ptr<HttpMetaCache> cache = services ? services->metacache() : nullptr;
    if (!cache || !services->network()) {
        emitFailed(tr("Cannot download the modpack: no network access is available."));
        return;
    }

    // The name of the cached file comes from the address: it must stay inside the cache folder.
    const QString relative = m_sourceUrl.host(QUrl::FullyDecoded) + QLatin1Char('/') + m_sourceUrl.path(QUrl::FullyDecoded);
    const QString basePath = cache->getBasePath(QStringLiteral("general"));
    if (basePath.isEmpty() || FS::PathCombineSafe(basePath, relative).isEmpty()) {
        emitFailed(tr("Cannot download the modpack: its address %1 does not name a file that can be kept in the cache.")
                       .arg(m_sourceUrl.toString()));
        return;
    }
    MetaEntry::Ptr entry = cache->resolveEntry(QStringLiteral("general"), relative);
    m_archivePath = entry ? entry->getFullPath() : QString();
    if (m_archivePath.isEmpty()) {
        emitFailed(tr("Cannot download the modpack: its address %1 does not name a file that can be kept in the cache.")
                       .arg(m_sourceUrl.toString()));
        return;
    }
    entry->setStale(true);

    auto job = makeShared<NetJob>(QStringLiteral("Modpack download"), services->network());
    job->addNetAction(Net::ApiDownload::makeCached(m_sourceUrl, entry, Net::Resend::Safe));
    connect(job.get(), &Task::succeeded, this, &InstanceImportTask::processZipPack);
    connect(job.get(), &Task::progress, this, &InstanceImportTask::setProgress);
    connect(job.get(), &Task::stepProgress, this, &InstanceImportTask::propagateStepProgress);
    connect(job.get(), &Task::failed, this, &InstanceImportTask::emitFailed);
    connect(job.get(), &Task::aborted, this, &InstanceImportTask::emitAborted);
    m_task = job;
    m_task->start();
}

void InstanceImportTask::processZipPack()
{
    if (!isRunning())
        return;
    setStatus(tr("Attempting to determine instance type"));
    qDebug() << "Attempting to create instance from" << m_archivePath;
    qDebug() << "Attempting to determine instance type";

    m_extractTarget = m_stagingPath;
    m_extractRoot.clear();
    QString unsafeEntry;

    QPointer<InstanceImportTask> self(this);
    ZVTZip::ArchiveReader reader(m_archivePath);
    const bool read = reader.parse([&](ZVTZip::ArchiveReader::File* file, bool& stop) {
        if (!self || !isRunning()) {
            stop = true;
            return true;
        }
        const QString name = file->filename();
        if (isUnsafeEntryName(name)) {
            unsafeEntry = name;
            stop = true;
            return true;
        }
        if (name == QStringLiteral("modrinth.index.json")) {
            qDebug() << "Modrinth:" << true;
            m_modpackType = ModpackType::Modrinth;
        } else if (name == QStringLiteral("bin/modpack.jar") || name == QStringLiteral("bin/version.json")) {
            qDebug() << "Technic:" << true;
            m_modpackType = ModpackType::Technic;
            m_extractTarget = FS::PathCombine(m_stagingPath, QStringLiteral("minecraft"));
            QDir().mkpath(m_extractTarget);
        } else if (name == QStringLiteral("manifest.json")) {
            qDebug() << "Flame:" << true;
            m_modpackType = ModpackType::Flame;
        } else if (QFileInfo(name).fileName() == QStringLiteral("instance.cfg")) {
            qDebug() << "Quorvik:" << true;
            m_modpackType = ModpackType::Quorvik;
            // The folder as the entries spell it: extraction matches their names by this prefix, so
            // a leading "./" stays. With the separator, a sibling folder that merely starts with
            // the same name stays out.
            const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
            QString root = slash < 0 ? QString() : name.left(slash + 1);
            if (root == QStringLiteral("./"))
                root.clear();
            m_extractRoot = root;
        }
        if (m_modpackType != ModpackType::Unknown) {
            stop = true;
            return true;
        }
        QCoreApplication::processEvents();
        return true;
    });
    if (!self || !isRunning())
        return;

    if (!unsafeEntry.isEmpty()) {
        emitFailed(tr("The archive was refused: its entry %1 would be written outside of the instance folder.").arg(unsafeEntry));
        return;
    }
    if (!read) {
        emitFailed(tr("Unable to open supplied modpack zip file."));
        return;
    }
    if (m_modpackType == ModpackType::Unknown) {
        emitFailed(tr("Archive does not contain a recognized modpack type."));
        return;
    }

    setStatus(tr("Extracting modpack"));
    auto extract = makeShared<ZVTZip::ExtractZipTask>(m_archivePath, QDir(m_extractTarget), m_extractRoot);
    // A pack from anywhere may be a bomb: the same bound as for any other archive from outside.
    // Nor may it fill the disk: what it unpacks leaves room for everything else on the volume.
    qint64 limit = m_maxExtractedSize;
    m_limitedBySpace = false;
    const qint64 available = FS::statFS(m_extractTarget).bytesAvailable;
    constexpr qint64 kFreeSpaceMargin = qint64(64) * 1024 * 1024;
    if (available > 0) {
        const qint64 room = std::max<qint64>(available - kFreeSpaceMargin, 1);
        m_limitedBySpace = limit <= 0 || room < limit;
        limit = limit > 0 ? std::min(limit, room) : room;
    }
    extract->setMaxUncompressedSize(limit);
    auto step = std::make_shared<TaskStepProgress>();
    auto* extractTask = extract.get();
    connect(extractTask, &Task::finished, this, [this, step] {
        if (step->state != TaskStepState::Failed)
            step->state = TaskStepState::Succeeded;
        Q_EMIT stepProgress(*step);
    });
    connect(extractTask, &Task::succeeded, this, &InstanceImportTask::extractFinished, Qt::QueuedConnection);
    connect(extractTask, &Task::aborted, this, &InstanceImportTask::emitAborted);
    connect(extractTask, &Task::failed, this, [this, step, extractTask](QString reason) {
        step->state = TaskStepState::Failed;
        Q_EMIT stepProgress(*step);
        emitFailed(refusalReason(*extractTask, reason));
    });
    connect(extractTask, &Task::stepProgress, this, &InstanceImportTask::propagateStepProgress);
    connect(extractTask, &Task::progress, this, [this, step](qint64 current, qint64 total) {
        step->update(current, total);
        Q_EMIT stepProgress(*step);
    });
    connect(extractTask, &Task::status, this, [this, step](QString status) {
        step->status = status;
        Q_EMIT stepProgress(*step);
    });
    connect(extractTask, &Task::warningLogged, this, [this](const QString& warning) { m_warnings.append(warning); });
    m_task = extract;
    m_task->start();
}

QString InstanceImportTask::refusalReason(const ZVTZip::ExtractZipTask& extraction, const QString& reason) const
{
    using Failure = ZVTZip::ExtractReport::Failure;
    const ZVTZip::ExtractReport& report = extraction.report();
    switch (report.failure) {
        case Failure::Outside:
            return tr("The archive was refused: its entry %1 would be written outside of the instance folder.").arg(report.entryName);
        case Failure::Link:
            return tr("The archive was refused: its entry %1 is a link that leads outside of the instance folder.").arg(report.entryName);
        case Failure::BadName:
            return tr("The archive was refused: its entry %1 has a name that is not valid text.").arg(report.entryName);
        case Failure::Damaged:
            return tr("The archive was refused: its entry %1 cannot be read, the file is damaged or cut short.").arg(report.entryName);
        case Failure::Enumerate:
        case Failure::Parse:
            return tr("The archive was refused: the file is damaged or cut short.");
        case Failure::Write:
            return tr("The pack could not be unpacked: writing its entry %1 failed. Is the disk full?").arg(report.entryName);
        case Failure::TooLarge:
            if (m_limitedBySpace)
                return tr("The pack could not be unpacked: it needs more than the %1 MiB that are free on the disk.")
                    .arg(extraction.maxUncompressedSize() / 1048576);
            return tr("The archive was refused: it expands to more than %1 MiB, which looks like a corrupted or malicious file.")
                .arg(extraction.maxUncompressedSize() / 1048576);
        default:
            return reason;
    }
}

void InstanceImportTask::extractFinished()
{
    if (!isRunning())
        return;
    setAbortable(false);

    // The installers below write into what was unpacked.
    for (const QString& path : PackGuard::repairModes(m_stagingPath))
        logWarning(tr("Could not fix permissions for %1").arg(path));

    // A Modrinth or CurseForge pack brings no settings file of its own outside its overrides: one at
    // its root is ignored, not one key of it becomes the new instance's (nor, in an update, the user's).
    // A folder in its place is no settings file; the installer's own save then fails on it.
    if (m_modpackType == ModpackType::Modrinth || m_modpackType == ModpackType::Flame) {
        const QString packSettings = FS::PathCombine(m_stagingPath, QStringLiteral("instance.cfg"));
        const QFileInfo info(packSettings);
        if ((info.isSymLink() || info.isFile()) && !FS::deletePath(packSettings)) {
            emitFailed(tr("Could not remove the settings file the pack brought at its root."));
            return;
        }
    }

    switch (m_modpackType) {
        case ModpackType::Quorvik:
            processQuorvik();
            return;
        case ModpackType::Technic:
            processTechnic();
            return;
        case ModpackType::Flame:
            processFlame();
            return;
        case ModpackType::Modrinth:
            processModrinth();
            return;
        case ModpackType::Unknown:
            break;
    }
    emitFailed(tr("Archive does not contain a recognized modpack type."));
}

void InstanceImportTask::processQuorvik()
{
    auto settings = std::make_shared<INISettingsObject>(FS::PathCombine(m_stagingPath, QStringLiteral("instance.cfg")));
    NullInstance instance(m_globalSettings, settings, m_stagingPath);

    settings->reset(QStringLiteral("totalTimePlayed"));
    settings->reset(QStringLiteral("lastTimePlayed"));
    // Shortcut files and linked instances of the exporting system are not this instance's.
    settings->reset(QStringLiteral("shortcuts"));
    settings->reset(QStringLiteral("linkedInstances"));

    // What it runs at launch is switched off by the staging, as for every install from outside.
    instance.setName(name());
    if (m_instIcon == QStringLiteral("default")) {
        m_instIcon = instance.iconKey();
        // The key names a file of the icon store: one that could name another place is dropped.
        if (!isPlainIconKey(m_instIcon)) {
            m_instIcon = QStringLiteral("default");
            instance.setIconKey(m_instIcon);
        } else {
            const QString installed = installIcon(instance.instanceRoot(), m_instIcon);
            if (!installed.isEmpty() && installed != m_instIcon) {
                m_instIcon = installed;
                instance.setIconKey(m_instIcon);
            }
        }
    } else {
        instance.setIconKey(m_instIcon);
    }
    // Unwritten, the pack's own file would stand: its name, its shortcuts, what it runs at launch.
    if (settings->hasUnsavedChanges()) {
        emitFailed(tr("Could not save the settings of the imported instance."));
        return;
    }
    emitSucceeded();
}

void InstanceImportTask::processTechnic()
{
    ModpackInstallers* installers = ModpackInstallers::installed();
    if (!installers) {
        emitFailed(tr("Technic modpacks cannot be imported: their installer is not available."));
        return;
    }
    const std::optional<QString> error = installers->processTechnicPack(m_globalSettings, name(), m_instIcon, m_stagingPath, QString());
    if (error)
        emitFailed(*error);
    else
        emitSucceeded();
}

void InstanceImportTask::processFlame()
{
    ModpackInstallers* installers = ModpackInstallers::installed();
    if (!installers) {
        emitFailed(tr("CurseForge modpacks cannot be imported: their installer is not available."));
        return;
    }
    QString packId;
    QString versionId;
    QString originalId;
    if (!m_extra_info.isEmpty()) {
        packId = m_extra_info.value(QStringLiteral("pack_id"));
        versionId = m_extra_info.value(QStringLiteral("pack_version_id"));
        originalId = m_extra_info.value(QStringLiteral("original_instance_id"));
    }
    runPackTask(installers->createFlameTask(m_stagingPath, m_globalSettings, m_parent, packId, versionId, originalId),
                QStringLiteral("Flame_%1_Icon"));
}

void InstanceImportTask::processModrinth()
{
    ModpackInstallers* installers = ModpackInstallers::installed();
    if (!installers) {
        emitFailed(tr("Modrinth modpacks cannot be imported: their installer is not available."));
        return;
    }
    QString packId;
    QString versionId;
    QString originalId;
    if (!m_extra_info.isEmpty()) {
        packId = m_extra_info.value(QStringLiteral("pack_id"));
        versionId = m_extra_info.value(QStringLiteral("pack_version_id"));
        originalId = m_extra_info.value(QStringLiteral("original_instance_id"));
    } else if (!m_sourceUrl.isEmpty()) {
        static const QRegularExpression packIdInUrl(QStringLiteral("data\\/([^\\/]*)\\/versions"));
        const QRegularExpressionMatch match = packIdInUrl.match(m_sourceUrl.toString());
        if (match.hasMatch())
            packId = match.captured(1);
    }
    runPackTask(installers->createModrinthTask(m_stagingPath, m_globalSettings, m_parent, packId, versionId, originalId),
                QStringLiteral("Modrinth_%1_Icon"));
}

void InstanceImportTask::runPackTask(InstanceCreationTask* created, const QString& iconKeyPattern)
{
    if (!created) {
        emitFailed(tr("Error while creating new instance."));
        return;
    }
    Task::Ptr task(created);
    created->setStagingPath(m_stagingPath);
    created->setGlobalSettings(m_globalSettings);
    created->setName(*this);

    if (m_instIcon == QStringLiteral("default")) {
        const QString key = installIcon(m_stagingPath, iconKeyPattern.arg(name()));
        if (!key.isEmpty())
            m_instIcon = key;
    }
    created->setIcon(m_instIcon);
    created->setGroup(m_instGroup);

    // Whatever else the archive holds at its root (a components folder, a settings file, the icon
    // taken above) has no meaning in the format: the instance is made of what the format defines.
    const QStringList taken = formatEntries(m_modpackType, m_stagingPath);
    const QFileInfoList entries = QDir(m_stagingPath).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (taken.contains(entry.fileName()) || standsInTheWay(entry))
            continue;
        qDebug() << "Not installing" << entry.fileName() << "of the pack: its format gives it no meaning";
        if (!FS::deletePath(entry.filePath())) {
            emitFailed(tr("Could not remove %1, which the pack holds at its root beside what its format defines.").arg(entry.fileName()));
            return;
        }
    }

    created->setConfirmUpdate(shouldConfirmUpdate());

    connect(created, &Task::succeeded, this, &InstanceImportTask::packTaskSucceeded);
    connect(created, &Task::failed, this, &InstanceImportTask::emitFailed);
    connect(created, &Task::progress, this, &InstanceImportTask::setProgress);
    connect(created, &Task::stepProgress, this, &InstanceImportTask::propagateStepProgress);
    connect(created, &Task::status, this, &InstanceImportTask::setStatus);
    connect(created, &Task::details, this, &InstanceImportTask::setDetails);
    connect(created, &Task::aborted, this, &InstanceImportTask::emitAborted);
    connect(created, &Task::abortStatusChanged, this, &InstanceImportTask::setAbortable);
    connect(created, &Task::abortButtonTextChanged, this, &InstanceImportTask::setAbortButtonText);
    connect(created, &Task::warningLogged, this, [this](const QString& warning) { m_warnings.append(warning); });

    m_task = task;
    setAbortable(true);
    m_task->start();
}

void InstanceImportTask::packTaskSucceeded()
{
    if (auto* created = qobject_cast<InstanceCreationTask*>(m_task.get()))
        adoptCommitOf(*created);
    emitSucceeded();
}

QString InstanceImportTask::installIcon(const QString& folder, const QString& iconKey)
{
    Tarvel::ApplicationServices* services = Tarvel::services();
    InstanceIconStore* icons = services ? services->instanceIcons() : nullptr;
    if (!icons)
        return {};

    QString found = icons->findBestIconIn(folder, iconKey);
    if (found.isEmpty() || !QFileInfo::exists(found))
        found = icons->findBestIconIn(folder, QStringLiteral("icon.png"));
    if (found.isEmpty() || !QFileInfo::exists(found))
        found = icons->findBestIconIn(FS::PathCombine(folder, QStringLiteral("overrides")), QStringLiteral("icon.png"));
    if (found.isEmpty() || !QFileInfo::exists(found))
        return {};

    // An icon the user has (every instance showing it) is never replaced: the pack's takes the
    // first free key after its own, unless one of them holds the very same image already (the pack
    // installed before, or updated).
    constexpr int kMaxKeyTries = 1000;
    for (int attempt = 1; attempt <= kMaxKeyTries; ++attempt) {
        const QString key = attempt == 1 ? iconKey : QStringLiteral("%1_%2").arg(iconKey).arg(attempt);
        if (icons->getIconIndex(key) >= 0) {
            if (sameFileContent(icons->userIconFile(key), found))
                return key;
            continue;
        }
        // The key comes from the archive (its settings, or the pack's name): as a file name it
        // must stay a plain name inside the icons folder.
        const QString fileName = key + QLatin1Char('.') + QFileInfo(found).suffix();
        if (!isSafeIconFileName(fileName)) {
            qWarning() << "Not installing the pack icon under the key" << key << ": it is not a plain file name";
            return {};
        }
        // The copy never overwrites: a file the store has not listed yet keeps its place too.
        return icons->installIcon(found, fileName) ? key : QString();
    }
    qWarning() << "Not installing the pack icon: no free key was found after" << iconKey;
    return {};
}
