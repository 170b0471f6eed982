/*
 * Looks for newer versions of a set of resources on Modrinth and CurseForge and offers them as a
 * tree of checkable rows. checkCandidates drives it all and has to run before getTasks has rows to
 * read: ensureMetadata sorts the candidates into one list per platform, a check task per non-empty
 * list finds the updates, and for mods the dependencies they need join as rows of their own. Each
 * stage blocks in runWithProgress while task signals fill the member lists that the next stage
 * reads. Tree item pointers are the keys of the download tasks and of the unopened changelogs, so
 * rows may be sorted but not made anew.
 */
#include "ResourceUpdateDialog.h"
#include "ui_ReviewMessageBox.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeWidgetItem>

#include "ApplicationServices.h"
#include "ConcurrentTask.h"
#include "CustomMessageBox.h"
#include "DesktopServices.h"
#include "DialogRunner.h"
#include "GetModDependenciesTask.h"
#include "Markdown.h"
#include "MinecraftInstance.h"
#include "NetJob.h"
#include "ProgressDialog.h"
#include "ScrollMessageBox.h"
#include "SequentialTask.h"
#include "StringUtils.h"
#include "content/ModFolderModel.h"
#include "content/Resource.h"
#include "content/ResourceFolderModel.h"
#include "dialogs/ChooseProviderDialog.h"
#include "flame/FlameCheckUpdate.h"
#include "modplatform/EnsureMetadataTask.h"
#include "modplatform/GameInstanceInfo.h"
#include "modrinth/ModrinthCheckUpdate.h"
#include "profile/Component.h"
#include "profile/PackProfile.h"
#include "settings/SettingsObject.h"

namespace {

bool isWebLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// Shows a platform's changelog: it reads no image or style sheet and follows no link itself;
// only web links go to the desktop's browser.
class ChangelogBrowser : public QTextBrowser {
public:
    explicit ChangelogBrowser(QWidget* parent) : QTextBrowser(parent)
    {
        // With links not opened by the browser itself, a click still emits anchorClicked, which
        // leaves the decision to the lambda below.
        setOpenLinks(false);
        setOpenExternalLinks(false);
        connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& link) {
            if (isWebLink(link))
                DesktopServices::openUrl(link);
        });
    }
    // QTextBrowser asks this method for what a text refers to, so the empty answer is what keeps a
    // changelog's images from being fetched or read from disk.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// The fallback stands in when there are no services, no settings, or no valid value under the key;
// a stored 0 is a valid value and is returned as 0.
int settingInt(const QString& key, int fallback)
{
    auto* services = Tarvel::services();
    const auto settings = services ? services->settings() : nullptr;
    if (!settings)
        return fallback;
    const QVariant value = settings->get(key);
    return value.isValid() ? value.toInt() : fallback;
}

// Anything missing reads as false. For a switch that turns something off, such as
// ModDependenciesDisabled, that means the feature stays on until the setting says otherwise.
bool settingBool(const QString& key)
{
    auto* services = Tarvel::services();
    const auto settings = services ? services->settings() : nullptr;
    return settings && settings->get(key).toBool();
}

// The name shown to the user, which differs from the enum's for Flame. A provider outside the two
// cases gives an empty string.
QString providerName(ModPlatform::ResourceProvider provider)
{
    switch (provider) {
        case ModPlatform::ResourceProvider::Modrinth:
            return QStringLiteral("Modrinth");
        case ModPlatform::ResourceProvider::Flame:
            return QStringLiteral("CurseForge");
    }
    return {};
}

}  // namespace

ResourceUpdateDialog::ResourceUpdateDialog(QWidget* parent,
                                           BaseInstance* instance,
                                           ResourceFolderModel* resourceModel,
                                           QList<Resource::Ptr> candidates,
                                           bool includeDeps,
                                           QList<ModPlatform::ModLoaderType> loaders)
    : ReviewMessageBox(parent, tr("Confirm resources to update"), QString()),
      hostWidget(parent),
      resourceModel(resourceModel),
      heldCandidates(std::move(candidates)),
      secondTryMetadata(
          new ConcurrentTask(QStringLiteral("Second Metadata Search"), settingInt(QStringLiteral("NumberOfConcurrentTasks"), 10))),
      instance(instance),
      includeDeps(includeDeps),
      loaders(std::move(loaders))
{
    // The parameter was moved into heldCandidates, so the loop has to read the member.
    // heldCandidates keeps the shared pointers, and with them the resources, alive; the raw
    // pointers in candidates and in the lists filled from it rely on that.
    for (const auto& candidate : std::as_const(heldCandidates))
        this->candidates.append(candidate.get());
    ui->explainLabel->setText(tr("You're about to update the following resources:"));
    ui->onlyCheckedLabel->setText(tr("Only resources with a check will be updated!"));
    connect(ui->modTreeWidget, &QTreeWidget::itemExpanded, this, &ResourceUpdateDialog::showChangelog);
}

