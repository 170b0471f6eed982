/*
 * Builds the toolbar of a page of mods and carries out its actions: downloading, checking for
 * updates, changing a version, exporting a list, removing mods and switching between named sets of
 * enabled mods. Actions that reach the mod platforms first pass passesCommonGuards, and updates
 * and version changes also need metadataAllowed. A download takes two steps: openDownloadDialog
 * shows the dialog, and downloadDialogFinished later collects its tasks through m_downloadDialog.
 * Profiles live in the instance settings, the sets as JSON text under ModProfiles and the current
 * name under ActiveModProfile, and the combo box is rebuilt from these two.
 */
#include "ModFolderPage.h"
#include "ui_ExternalResourcesPage.h"

#include <QComboBox>
#include <QCursor>
#include <QDebug>
#include <QInputDialog>
#include <QJsonDocument>
#include <QMenu>
#include <QMessageBox>
#include <algorithm>

#include "ApplicationServices.h"
#include "BaseInstance.h"
#include "ConcurrentTask.h"
#include "MinecraftInstance.h"
#include "content/ModFolderModel.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/ExportToModListDialog.h"
#include "dialogs/InstallLoaderDialog.h"
#include "dialogs/ProgressDialog.h"
#include "pages/BasePageContainer.h"
#include "profile/PackProfile.h"
#include "profiles/ModProfiles.h"
#include "resourcedownload/ResourceDownloadDialog.h"
#include "settings/Setting.h"
#include "settings/SettingsObject.h"
#include "widgets/InfoFrame.h"
#include "widgets/Toast.h"
#include "widgets/WideBar.h"

namespace {

// Null when the application services are not set up or hold no settings, so callers test the
// result and fall back to a default.
std::shared_ptr<SettingsObject> globalSettings()
{
    auto* services = Tarvel::services();
    return services ? services->settings() : nullptr;
}

}  // namespace

