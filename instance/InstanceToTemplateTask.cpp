/*
 * Copies an instance into a new folder under the templates folder, clears some settings in the
 * copy and describes it in a metadata file. executeTask() picks the folder and starts the copy on
 * the thread pool; the rest happens in copyFinished() once the watcher reports the end. The worker
 * shares only the m_cancel flag with the task, so abort() just raises it, and copyFinished() then
 * completes the template or has the folder deleted.
 */
#include "InstanceToTemplateTask.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtConcurrent>

#include "Exception.h"
#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "InstanceCopyPrefs.h"
#include "InstanceFactory.h"
#include "Json.h"
#include "Templates.h"
#include "settings/INISettingsObject.h"

InstanceToTemplateTask::InstanceToTemplateTask(BaseInstance::Ptr instance, const QString& templateName)
    : m_instance(std::move(instance)), m_templateName(templateName)
{
    connect(&m_copyFutureWatcher, &QFutureWatcher<bool>::finished, this, &InstanceToTemplateTask::copyFinished);
    connect(&m_copyFutureWatcher, &QFutureWatcher<bool>::canceled, this, &InstanceToTemplateTask::copyAborted);
}

InstanceToTemplateTask::~InstanceToTemplateTask()
{
    // The flag is raised before the wait, so destroying a running task does not sit through the
    // rest of the copy.
    m_cancel->store(true);
    m_copyFuture.waitForFinished();
}

QString InstanceToTemplateTask::folderNameFor(const QString& templateName)
{
    static const QRegularExpression disallowed(QStringLiteral("[^a-z0-9._-]+"));
    QString name = templateName.toLower();
    name.replace(disallowed, QStringLiteral("-"));
    while (name.startsWith(QLatin1Char('-')) || name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('-')) || name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("template");
    return name;
}

// Returning true means only that the stop was requested; the task fails later, in copyFinished().
bool InstanceToTemplateTask::abort()
{
    if (!m_copying)
        return false;
    m_cancel->store(true);
    return true;
}

void InstanceToTemplateTask::executeTask()
{
    if (!m_instance) {
        emitFailed(tr("No instance to save as a template."));
        return;
    }
    const QString templates = Templates::templatesFolder();
    if (!FS::ensureFolderPathExists(templates) || !QFileInfo(templates).isDir()) {
        emitFailed(tr("Could not create the templates folder."));
        return;
    }

    const QString derived = folderNameFor(m_templateName);
    QString candidate = derived;
    // The link test catches a dangling link, for which exists() is false. If "my-pack" is taken,
    // the next tries are "my-pack-2", "my-pack-3" and so on.
    for (int counter = 2;
         QFileInfo::exists(FS::PathCombine(templates, candidate)) || QFileInfo(FS::PathCombine(templates, candidate)).isSymLink();
         ++counter)
        candidate = QStringLiteral("%1-%2").arg(derived).arg(counter);
    m_targetPath = FS::PathCombine(templates, candidate);

    setStatus(tr("Saving instance %1 as a template").arg(m_instance->name()));

    InstanceCopyPrefs prefs;
    prefs.copySaves = false;
    prefs.copyScreenshots = false;
    QString expression =
        prefs.getSelectedFiltersAsRegex({QStringLiteral("logs"), QStringLiteral("crash-reports"), QStringLiteral("[.]cache"),
                                         QStringLiteral("[.]fabric"), QStringLiteral("[.]quilt")});
    // An empty alternative would match every path and leave the whole instance out, so the
    // separator goes in only after an existing expression.
    if (!expression.isEmpty())
        expression += QLatin1Char('|');
    expression += QStringLiteral("playtime[.]json");

    const QString source = m_instance->instanceRoot();
    const QString target = m_targetPath;
    const auto cancel = m_cancel;
    m_copyFuture = QtConcurrent::run(QThreadPool::globalInstance(), [source, target, expression, cancel]() -> bool {
        const Filters::Filter excluded = Filters::regexp(QRegularExpression(expression, QRegularExpression::CaseInsensitiveOption));
        FS::copy copy(source, target);
        // A link stays a link, never followed out of the instance.
        copy.setFollowSymlinks(false);
        // Once the flag is raised, every remaining path counts as excluded, so the copy can end
        // without errors yet be incomplete; the return value therefore looks at the flag again.
        copy.setMatcher([excluded, cancel](const QString& path) { return cancel->load() || excluded(path); });
        const bool ok = copy() && copy.failedPaths().isEmpty();
        return ok && !cancel->load();
    });
    m_copying = true;
    m_copyFutureWatcher.setFuture(m_copyFuture);
}