ResourceUpdateDialog::~ResourceUpdateDialog() = default;

// Blocks until the task has ended, with its signals delivered meanwhile, so the caller's locals
// that those handlers capture by reference stay valid. False covers both a failure and an abort by
// the user; a caller that treats them differently asks the task's getState afterwards.
bool ResourceUpdateDialog::runWithProgress(Task* task, const QString& title)
{
    ProgressDialog progress(hostWidget);
    progress.setSkipButton(true, tr("Abort"));
    progress.setWindowTitle(title);
    return progress.execWithTask(task) == 1;
}

void ResourceUpdateDialog::showError(const QString& reason)
{
    QMessageBox* box = CustomMessageBox::selectable(this, tr("Error"), reason, QMessageBox::Critical);
    DialogRunner::exec(box);
    box->deleteLater();
}

// Shows all the warnings of a finished task in one box, one per line, and does nothing when there
// are none.
void ResourceUpdateDialog::showWarnings(const Task& task)
{
    const QStringList warnings = task.warnings();
    if (warnings.isEmpty())
        return;
    QMessageBox* box = CustomMessageBox::selectable(this, tr("Warnings"), warnings.join(QLatin1Char('\n')), QMessageBox::Warning);
    DialogRunner::exec(box);
    box->deleteLater();
}