// Reuses the actions the base page's ui already holds, giving them mod wording and handlers, and
// adds the profile controls. The insert calls depend on their order, since each names an action
// that must already be on the bar.
ModFolderPage::ModFolderPage(BaseInstance* instance, ModFolderModel* model, QWidget* parent)
    : ExternalResourcesPage(instance, model, parent), m_model(model)
{
    ui->actionDownloadItem->setText(tr("Download Mods"));
    ui->actionDownloadItem->setToolTip(tr("Download mods from online mod platforms"));
    ui->actionDownloadItem->setEnabled(true);
    // Download goes in front of Add here and Update does the same below, which gives Download,
    // Update, Add. Change Version and the metadata reset are then hung behind Update.
    ui->actionsToolbar->insertActionBefore(ui->actionAddItem, ui->actionDownloadItem);
    connect(ui->actionDownloadItem, &QAction::triggered, this, &ModFolderPage::downloadMods);

    ui->actionUpdateItem->setToolTip(tr("Try to check or update all selected mods (all mods if none are selected)"));
    // The button itself and the menu's first entry start the same check without dependencies; the
    // verify entry passes true to include them.
    connect(ui->actionUpdateItem, &QAction::triggered, this, [this] { updateMods(false); });
    ui->actionsToolbar->insertActionBefore(ui->actionAddItem, ui->actionUpdateItem);
    auto* updateMenu = new QMenu(this);
    QAction* check = updateMenu->addAction(tr("Check for Updates"));
    connect(check, &QAction::triggered, this, [this] { updateMods(false); });
    updateMenu->addAction(ui->actionVerifyItemDependencies);
    connect(ui->actionVerifyItemDependencies, &QAction::triggered, this, [this] { updateMods(true); });
    updateMenu->addAction(ui->actionResetItemMetadata);
    connect(ui->actionResetItemMetadata, &QAction::triggered, this, &ModFolderPage::deleteModMetadata);
    ui->actionUpdateItem->setMenu(updateMenu);

    if (auto settings = globalSettings()) {
        // Registers the setting with false when it is not there yet, so the page can read it and
        // watch it whichever code asks first. The setting says "disabled", hence the negation: a
        // stored true hides the verify action, and a later change is followed while the page is
        // open.
        auto dependencies = settings->getOrRegisterSetting(QStringLiteral("ModDependenciesDisabled"), false);
        ui->actionVerifyItemDependencies->setVisible(!dependencies->get().toBool());
        connect(dependencies.get(), &Setting::SettingChanged, this,
                [this](const Setting&, const QVariant& value) { ui->actionVerifyItemDependencies->setVisible(!value.toBool()); });
    }

    ui->actionChangeVersion->setToolTip(tr("Change a mod's version."));
    connect(ui->actionChangeVersion, &QAction::triggered, this, &ModFolderPage::changeModVersion);
    ui->actionsToolbar->insertActionAfter(ui->actionUpdateItem, ui->actionChangeVersion);

    ui->actionViewHomepage->setToolTip(tr("View the homepages of all selected mods."));
    ui->actionExportMetadata->setToolTip(tr("Export mod's metadata to text."));
    ui->actionsToolbar->insertActionAfter(ui->actionViewHomepage, ui->actionExportMetadata);
    ui->actionsToolbar->insertActionAfter(ui->actionViewFolder, ui->actionViewConfigs);

    connect(ui->actionExportMetadata, &QAction::triggered, this, &ModFolderPage::exportModMetadata);

    // The metadata reset sits on the bar itself, beside the version change.
    ui->actionsToolbar->insertActionAfter(ui->actionChangeVersion, ui->actionResetItemMetadata);

    ui->actionsToolbar->addSeparator();
    m_profileCombo = new QComboBox(this);
    m_profileCombo->setObjectName(QStringLiteral("profileCombo"));
    m_profileCombo->setMinimumWidth(130);
    m_profileCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_profileCombo->setToolTip(tr("Active mod profile"));
    ui->actionsToolbar->addWidget(m_profileCombo);
    // The activated signal comes from a choice made by the user, not from setCurrentIndex, so
    // rebuilding the list does not apply a profile.
    connect(m_profileCombo, &QComboBox::activated, this, &ModFolderPage::onProfileSelected);

    auto* manage = new QAction(tr("Manage Profiles"), this);
    manage->setObjectName(QStringLiteral("actionManageProfiles"));
    manage->setToolTip(tr("Create, save or delete mod profiles"));
    auto* profileMenu = new QMenu(this);
    profileMenu->setObjectName(QStringLiteral("profileMenu"));
    QAction* newProfile = profileMenu->addAction(tr("New Profile"));
    newProfile->setObjectName(QStringLiteral("actionNewProfile"));
    QAction* saveProfile = profileMenu->addAction(tr("Save Profile"));
    saveProfile->setObjectName(QStringLiteral("actionSaveProfile"));
    profileMenu->addSeparator();
    QAction* deleteProfile = profileMenu->addAction(tr("Delete Profile"));
    deleteProfile->setObjectName(QStringLiteral("actionDeleteProfile"));
    connect(newProfile, &QAction::triggered, this, &ModFolderPage::newModProfile);
    connect(saveProfile, &QAction::triggered, this, &ModFolderPage::saveCurrentModProfile);
    connect(deleteProfile, &QAction::triggered, this, &ModFolderPage::deleteModProfile);
    // popup returns at once, unlike exec, so no nested event loop runs here. The menu is also the
    // context object, which ends the connection when the menu goes.
    connect(manage, &QAction::triggered, profileMenu, [profileMenu] { profileMenu->popup(QCursor::pos()); });
    ui->actionsToolbar->addAction(manage);

    // Fills the selector once by hand; from then on a change of ActiveModProfile, whoever makes
    // it, rebuilds it through the connection below.
    updateProfileCombo();
    if (m_instance) {
        if (auto active = m_instance->settings()->getSetting(QStringLiteral("ActiveModProfile")))
            connect(active.get(), &Setting::SettingChanged, this, &ModFolderPage::updateProfileCombo);
    }
}

// An empty string means that no profile is active, and it is also the answer without an instance.
// Callers that find a non-empty name may therefore use m_instance without testing it again.
QString ModFolderPage::activeProfile() const
{
    return m_instance ? m_instance->settings()->get(QStringLiteral("ActiveModProfile")).toString() : QString();
}

// Changing the setting also runs updateProfileCombo through the connection made in the
// constructor, so the stored profiles should be up to date before this is called.
void ModFolderPage::setActiveProfile(const QString& name)
{
    if (m_instance)
        m_instance->settings()->set(QStringLiteral("ActiveModProfile"), name);
}

// Reads the current state of the model, so a saved profile is a snapshot: mods that are disabled
// at that moment are left out rather than stored as disabled.
QJsonArray ModFolderPage::enabledModKeys() const
{
    QJsonArray keys;
    for (const ProfileMod& mod : m_model->profileMods()) {
        if (mod.enabled)
            keys.append(Tarvel::ModProfiles::modKey(mod));
    }
    return keys;
}

