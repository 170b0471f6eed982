/*
 * Imports one instance in two steps: a worker thread copies the folder, then the task's own thread
 * writes the new instance's settings and component list. executeTask starts copyFolder on the
 * global pool, and the watcher's finished signal leads to copySettings, which ends the task with
 * success or failure. Both steps share m_skipped without a lock, which holds only because it is
 * read after the copy has finished. The destructor waits for the worker, as that uses this object.
 */
#include "PackInstallTask.h"

#include <QDirIterator>
#include <QtConcurrent>
#include <filesystem>

#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "MinecraftInstance.h"
#include "profile/PackProfile.h"
#include "settings/INISettingsObject.h"

namespace FTBImportAPP {

// Disconnecting first keeps a finished copy from calling into an object being destroyed. The wait
// is also needed because the worker's lambda holds this and fills m_skipped.
PackInstallTask::~PackInstallTask()
{
    // The copy writes into the staging folder, which goes away with the task's end.
    m_copyWatcher.disconnect(this);
    m_copyFuture.waitForFinished();
}

void PackInstallTask::executeTask()
{
    setStatus(tr("Copying files..."));
    setAbortable(false);
    setProgress(1, 2);

    const QString source = m_pack.path;
    const QString destination = FS::PathCombine(m_stagingPath, QStringLiteral("minecraft"));
    m_copyFuture =
        QtConcurrent::run(QThreadPool::globalInstance(), [this, source, destination] { return copyFolder(source, destination); });
    // Connected before setFuture, so that a copy which ends very quickly cannot have its signals
    // missed.
    connect(&m_copyWatcher, &QFutureWatcher<bool>::finished, this, &PackInstallTask::copySettings);
    connect(&m_copyWatcher, &QFutureWatcher<bool>::canceled, this, &PackInstallTask::emitAborted);
    m_copyWatcher.setFuture(m_copyFuture);
}

bool PackInstallTask::copyFolder(const QString& source, const QString& destination)
{
    // The instance's own files, links to files among them, are copied as files. A link that
    // leads out of the instance (to a key in the home folder, say) is not followed: its target
    // is not the instance's to hand on. A linked folder inside the instance becomes the same
    // link in the copy, where the folder it leads to is copied too.
    const QString root = QFileInfo(source).canonicalFilePath();
    if (root.isEmpty())
        return false;
    QSet<QString> leftOut;
    QList<std::pair<QString, QString>> folderLinks;  // relative name, link text
    // Without FollowSymlinks the iterator lists linked folders but does not enter them, so a link
    // to a parent folder cannot make the walk endless.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isSymLink())
            continue;
        const QString relative = QDir(root).relativeFilePath(path);
        const QString target = info.canonicalFilePath();
        // A canonical path is empty when the link's target does not exist.
        if (target.isEmpty()) {
            leftOut.insert(relative);
            m_skipped.append(tr("%1 was not copied: it is a link that leads nowhere.").arg(relative));
        } else if (target != root && !target.startsWith(root + QLatin1Char('/'))) {
            leftOut.insert(relative);
            m_skipped.append(tr("%1 was not copied: it is a link to %2, outside of the instance.").arg(relative, target));
        } else if (QFileInfo(target).isDir()) {
            // Relative to the link's own folder, so the link also works at the new place. For
            // mods/extra leading to shared in the root, the text is "../shared". A link to the
            // folder that holds it would have an empty text, which is no valid target, hence the
            // dot.
            const QString linkText = QDir(info.absolutePath()).relativeFilePath(target);
            folderLinks.append({relative, linkText.isEmpty() ? QStringLiteral(".") : linkText});
            // The copy makes no empty folders; the link's would be missing.
            QDir().mkpath(FS::PathCombine(destination, QDir(root).relativeFilePath(target)));
        }
    }
    // The iterator promises no order; sorting keeps the warnings the same from run to run.
    m_skipped.sort();