void InstanceToTemplateTask::copyFinished()
{
    if (!isRunning())
        return;
    m_copying = false;
    // Checked before the result, because a cancelled worker returns false too and would be
    // reported as a failed copy.
    if (m_cancel->load()) {
        copyAborted();
        return;
    }
    if (!m_copyFuture.result()) {
        FS::deletePath(m_targetPath);
        emitFailed(tr("Failed to copy the instance into the templates folder."));
        return;
    }

    const QString settingsPath = FS::PathCombine(m_targetPath, QStringLiteral("instance.cfg"));
    if (QFileInfo::exists(settingsPath)) {
        INISettingsObject settings(settingsPath);
        // Play time and pinning are the instance's own; shortcuts and links belong to its files.
        for (const char* key : {"totalTimePlayed", "lastTimePlayed", "lastLaunchTime", "Pinned", "shortcuts", "linkedInstances"}) {
            settings.registerSetting(QString::fromLatin1(key), QString());
            settings.reset(QString::fromLatin1(key));
        }
    }
    writeMetadata();
    emitSucceeded();
}

void InstanceToTemplateTask::writeMetadata()
{
    QJsonObject metadata;
    metadata.insert(QStringLiteral("formatVersion"), 1);
    metadata.insert(QStringLiteral("name"), m_templateName);
    metadata.insert(QStringLiteral("iconKey"), m_instance->iconKey());

    QString mcVersion;
    QString loaderId;
    QString loaderVersion;
    // The versions come from the source instance, not the copy. The first loader with a version
    // wins, and without a factory the three fields are still written, as empty strings.
    if (InstanceFactory* factory = InstanceFactory::installed()) {
        mcVersion = factory->componentVersion(*m_instance, QStringLiteral("net.minecraft"));
        for (const Templates::LoaderName& loader : Templates::loaderNames()) {
            const QString version = factory->componentVersion(*m_instance, QString::fromLatin1(loader.uid));
            if (!version.isEmpty()) {
                loaderId = QString::fromLatin1(loader.uid);
                loaderVersion = version;
                break;
            }
        }
    }
    metadata.insert(QStringLiteral("mcVersion"), mcVersion);
    metadata.insert(QStringLiteral("loaderId"), loaderId);
    metadata.insert(QStringLiteral("loaderVersion"), loaderVersion);

    QDir mods(FS::PathCombine(m_targetPath, QStringLiteral("minecraft/mods")));
    if (!mods.exists())
        mods.setPath(FS::PathCombine(m_targetPath, QStringLiteral(".minecraft/mods")));
    // Only files directly in the folder count, whatever their type: two jars, a text file and a
    // subfolder give 3.
    const int modCount = mods.exists() ? static_cast<int>(mods.entryList(QDir::Files).size()) : 0;
    metadata.insert(QStringLiteral("modCount"), modCount);

    try {
        Json::write(metadata, FS::PathCombine(m_targetPath, QStringLiteral("tarvel-template.json")));
    } catch (const Exception& e) {
        // Not fatal: the copied files are kept and the task still succeeds.
        qWarning() << "Template metadata write failed:" << e.cause();
    }
}

void InstanceToTemplateTask::copyAborted()
{
    // Reached from copyFinished() or from the watcher's canceled signal; whichever comes second
    // finds the task ended and does nothing.
    if (!isRunning())
        return;
    m_copying = false;
    // The worker has ended by now: the folder is not written to any more.
    FS::deletePath(m_targetPath);
    emitFailed(tr("Saving the template was aborted."));
}