// Replaces the whole stored set. Callers load the profiles, change one entry and hand everything
// back; passing a single profile would drop the others.
void ModFolderPage::saveModProfiles(const QJsonObject& profiles)
{
    if (m_instance)
        m_instance->settings()->set(QStringLiteral("ModProfiles"),
                                    QString::fromUtf8(QJsonDocument(profiles).toJson(QJsonDocument::Compact)));
}

// Rebuilds the list from the settings and selects the active profile. Without an instance the "(No
// profile)" row is all it shows.
void ModFolderPage::updateProfileCombo()
{
    // Clearing and refilling moves the current index several times; the blocker keeps those steps
    // from reaching listeners of the combo box.
    const QSignalBlocker blocker(m_profileCombo);
    m_profileCombo->clear();
    m_profileCombo->addItem(tr("(No profile)"));
    if (!m_instance)
        return;
    QStringList names = Tarvel::ModProfiles::loadProfiles(*m_instance->settings()).keys();
    // The comparison goes by character code, so upper case sorts before lower case: "Zoo" comes
    // ahead of "alpha".
    std::sort(names.begin(), names.end());
    m_profileCombo->addItems(names);
    const qsizetype position = names.indexOf(activeProfile());
    // Row 0 is "(No profile)", so names are shifted by one. With names A, B, C and B active,
    // indexOf gives 1 and row 2 is selected; an empty or unknown name gives -1 and selects row 0.
    m_profileCombo->setCurrentIndex(position < 0 ? 0 : int(position) + 1);
}

void ModFolderPage::onProfileSelected(int index)
{
    if (!m_instance)
        return;
    // Leaving a profile just forgets the active name; the mods stay enabled or disabled as they
    // are.
    if (index == 0) {
        setActiveProfile(QString());
        return;
    }
    // Taken as a copy before anything is applied, because setActiveProfile and updateProfileCombo
    // rebuild the list that the index refers to.
    const QString name = m_profileCombo->itemText(index);
    const int result = Tarvel::ModProfiles::applyToModel(*m_model, Tarvel::ModProfiles::loadProfiles(*m_instance->settings()), name);
    if (result == Tarvel::ModProfiles::ProfileMissing)
        return;
    // The name becomes active on full success alone. After a partial application the setting keeps
    // the former name, although some mods may already have been switched.
    if (result == Tarvel::ModProfiles::Applied) {
        setActiveProfile(name);
        updateProfileCombo();
        Toast::show(this, tr("Profile \"%1\" applied.").arg(name));
        return;
    }
    Toast::show(this, tr("Profile \"%1\" was not fully applied.").arg(name));
    // The selector goes back to the profile that is still active.
    updateProfileCombo();
}

// Asks for a name and stores the mods enabled now under it, making it the active profile.
// Cancelling, a blank name or refusing to overwrite leaves the settings untouched.
void ModFolderPage::newModProfile()
{
    if (!m_instance)
        return;
    QInputDialog input(this);
    input.setInputMode(QInputDialog::TextInput);
    input.setWindowTitle(tr("New mod profile"));
    input.setLabelText(tr("Profile name:"));
    input.setTextValue(QString());
    if (DialogRunner::exec(&input) != QDialog::Accepted)
        return;
    // Outer spaces are cut before the name is tested and used as a key, so " PvP " and "PvP" are
    // the same profile and a name of spaces counts as empty.
    const QString name = input.textValue().trimmed();
    if (name.isEmpty())
        return;
    QJsonObject profiles = Tarvel::ModProfiles::loadProfiles(*m_instance->settings());
    if (profiles.contains(name)) {
        QMessageBox box(QMessageBox::Question, tr("Overwrite profile"),
                        tr("A profile named \"%1\" already exists. Overwrite it?").arg(name), QMessageBox::Yes | QMessageBox::No, this);
        box.setTextFormat(Qt::PlainText);  // the name is typed by the user
        // No is the default, so pressing Enter at once keeps the existing profile.
        box.setDefaultButton(QMessageBox::No);
        if (DialogRunner::exec(&box) != QMessageBox::Yes)
            return;
    }
    profiles.insert(name, enabledModKeys());
    // Stored before the name is made active: setActiveProfile rebuilds the selector at once, and a
    // name not yet in the stored set would fall back to "(No profile)".
    saveModProfiles(profiles);
    setActiveProfile(name);
    updateProfileCombo();
    Toast::show(this, tr("Profile \"%1\" saved.").arg(name));
}

