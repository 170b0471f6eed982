// The background check for mod updates and the update flow of one instance.

#include "MainWindow.h"

#include <QDateTime>

#include "ConcurrentTask.h"
#include "MinecraftInstance.h"
#include "ModUpdateCheckTask.h"
#include "ResourceDownloadTask.h"
#include "content/ModFolderModel.h"
#include "dialogs/ProgressDialog.h"
#include "dialogs/ResourceUpdateDialog.h"
#include "mainwindow/MainWindowSupport.h"
#include "profile/PackProfile.h"

using namespace MainWindowSupport;

namespace {

void resetUpdateState(BaseInstance* instance)
{
    if (instance->modUpdateCount() != 0)
        instance->setModUpdateCount(0);
}

// The update flow once the instance's mods folder is rescanned. Its dialogs run their own event
// loops, in which a rescan of the instances may drop this one: the flow holds it until it ends.
void continueModUpdateFlow(MainWindow* window, const BaseInstance::Ptr& held)
{
    BaseInstance* instance = held.get();
    auto* game = dynamic_cast<MinecraftInstance*>(instance);
    const auto profile = game ? game->packProfile() : nullptr;
    const auto mods = game ? game->loaderModList() : nullptr;
    if (!profile || !mods)
        return;
    const QList<Resource::Ptr> resources = mods->allSharedResources();
    if (resources.isEmpty()) {
        runBox(window, MainWindow::tr("Update checker"), MainWindow::tr("This instance has no managed mods to update."),
               QMessageBox::NoIcon, QMessageBox::Ok);
        return;
    }
    ResourceUpdateDialog dialog(window, instance, mods.get(), resources, true, profile->getModLoadersList());
    dialog.checkCandidates();
    if (dialog.wasAborted()) {
        showNotice(window, MainWindow::tr("Aborted"), MainWindow::tr("The mod updater was aborted!"), QMessageBox::Warning);
        return;
    }
    if (dialog.hasNoUpdates()) {
        runBox(window, MainWindow::tr("Update checker"), MainWindow::tr("All mods are up-to-date! :)"), QMessageBox::NoIcon,
               QMessageBox::Ok);
        resetUpdateState(instance);
        return;
    }
    // Gone from the list while the updates were chosen: nothing is downloaded into its folder.
    if (DialogRunner::exec(&dialog) != QDialog::Accepted || !isListed(held))
        return;
    auto* downloads =
        new ConcurrentTask(MainWindow::tr("Download Mods"), setting(QStringLiteral("NumberOfConcurrentDownloads"), 6).toInt());
    QObject::connect(downloads, &Task::failed, window, [window, downloads](const QString& reason) {
        showNotice(window, MainWindow::tr("Error"), reason, QMessageBox::Critical);
        downloads->deleteLater();
    });
    QObject::connect(downloads, &Task::aborted, window, [window, downloads] {
        showNotice(window, MainWindow::tr("Aborted"), MainWindow::tr("Download stopped by user."), QMessageBox::Information);
        downloads->deleteLater();
    });
    QObject::connect(downloads, &Task::succeeded, window, [window, downloads] {
        if (!downloads->warnings().isEmpty())
            showNotice(window, MainWindow::tr("Warnings"), downloads->warnings().join(QLatin1Char('\n')), QMessageBox::Warning);
        downloads->deleteLater();
    });
    for (const auto& task : dialog.getTasks())
        downloads->addTask(task);
    ProgressDialog progress(window);
    progress.setSkipButton(true, MainWindow::tr("Abort"));
    progress.execWithTask(downloads);
    mods->update();
    resetUpdateState(instance);
}

}  // namespace

void MainWindow::maybeStartModUpdateCheck()
{
    if (runningInstanceCount() > 0)
        return;
    const QString mode = setting(QStringLiteral("ModUpdateCheckMode"), QStringLiteral("startup")).toString();
    if (mode == QLatin1String("off"))
        return;
    if (mode == QLatin1String("daily")) {
        const QDateTime last = QDateTime::fromString(setting(QStringLiteral("LastModUpdateCheck")).toString(), Qt::ISODate);
        if (last.isValid() && last.secsTo(QDateTime::currentDateTime()) < 86400)
            return;
    }
    if (m_modUpdateTask && m_modUpdateTask->isRunning())
        return;
    const int parallel = setting(QStringLiteral("NumberOfConcurrentDownloads"), 6).toInt() > 1 ? 2 : 1;
    auto task = makeShared<ConcurrentTask>(QStringLiteral("Background mod update check"), parallel);
    bool added = false;
    InstanceList* instances = instanceList();
    for (int row = 0; instances && row < instances->count(); ++row) {
        const BaseInstance::Ptr instance = instances->at(row);
        if (!dynamic_cast<MinecraftInstance*>(instance.get()))
            continue;
        task->addTask(makeShared<ModUpdateCheckTask>(instance.get()));
        added = true;
    }
    if (!added)
        return;
    m_modUpdateTask = task;
    ConcurrentTask* running = task.get();
    connect(instances, &QAbstractItemModel::rowsAboutToBeRemoved, running, [running] {
        if (running->isRunning())
            running->abort();
    });
    connect(running, &Task::finished, this, [this, running] {
        // Only a check that ran to its end counts: one cut short by a launch would otherwise hold
        // the next check back for a day.
        if (running->getState() != Task::State::AbortedByUser)
            storeSetting(QStringLiteral("LastModUpdateCheck"), QDateTime::currentDateTime().toString(Qt::ISODate));
        if (m_modUpdateTask.get() == running)
            m_modUpdateTask.reset();
    });
    running->start();
}

void MainWindow::openModUpdateDialogFor(BaseInstance* instance)
{
    auto* game = dynamic_cast<MinecraftInstance*>(instance);
    if (!game)
        return;
    if (setting(QStringLiteral("ModMetadataDisabled"), false).toBool()) {
        runBox(this, tr("Error"), tr("Mod updates are unavailable when metadata is disabled!"), QMessageBox::Critical, QMessageBox::Ok);
        return;
    }
    const auto profile = game->packProfile();
    const auto mods = game->loaderModList();
    if (!profile || !mods)
        return;
    InstanceList* instances = instanceList();
    const BaseInstance::Ptr listed = instances ? instances->getInstanceById(instance->id()) : nullptr;
    if (listed.get() != instance)
        return;
    // The flow goes on once the folder is rescanned, from the event loop rather than a nested one.
    // Not held meanwhile: the instance owns the folder model that holds this connection.
    const std::weak_ptr<BaseInstance> waiting = listed;
    const auto proceed = [this, waiting] {
        if (const BaseInstance::Ptr held = waiting.lock())
            continueModUpdateFlow(this, held);
    };
    const QMetaObject::Connection rescanned =
        connect(mods.get(), &ResourceFolderModel::updateFinished, this, proceed, Qt::SingleShotConnection);
    if (!mods->update()) {
        disconnect(rescanned);
        proceed();
    }
}