    FS::copy folderCopy(root, destination);
    if (!leftOut.isEmpty())
        folderCopy.setMatcher([leftOut](const QString& relative) { return leftOut.contains(relative); });
    bool copied = folderCopy();
    for (const auto& [relative, linkText] : std::as_const(folderLinks)) {
        const QString link = FS::PathCombine(destination, relative);
        // With an error code the call reports a failure there and throws no filesystem error, so
        // the remaining links are still tried.
        std::error_code error;
        FS::ensureFilePathExists(link);
        // The link text goes in as it is; the system resolves it from the link's folder and not
        // from the working directory.
        std::filesystem::create_directory_symlink(QFile::encodeName(linkText).constData(), QFile::encodeName(link).constData(), error);
        if (error) {
            qWarning() << "Failed to make the link" << link << "->" << linkText << ":" << QString::fromStdString(error.message());
            // One missing link makes the whole import fail, even if the files were copied.
            copied = false;
        }
    }
    return copied;
}

void PackInstallTask::copySettings()
{
    // The finished signal also comes after a cancel. The canceled signal has ended the task by
    // then, and there may be no result to ask for.
    if (m_copyFuture.isCanceled())
        return;
    if (!m_copyFuture.result()) {
        emitFailed(tr("Instance folder copy failed."));
        return;
    }
    setStatus(tr("Copying settings..."));
    setProgress(2, 2);
    for (const QString& skipped : std::as_const(m_skipped))
        logWarning(skipped);

    auto instanceSettings = std::make_shared<INISettingsObject>(FS::PathCombine(m_stagingPath, QStringLiteral("instance.cfg")));
    QString failure;
    {
        MinecraftInstance instance(m_globalSettings, instanceSettings, m_stagingPath);
        // Through settings(), which registers the instance's own keys first.
        const auto settings = instance.settings();
        // Collects the changes below into one write at resumeSave(), instead of saving the file
        // for each key.
        instanceSettings->suspendSave();
        settings->set(QStringLiteral("InstanceType"), QStringLiteral("OneSix"));
        // From milliseconds to whole seconds: 3600500 becomes 3600.
        settings->set(QStringLiteral("totalTimePlayed"), m_pack.totalPlayTime / 1000);
        // A key that is present but has no text form, such as a JSON array, is a valid variant
        // with an empty string, so both tests are needed.
        if (m_pack.jvmArgs.isValid() && !m_pack.jvmArgs.toString().isEmpty()) {
            settings->set(QStringLiteral("OverrideJavaArgs"), true);
            settings->set(QStringLiteral("JvmArgs"), m_pack.jvmArgs.toString());
        }

        PackProfile* components = instance.packProfile();
        components->markAsNew();
        components->setComponentVersion(QStringLiteral("net.minecraft"), m_pack.mcVersion, true);
        // Without a known loader the new instance gets the game component alone. A type outside
        // the four cases leaves uid empty and has the same effect.
        if (m_pack.loaderType) {
            QString uid;
            switch (*m_pack.loaderType) {
                case ModPlatform::ModLoaderType::NeoForge:
                    uid = QStringLiteral("net.neoforged");
                    break;
                case ModPlatform::ModLoaderType::Forge:
                    uid = QStringLiteral("net.minecraftforge");
                    break;
                case ModPlatform::ModLoaderType::Fabric:
                    uid = QStringLiteral("net.fabricmc.fabric-loader");
                    break;
                case ModPlatform::ModLoaderType::Quilt:
                    uid = QStringLiteral("org.quiltmc.quilt-loader");
                    break;
                default:
                    break;
            }
            if (!uid.isEmpty())
                components->setComponentVersion(uid, m_pack.loaderVersion, true);
        }
        const bool componentsSaved = components->saveNow();

        instance.setName(name());
        // Only the untouched default is replaced; an icon the user picked is kept.
        if (m_instIcon == QLatin1String("default"))
            m_instIcon = QStringLiteral("ftb_logo");
        instance.setIconKey(m_instIcon);
        instanceSettings->resumeSave();
        // Without these two files the folder is no instance that lists or launches.
        if (!componentsSaved)
            failure = tr("Could not save the component list of the new instance.");
        else if (instanceSettings->hasUnsavedChanges())
            failure = tr("Could not save the settings of the new instance.");
    }
    if (!failure.isEmpty()) {
        emitFailed(failure);
        return;
    }
    emitSucceeded();
}

}  // namespace FTBImportAPP