// Overwrites the active profile without asking. When none is active there is no name to save
// under, so the work passes to newModProfile, which asks for one.
void ModFolderPage::saveCurrentModProfile()
{
    const QString name = activeProfile();
    if (name.isEmpty()) {
        newModProfile();
        return;
    }
    QJsonObject profiles = Tarvel::ModProfiles::loadProfiles(*m_instance->settings());
    // insert replaces the value of an existing key and adds a missing one, so an active name whose
    // entry has gone from the store is created again.
    profiles.insert(name, enabledModKeys());
    saveModProfiles(profiles);
    updateProfileCombo();
    Toast::show(this, tr("Profile \"%1\" saved.").arg(name));
}

// Deletes the active profile after a question and leaves no profile active. The mods themselves
// keep their current state.
void ModFolderPage::deleteModProfile()
{
    const QString name = activeProfile();
    if (name.isEmpty()) {
        QMessageBox box(QMessageBox::Information, tr("Delete mod profile"), tr("No active profile to delete."), QMessageBox::Ok, this);
        DialogRunner::exec(&box);
        return;
    }
    QMessageBox box(QMessageBox::Question, tr("Delete mod profile"), tr("Delete profile \"%1\"?").arg(name),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);  // the name is typed by the user
    box.setDefaultButton(QMessageBox::No);
    if (DialogRunner::exec(&box) != QMessageBox::Yes)
        return;
    QJsonObject profiles = Tarvel::ModProfiles::loadProfiles(*m_instance->settings());
    // The entry goes first and the active name second. In between, the selector would find no
    // match for the name and show row 0, which is also the final state.
    profiles.remove(name);
    saveModProfiles(profiles);
    setActiveProfile(QString());
    updateProfileCombo();
    Toast::show(this, tr("Profile \"%1\" deleted.").arg(name));
}

QIcon ModFolderPage::icon() const
{
    return QIcon::fromTheme(QStringLiteral("loadermods"));
}

// Fills the information panel for the current row. The view's index belongs to the filter model
// and has to be mapped before m_model can use it.
void ModFolderPage::updateFrame(const QModelIndex& current, const QModelIndex&)
{
    const QModelIndex source = m_filterModel->mapToSource(current);
    // Moved to column 0, so the lookup does not depend on which cell of the row is current.
    const QList<Mod*> mods = m_model->selectedMods({source.siblingAtColumn(0)});
    // Without a mod for the row, the panel keeps what it showed before.
    if (mods.isEmpty())
        return;
    ui->frame->updateWithMod(*mods.first());
}

// Lists the selected mods, or the whole folder when nothing is selected, sorted by name.
void ModFolderPage::exportModMetadata()
{
    // Shared, so that a rescan while the dialog is open frees none of the listed mods.
    QList<Resource::Ptr> resources = m_model->selectedSharedResources(selection().indexes());
    if (resources.isEmpty())
        resources = m_model->allSharedResources();
    QList<Mod::Ptr> mods;
    mods.reserve(resources.size());
    // The cast is unchecked: it relies on this page's model holding nothing but Mod objects, while
    // the shared ownership carries over to the new list.
    for (const Resource::Ptr& resource : std::as_const(resources))
        mods.append(std::static_pointer_cast<Mod>(resource));
    std::sort(mods.begin(), mods.end(), [](const Mod::Ptr& a, const Mod::Ptr& b) { return a->name() < b->name(); });
    ExportToModListDialog dialog(m_instance ? m_instance->name() : QString(), mods, this);
    DialogRunner::exec(&dialog);
}