// The reject is queued rather than called: QDialog::exec clears an earlier result and shows the
// dialog, so a reject made before exec would be lost, while a queued one takes effect once an
// event loop runs. Code after a call here still runs, hence the return that follows each one.
void ResourceUpdateDialog::abortAndClose()
{
    aborted = true;
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void ResourceUpdateDialog::checkCandidates()
{
    if (!ensureMetadata()) {
        aborted = true;
        return;
    }

    if (!failedMetadata.isEmpty()) {
        QString body;
        // Names and reasons come from files and platforms and land in an HTML body, so each is
        // escaped. A reason in metadataLookupFailures wins over the general one stored with the
        // resource, because it says that the lookup itself failed rather than that nothing was
        // found.
        for (const auto& [resource, reason] : std::as_const(failedMetadata)) {
            body += tr("Mod name: %1<br>File name: %2<br>Reason: %3<br><br>")
                        .arg(resource->name().toHtmlEscaped(), resource->fileinfo().fileName().toHtmlEscaped(),
                             metadataLookupFailures.value(resource, reason).toHtmlEscaped());
        }
        ScrollMessageBox box(
            hostWidget, tr("Metadata generation failed"),
            tr("Could not generate metadata for the following resources:<br>Do you wish to proceed without those resources?"), body);
        box.setModal(true);
        if (DialogRunner::exec(&box) == QDialog::Rejected) {
            abortAndClose();
            return;
        }
    }

    QString gameVersion;
    // The profile's game version comes first; without a profile, a MinecraftInstance is asked for
    // its net.minecraft component. If neither gives a version the check cannot be made, and the
    // dialog closes with an error.
    if (const auto profile = GameInstanceInfo::profileOf(instance)) {
        gameVersion = profile->gameVersion;
    } else if (auto* gameInstance = dynamic_cast<MinecraftInstance*>(instance)) {
        if (const auto game = gameInstance->packProfile()->getComponent(QStringLiteral("net.minecraft")))
            gameVersion = game->getVersion();
    }
    if (gameVersion.isEmpty()) {
        showError(tr("The instance has no game version to check the updates against."));
        abortAndClose();
        return;
    }
    gameVersions = {Version(gameVersion)};

    // One platform's failed check leaves the other's updates to offer; the resources it could not
    // check are reported with the reason.
    ConcurrentTask checkTasks(tr("Checking for updates"), 1);
    // A platform with no resources gets no task. Its pointer then stays null, which the loop that
    // collects the updates tests for.
    if (!modrinthToUpdate.isEmpty()) {
        modrinthCheckTask.reset(new ModrinthCheckUpdate(modrinthToUpdate, gameVersions, loaders, resourceModel));
        connect(modrinthCheckTask.get(), &CheckUpdateTask::checkFailed, this,
                [this](Resource* resource, const QString& reason, const QUrl& recoverUrl) {
                    failedCheckUpdate.append({resource, reason, recoverUrl});
                });
        checkTasks.addTask(modrinthCheckTask);
    }
    if (!flameToUpdate.isEmpty()) {
        flameCheckTask.reset(new FlameCheckUpdate(flameToUpdate, gameVersions, loaders, resourceModel));
        connect(flameCheckTask.get(), &CheckUpdateTask::checkFailed, this,
                [this](Resource* resource, const QString& reason, const QUrl& recoverUrl) {
                    failedCheckUpdate.append({resource, reason, recoverUrl});
                });
        checkTasks.addTask(flameCheckTask);
    }
    // Shown here only when no single resource was reported. Otherwise the list of failed resources
    // further down tells the user, and a box here would be a second one for the same failure.
    connect(&checkTasks, &Task::failed, this, [this](const QString& reason) {
        if (failedCheckUpdate.isEmpty())
            showError(reason);
    });
    connect(&checkTasks, &Task::succeeded, this, [this, &checkTasks] { showWarnings(checkTasks); });
    // A failed run goes on when it was not aborted and has resources to report. If the Modrinth
    // check fails for three mods while CurseForge finds two updates, the three are listed and the
    // two can still be installed.
    if (!runWithProgress(&checkTasks, tr("Checking for updates...")) &&
        (checkTasks.getState() == Task::State::AbortedByUser || failedCheckUpdate.isEmpty())) {
        abortAndClose();
        return;
    }

    QList<std::shared_ptr<GetModDependenciesTask::PackDependency>> selectedVersions;
    for (const auto& task : {modrinthCheckTask, flameCheckTask}) {
        if (!task)
            continue;
        // The updates are taken out of the task and its list is emptied, so the rows made from
        // them are the remaining holders.
        const QList<CheckUpdateTask::Update> updates = std::move(task->getUpdates());
        task->getUpdates().clear();
        for (const auto& update : updates) {
            qDebug() << QStringLiteral("Mod %1 has an update available!").arg(update.name);
            appendResource(update);
        }
        // What the chosen updates depend on, gathered over both platforms, is the starting point
        // of the dependency search below.
        selectedVersions.append(task->getDependencies());
    }

    if (!failedCheckUpdate.isEmpty()) {
        QString body;
        for (const auto& [resource, reason, recoverUrl] : std::as_const(failedCheckUpdate)) {
            qDebug() << resource->name() << "failed to check for updates!";
            body += tr("Mod name: %1").arg(resource->name().toHtmlEscaped()) + QStringLiteral("<br>");
            if (!reason.isEmpty())
                body += tr("Reason: %1").arg(reason.toHtmlEscaped()) + QStringLiteral("<br>");
            if (!recoverUrl.isEmpty()) {
                const QString text = recoverUrl.toString().toHtmlEscaped();
                // Only a web address becomes a link, its target encoded whole inside double quotes so
                // that no quote of the platform's text ends the attribute.
                const QString shown =
                    isWebLink(recoverUrl)
                        ? QStringLiteral("<a href=\"%1\">%2</a>").arg(recoverUrl.toString(QUrl::FullyEncoded).toHtmlEscaped(), text)
                        : text;
                body += tr("Possible solution: Getting the latest version manually:<br>%1<br>").arg(shown);
            }
            body += QStringLiteral("<br>");
        }
        ScrollMessageBox box(
            hostWidget, tr("Failed to check for updates"),
            tr("Could not check or get the following resources for updates:<br>Do you wish to proceed without those resources?"), body,
            tr("Disable unavailable mods"));
        box.setModal(true);
        if (DialogRunner::exec(&box) == QDialog::Rejected) {
            abortAndClose();
            return;
        }
        if (box.isOptionChecked()) {
            QStringList notDisabled;
            for (const auto& [resource, reason, recoverUrl] : std::as_const(failedCheckUpdate)) {
                // Read before the change, so that a resource which was already disabled is not
                // listed as one that could not be disabled.
                const bool wasEnabled = resource->enabled();
                if (!resource->enable(EnableAction::DISABLE) && wasEnabled)
                    notDisabled.append(resource->name());
            }
            if (!notDisabled.isEmpty())
                showError(tr("Could not disable these resources:\n%1").arg(notDisabled.join(QLatin1Char('\n'))));
        }
    }

    auto* modFolder = qobject_cast<ModFolderModel*>(resourceModel);
    // The cast gives null for any folder that is not a mod folder, so dependencies are looked up
    // for mods alone.
    if (includeDeps && !settingBool(QStringLiteral("ModDependenciesDisabled")) && modFolder) {
        auto depTask = makeShared<GetModDependenciesTask>(instance, modFolder, selectedVersions);
        connect(depTask.get(), &Task::failed, this, [this](const QString& reason) { showError(reason); });
        // The lambda belongs to a connection of the task itself. Holding the shared pointer in it
        // would make the task keep itself alive, so it holds a weak one.
        connect(depTask.get(), &Task::succeeded, this, [this, weak = QPointer<Task>(depTask.get())] {
            if (weak)
                showWarnings(*weak);
        });
        // The update rows are already in the tree at this point and stay there after an abort; the
        // aborted flag, not an empty getTasks, tells that the run was given up.
        if (!runWithProgress(depTask.get(), tr("Checking for dependencies..."))) {
            abortAndClose();
            return;
        }

        const auto extraInfo = depTask->getExtraInfo();
        const auto dependencies = depTask->getDependencies();

        // CurseForge gives a dependency's changelog only on request: fetched in the background under
        // the same progress title rather than one blocking wait per row.
        QList<QString> changelogs;
        // One entry per dependency, at the same index. Filling the list before the requests start
        // lets each answer overwrite its own place whatever order they arrive in: with
        // dependencies 0 to 2 and only 1 from CurseForge, entry 1 is replaced and the others keep
        // the text they came with.
        for (const auto& dep : dependencies)
            changelogs.append(dep->version.changelog);
        // One job, so that what the changelogs hold together stays under its one bound.
        auto* services = Tarvel::services();
        const auto changelogTask = makeShared<NetJob>(tr("Checking for dependencies"), services ? services->network() : nullptr);
        int fetches = 0;
        for (qsizetype i = 0; i < dependencies.size(); ++i) {
            const auto& dep = dependencies.at(i);
            if (dep->pack->provider != ModPlatform::ResourceProvider::Flame)
                continue;
            flameApi.addModFileChangelog(*changelogTask, dep->version.addonId.toInt(), dep->version.fileId.toInt(),
                                         [&changelogs, i](const QString& changelog) { changelogs[i] = changelog; });
            ++fetches;
        }
        // With nothing to fetch, no progress window opens. A failed fetch is no reason to stop,
        // since the rows can do with the changelog they have; only an abort by the user ends the
        // run.
        if (fetches > 0 && !runWithProgress(changelogTask.get(), tr("Checking for dependencies...")) &&
            changelogTask->getState() == Task::State::AbortedByUser) {
            abortAndClose();
            return;
        }

        for (qsizetype i = 0; i < dependencies.size(); ++i) {
            const auto& dep = dependencies.at(i);
            auto download = makeShared<ResourceDownloadTask>(dep->pack, dep->version, resourceModel, true, QStringLiteral("dependency"));
            const auto extra = extraInfo.value(dep->version.addonId.toString());
            CheckUpdateTask::Update update;
            update.name = dep->pack->name;
            update.old_hash = dep->version.hash;
            update.old_version = tr("Not installed");
            update.new_version = dep->version.versionNumber;
            update.new_version_type = dep->version.releaseType;
            update.changelog = changelogs.at(i);
            update.provider = dep->pack->provider;
            update.download = download;
            // A dependency that may be installed already is still listed, but its row starts
            // unchecked, so it is downloaded only if the user checks it.
            update.enabled = !extra.maybeInstalled;
            appendResource(update, extra.requiredBy);
        }
    }

    if (ui->modTreeWidget->topLevelItemCount() > 0) {
        // Rows go by name, and their details in descending order, which in English puts Provider
        // above Old version and New version, and the changelog last. Sorting moves the items
        // without replacing them, so the maps keyed by item still hold.
        ui->modTreeWidget->sortItems(0, Qt::AscendingOrder);
        for (int i = 0; i < ui->modTreeWidget->topLevelItemCount(); ++i)
            ui->modTreeWidget->topLevelItem(i)->sortChildren(0, Qt::DescendingOrder);
    } else {
        // Set apart from aborted: the run went through and found nothing to offer. The reject is
        // queued for the same reason as in abortAndClose.
        noUpdates = true;
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
}

// Returns false only when the user aborted the search. A search that failed returns true, as the
// resources whose metadata is known can still be checked and the rest are reported from
// failedMetadata.
bool ResourceUpdateDialog::ensureMetadata()
{
    const QDir indexDir = resourceModel->indexDir();
    SequentialTask sequence(tr("Looking for metadata"));
    QList<Resource*> modrinthSearch;
    QList<Resource*> flameSearch;
    QHash<QString, bool> tryOthersById;

    bool skipRest = false;
    bool confirmRest = false;
    auto rememberedProvider = ModPlatform::ResourceProvider::Modrinth;
    bool rememberedTryOthers = false;

    auto searchListOf = [&](ModPlatform::ResourceProvider provider) -> QList<Resource*>& {
        return provider == ModPlatform::ResourceProvider::Flame ? flameSearch : modrinthSearch;
    };

    for (Resource* candidate : std::as_const(candidates)) {
        // This test comes before the skip test, so a candidate that has its metadata is still
        // checked after the user chose to skip the rest.
        if (candidate->status() != ResourceStatus::NO_METADATA) {
            onMetadataEnsured(candidate);
            continue;
        }
        // Such candidates drop out without a word: they enter no search list and are not reported
        // as failed.
        if (skipRest || candidate->type() == ResourceType::FOLDER)
            continue;
        // Once an answer was given for all, no more dialogs open. With five candidates lacking
        // metadata and CurseForge confirmed for all at the first, the other four join flameSearch
        // with the same answer about trying other providers.
        if (confirmRest) {
            searchListOf(rememberedProvider).append(candidate);
            tryOthersById.insert(candidate->internal_id(), rememberedTryOthers);
            continue;
        }

        ChooseProviderDialog chooser(this);
        chooser.setExplanation(
            tr("The resource '%1' does not have a metadata yet. We need to generate it in order to track relevant information on how to "
               "update this mod. To do this, please select a mod provider which we can use to check for updates for this mod.")
                .arg(candidate->name()));
        const bool accepted = DialogRunner::exec(&chooser) == QDialog::Accepted;
        const auto answer = chooser.choice();
        if (answer.confirmAll) {
            rememberedProvider = answer.chosen;
            rememberedTryOthers = answer.tryOthers;
        }
        // Kept by id because the search reports a failure later, when the chooser and its answer
        // are gone.
        tryOthersById.insert(candidate->internal_id(), answer.tryOthers);
        if (accepted)
            searchListOf(answer.chosen).append(candidate);
        // Taken from the answer even when the dialog was not accepted, so that declining one
        // resource can also decline those after it.
        skipRest = answer.skipAll;
        confirmRest = answer.confirmAll;
    }

    // Each platform's search runs to its end whatever the other's did: what one finds is offered
    // even when the other cannot be reached.
    ConcurrentTask searches(tr("Looking for metadata"), 1);
    auto addSearch = [&](QList<Resource*>& list, ModPlatform::ResourceProvider provider) {
        if (list.isEmpty())
            return;
        auto task = makeShared<EnsureMetadataTask>(list, indexDir, provider);
        // The map is copied into the handler, and the provider goes along so that onMetadataFailed
        // knows which platform was tried first.
        watchMetadataSearch(task.get(), provider, [this, tryOthersById, provider](Resource* resource) {
            onMetadataFailed(resource, tryOthersById.value(resource->internal_id(), false), provider);
        });
        // Where a search has a hashing task, the two form one sequence with the hashing first, and
        // the outer task sees them as a single step.
        auto steps = makeShared<SequentialTask>(tr("Looking for metadata"));
        if (task->hashingTask())
            steps->addTask(task->hashingTask());
        steps->addTask(task);
        searches.addTask(steps);
    };
    // With every candidate's metadata at hand there is nothing to generate and nothing to show.
    if (modrinthSearch.isEmpty() && flameSearch.isEmpty())
        return true;
    addSearch(modrinthSearch, ModPlatform::ResourceProvider::Modrinth);
    addSearch(flameSearch, ModPlatform::ResourceProvider::Flame);
    // Has to stay last. It is empty now and is filled by onMetadataFailed while the searches
    // before it run; as searches takes one task at a time, those retries are in place when its
    // turn comes.
    searches.addTask(secondTryMetadata);

    return runWithProgress(&searches, tr("Generating metadata...")) || searches.getState() != Task::State::AbortedByUser;
}

// Wires up a first search and a retry alike: found resources go to onMetadataEnsured, missed ones
// to onFailed, and a failure of the whole task becomes the reason shown for what it missed. Call
// it before the task starts, or early signals are lost.
void ResourceUpdateDialog::watchMetadataSearch(EnsureMetadataTask* task,
                                               ModPlatform::ResourceProvider provider,
                                               std::function<void(Resource*)> onFailed)
{
    // Both handlers below need the same list and run after this method has returned, so they share
    // its ownership.
    auto missed = std::make_shared<QList<Resource*>>();
    connect(task, &EnsureMetadataTask::metadataReady, this, &ResourceUpdateDialog::onMetadataEnsured);
    connect(task, &EnsureMetadataTask::metadataFailed, this, [missed, onFailed = std::move(onFailed)](Resource* resource) {
        missed->append(resource);
        onFailed(resource);
    });
    // Every resource is reported before the task fails: those it missed are told why in the report.
    connect(task, &Task::failed, this, [this, missed, provider](const QString& reason) {
        // No resource was missed, so the final report would have nowhere to show this reason.
        if (missed->isEmpty()) {
            showError(reason);
            return;
        }
        // A later insert replaces an earlier one: when the Modrinth lookup fails and the
        // CurseForge retry fails too, the CurseForge reason is the one shown.
        for (Resource* resource : std::as_const(*missed))
            metadataLookupFailures.insert(resource, tr("Could not look it up on %1: %2").arg(providerName(provider), reason));
    });
}

// Sorts by the provider the metadata names, not by the platform that was searched. It serves both
// candidates that had metadata from the start and those a search has just completed, and one
// without metadata enters neither list.
void ResourceUpdateDialog::onMetadataEnsured(Resource* resource)
{
    if (!resource->metadata())
        return;
    switch (resource->metadata()->provider) {
        case ModPlatform::ResourceProvider::Modrinth:
            modrinthToUpdate.append(resource);
            break;
        case ModPlatform::ResourceProvider::Flame:
            flameToUpdate.append(resource);
            break;
    }
}

// Either records the failure for the report or adds a search on the other platform to
// secondTryMetadata. A resource first tried on Modrinth is tried on CurseForge, and the reverse.
void ResourceUpdateDialog::onMetadataFailed(Resource* resource, bool tryOthers, ModPlatform::ResourceProvider firstChoice)
{
    if (!tryOthers) {
        failedMetadata.append({resource, tr("Couldn't find a valid version on the selected mod provider(s)")});
        return;
    }
    const auto other = firstChoice == ModPlatform::ResourceProvider::Modrinth ? ModPlatform::ResourceProvider::Flame
                                                                              : ModPlatform::ResourceProvider::Modrinth;
    auto task = makeShared<EnsureMetadataTask>(resource, resourceModel->indexDir(), other);
    // The retry's handler passes the resource alone, leaving the other two arguments at their
    // defaults.
    watchMetadataSearch(task.get(), other, [this](Resource* failed) { onMetadataFailed(failed); });
    if (task->hashingTask()) {
        auto both = makeShared<SequentialTask>();
        both->addTask(task->hashingTask());
        both->addTask(task);
        secondTryMetadata->addTask(both);
    } else {
        secondTryMetadata->addTask(task);
    }
}

// Builds one row with its details as children. The check box set here is what getTasks reads
// later, and the download is stored under the row's pointer.
void ResourceUpdateDialog::appendResource(const CheckUpdateTask::Update& info, const QStringList& requiredBy)
{
    auto* row = new QTreeWidgetItem(ui->modTreeWidget);
    row->setCheckState(0, info.enabled ? Qt::Checked : Qt::Unchecked);
    if (!info.enabled)
        row->setToolTip(0, tr("Mod was disabled as it may be already installed."));
    row->setText(0, info.name);
    row->setExpanded(true);

    auto addDetail = [row](const QString& text, const QString& value) {
        auto* child = new QTreeWidgetItem(row);
        child->setText(0, text);
        // The bare value is kept beside the labelled text: "1.2.0" under the user role for a row
        // that reads "New version: 1.2.0".
        child->setData(0, Qt::UserRole, value);
        return child;
    };

    const QString provider = providerName(info.provider);
    addDetail(tr("Provider: %1").arg(provider), provider);
    addDetail(tr("Old version: %1").arg(info.old_version), info.old_version);
    addDetail(tr("New version: %1").arg(info.new_version), info.new_version);
    if (info.new_version_type) {
        const QString type = info.new_version_type->toString();
        addDetail(tr("New Version Type: %1").arg(type), type);
    }

    if (!requiredBy.isEmpty()) {
        // A single requirer fits on the line itself; several get an item with one child each. The
        // button for dependencies appears with the first row that has a requirer.
        if (requiredBy.size() == 1) {
            addDetail(tr("Required by: %1").arg(requiredBy.last()), requiredBy.last());
        } else {
            auto* requiredItem = new QTreeWidgetItem(row);
            requiredItem->setText(0, tr("Required by:"));
            for (const QString& name : requiredBy)
                (new QTreeWidgetItem(requiredItem))->setText(0, name);
        }
        ui->toggleDepsButton->show();
        dependencyRows.append(row);
    }

    auto* changelogItem = new QTreeWidgetItem(row);
    changelogItem->setText(0, tr("Changelog of the latest version"));
    auto* changelogText = new QTreeWidgetItem(changelogItem);
    // The raw text waits in the child's data without being displayed, and showChangelog turns it
    // into a browser when its parent is opened. The flag stored next says how to read it: true for
    // Modrinth's Markdown, false for text taken as HTML.
    changelogText->setData(0, Qt::UserRole, info.changelog);
    closedChangelogs.insert(changelogItem, info.provider == ModPlatform::ResourceProvider::Modrinth);

    downloadTasks.insert(row, info.download);
}

// Runs for every item that expands. Items not in closedChangelogs, such as the resource rows or a
// changelog opened before, are left alone, so each browser is made once and only for a changelog
// somebody opens.
void ResourceUpdateDialog::showChangelog(QTreeWidgetItem* item)
{
    const auto closed = closedChangelogs.constFind(item);
    if (closed == closedChangelogs.cend() || item->childCount() == 0)
        return;
    // Copied out first, because the erase makes the iterator invalid.
    const bool markdown = closed.value();
    closedChangelogs.erase(closed);
    QTreeWidgetItem* changelogText = item->child(0);
    const QString changelog = changelogText->data(0, Qt::UserRole).toString();
    auto* browser = new ChangelogBrowser(ui->modTreeWidget);
    browser->setHtml(StringUtils::htmlListPatch(markdown ? markdownToHTML(changelog) : changelog));
    browser->setLineWrapMode(QTextBrowser::WidgetWidth);
    browser->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    browser->setObjectName(QStringLiteral("changelogBrowser"));
    // The tree takes ownership of the browser and deletes it along with the item's place in the
    // view.
    ui->modTreeWidget->setItemWidget(changelogText, 0, browser);
}

// Gives the downloads of the rows checked at the time of the call, in the order shown. The loop
// has no count to compare with: topLevelItem returns null past the last row, which ends it.
QList<ResourceUpdateDialog::DownloadTaskPtr> ResourceUpdateDialog::getTasks() const
{
    QList<DownloadTaskPtr> tasks;
    for (int i = 0;; ++i) {
        auto* row = ui->modTreeWidget->topLevelItem(i);
        if (!row)
            break;
        if (row->checkState(0) == Qt::Checked) {
            const auto task = downloadTasks.value(row);
            if (task)
                tasks.append(task);
        }
    }
    return tasks;
}