// Refusing the question or closing the installer without accepting gives true, which stops the
// action. Accepting the installer gives false, and passesCommonGuards turns that into permission
// to go on.
bool ModFolderPage::handleNoModLoader()
{
    QMessageBox box(QMessageBox::Question, tr("Missing Mod Loader"),
                    tr("You need to install a compatible mod loader before installing mods. Would you like to do so?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::Yes);
    if (DialogRunner::exec(&box) != QMessageBox::Yes)
        return true;
    // Null for an instance that is not a MinecraftInstance; the dialog is then opened with a null
    // profile.
    auto* game = dynamic_cast<MinecraftInstance*>(m_instance);
    InstallLoaderDialog dialog(game ? game->packProfile() : nullptr, QString(), this);
    const bool accepted = DialogRunner::exec(&dialog) == QDialog::Accepted;
    // Done whether or not the installer was accepted, and before the result goes back to the
    // waiting action.
    if (container)
        container->refreshContainer();
    return !accepted;
}

bool ModFolderPage::passesCommonGuards()
{
    // Other instance types are turned away silently, as offering them a mod loader would make no
    // sense.
    if (!m_instance || m_instance->typeName() != QLatin1String("Minecraft"))
        return false;
    auto* game = dynamic_cast<MinecraftInstance*>(m_instance);
    PackProfile* profile = game ? game->packProfile() : nullptr;
    // Reached with no profile or no loader in it. The offer's answer decides, and the loaders are
    // not read a second time here.
    if (!profile || !profile->getModLoaders().has_value())
        return !handleNoModLoader();
    return true;
}

bool ModFolderPage::metadataAllowed()
{
    return ExternalResourcesPage::metadataAllowed(tr("Mod updates are unavailable when metadata is disabled!"));
}

void ModFolderPage::downloadMods()
{
    if (!passesCommonGuards())
        return;
    openDownloadDialog();
}

// Returns while the dialog is still open; the rest happens in downloadDialogFinished. The last
// constructor argument is true when metadata was passed, which is the version change of one mod.
void ModFolderPage::openDownloadDialog(const std::shared_ptr<Packwiz::V1::Mod>& metadata)
{
    auto* dialog = new ResourceDownload::ModDownloadDialog(this, m_model, m_instance, metadata != nullptr);
    // Remembered before the dialog opens, because the finished handler takes the tasks from this
    // pointer. As a QPointer it turns null if the dialog is destroyed earlier.
    m_downloadDialog = dialog;
    connect(this, &QObject::destroyed, dialog, &QDialog::close);
    connect(dialog, &QDialog::finished, this, &ModFolderPage::downloadDialogFinished);
    if (metadata)
        dialog->setResourceMetadata(metadata);
    DialogRunner::open(dialog);
}

// Zero means the dialog was dismissed, and then it is just released. Otherwise its tasks are
// gathered into one ConcurrentTask, run behind a progress dialog, and the folder is read again.
void ModFolderPage::downloadDialogFinished(int result)
{
    if (result) {
        auto settings = globalSettings();
        // Six downloads at a time without settings. qMax lifts a stored 0, or text that does not
        // convert to a number, to 1, so that the queue can move.
        const int limit = settings ? settings->get(QStringLiteral("NumberOfConcurrentDownloads")).toInt() : 6;
        auto* tasks = new ConcurrentTask(tr("Download Mods"), qMax(1, limit));
        // Shows a message without blocking; the box frees itself when closed. The three outcome
        // handlers below share it.
        const auto notice = [this](const QString& title, const QString& text, QMessageBox::Icon icon) {
            QMessageBox* box = CustomMessageBox::selectable(this, title, text, icon);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->show();
        };
        // Failure, abort and success each release the task. It is deleted later rather than at
        // once because the handler is running inside a signal of that very task.
        connect(tasks, &Task::failed, this, [notice, tasks](const QString& reason) {
            notice(tr("Error"), reason, QMessageBox::Critical);
            tasks->deleteLater();
        });
        connect(tasks, &Task::aborted, this, [notice, tasks] {
            notice(tr("Aborted"), tr("Download stopped by user."), QMessageBox::Information);
            tasks->deleteLater();
        });
        connect(tasks, &Task::succeeded, this, [notice, tasks] {
            const QStringList warnings = tasks->warnings();
            if (!warnings.isEmpty())
                notice(tr("Warnings"), warnings.join(QLatin1Char('\n')), QMessageBox::Warning);
            tasks->deleteLater();
        });
        if (m_downloadDialog) {
            for (const auto& task : m_downloadDialog->getTasks())
                tasks->addTask(task);
        } else {
            qWarning() << "ResourceDownloadDialog vanished before we could collect tasks!";
        }
        // The outcome handlers are connected and the tasks added before this point, since
        // execWithTask starts the work and waits for it.
        ProgressDialog progress(this);
        progress.setSkipButton(true, tr("Abort"));
        progress.execWithTask(tasks);
        // Runs after failure or abort too, as some of the files may have arrived by then.
        m_model->update();
    }
    // Released last, after its tasks have been handed to the queue; deleteLater lets the dialog
    // finish its own signal first.
    if (m_downloadDialog)
        m_downloadDialog->deleteLater();
}

// Checks the selected mods, or the whole folder if none are selected, for updates; includeDeps
// extends the check to dependencies.
void ModFolderPage::updateMods(bool includeDeps)
{
    // Taken before any question: a rescan while one is open may empty the selection, and an
    // empty one would widen the check to every mod.
    const QList<Resource::Ptr> candidates = m_model->selectedSharedResources(selection().indexes());
    if (!passesCommonGuards() || !metadataAllowed())
        return;
    // The guards above have shown that m_instance is not null. The warning comes after them, so
    // nobody confirms a risk for an update that cannot start.
    if (m_instance->isRunning() && !confirm(tr("Confirm Update"), tr("Updating mods while the game is running may cause mod duplication "
                                                                     "and game crashes.\nThe old files may not be deleted as they are in "
                                                                     "use.\nAre you sure you want to do this?")))
        return;

    auto* game = dynamic_cast<MinecraftInstance*>(m_instance);
    // The loaders are read after the guards, so one installed through the offer is already in the
    // list.
    QList<ModPlatform::ModLoaderType> loaders = game ? game->packProfile()->getModLoadersList() : QList<ModPlatform::ModLoaderType>();
    runUpdateCheck(candidates, includeDeps, std::move(loaders),
                   {tr("The mod updater was aborted!"), tr("All mods are up-to-date! :)"), tr("All selected mods are up-to-date! :)")});
}

// Needs exactly one selected mod, and that mod must have metadata, as the dialog opens on the
// project the metadata names.
void ModFolderPage::changeModVersion()
{
    // Taken before the mod loader offer, which may rescan the folder while it is open.
    const QList<Mod*> mods = m_model->selectedMods(selection().indexes());
    if (mods.size() != 1 || !mods.first()->metadata())
        return;
    // The shared pointer keeps the metadata alive even if a rescan frees the mod behind the raw
    // pointer; mods is not used past this line.
    const std::shared_ptr<Packwiz::V1::Mod> metadata = mods.first()->metadata();
    if (!passesCommonGuards() || !metadataAllowed())
        return;
    openDownloadDialog(metadata);
}

// Resets the counter when it is not zero already, which spares a needless write.
void ModFolderPage::updatesInstalled()
{
    if (m_instance && m_instance->modUpdateCount() != 0)
        m_instance->setModUpdateCount(0);
}

// Deletes the selected mods after up to two questions: one if the game is running, one if enabled
// mods depend on those being removed.
void ModFolderPage::removeItems(const QItemSelection& selection)
{
    if (m_instance && m_instance->isRunning() &&
        !confirm(tr("Confirm Delete"), tr("If you remove mods while the game is running it may crash your game.\n"
                                          "Are you sure you want to do this?")))
        return;
    const QModelIndexList indexes = selection.indexes();
    if (!indexes.isEmpty()) {
        const QModelIndexList dependents = m_model->enabledDependents(m_model->selectedMods(indexes));
        if (!dependents.isEmpty()) {
            // A rescan while the user answers moves rows: the dependents are held by persistent
            // indexes, and the selection (whose ranges follow their rows) is read again below.
            const QList<QPersistentModelIndex> held(dependents.cbegin(), dependents.cend());
            // Yes disables the dependents and then deletes, No deletes and leaves them enabled,
            // Cancel stops everything. Cancel is the default, and closing the box has the same
            // effect as it.
            QMessageBox* box = CustomMessageBox::selectable(
                this, tr("Confirm Disable"),
                tr("The mods you are trying to delete are required by %1 mods.\nDo you want to disable them?").arg(dependents.size()),
                QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
            const int answer = DialogRunner::exec(box);
            box->deleteLater();
            if (answer != QMessageBox::Yes && answer != QMessageBox::No)
                return;
            if (answer == QMessageBox::Yes) {
                QModelIndexList live;
                // Rows that vanished while the box was open have invalid indexes and are skipped;
                // the remaining ones are given at their present positions.
                for (const QPersistentModelIndex& index : held)
                    if (index.isValid())
                        live.append(index);
                m_model->setResourceEnabled(live, EnableAction::DISABLE);
            }
        }
    }
    m_model->deleteResources(selection.indexes());
}

void ModFolderPage::deleteModMetadata()
{
    // Held through the question: its ranges follow their rows through a rescan.
    const QItemSelection held = selection();
    const qsizetype count = m_model->selectedMods(held.indexes()).size();
    if (count == 0)
        return;
    // A single mod goes ahead without a question; from two on the user has to confirm the number.
    if (count > 1 && !confirm(tr("Confirm Removal"), tr("You are about to remove the metadata for %1 mods.\nAre you sure?").arg(count)))
        return;
    m_model->deleteMetadata(held.indexes());
}
