/*
 * Shows the component list of a Minecraft instance and lets the user change it. The list reaches
 * the view through an icon proxy and a filter, so a view index is mapped back through both before
 * the profile is asked for a component. Slots read the selected row, change the profile or its
 * files, and then bring the buttons and often the surrounding page container up to date.
 * Components made from files follow one path: copy the file, write a patch, append the component,
 * then schedule a save and drop the cached launch profile. The remembered row and the watched
 * update task keep the page in step with a resolution running meanwhile.
 */
#include "VersionPage.h"
#include "ui_VersionPage.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QUrl>
#include <QUuid>

#include "AccountList.h"
#include "ApplicationServices.h"
#include "DesktopServices.h"
#include "Exception.h"
#include "FileSystem.h"
#include "GuiUtil.h"
#include "MinecraftInstance.h"
#include "SequentialTask.h"
#include "ShellServices.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/InstallLoaderDialog.h"
#include "dialogs/NewComponentDialog.h"
#include "dialogs/ProgressDialog.h"
#include "icons/IconProxy.h"
#include "pages/BasePageContainer.h"
#include "profile/ComponentUpdateTask.h"
#include "profile/PackProfile.h"
#include "profile/ProfileLogging.h"
#include "profile/ProfileUtils.h"
#include "settings/SettingsObject.h"
#include "versionfile/GradleSpecifier.h"
#include "versionfile/VersionFile.h"
#include "versionselect/VersionSelectDialog.h"

namespace {

// Null when the application services are not there, so callers test the result before they use it.
SettingsObjectPtr globalSettings()
{
    auto* services = Tarvel::services();
    return services ? services->settings() : nullptr;
}

// A fresh random id without braces, fit for a file name as well as for part of a uid. Two agents
// whose jars have the same name therefore do not collide.
QString newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// No caller gets hold of the box, so it deletes itself once it is closed.
void showNotice(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon)
{
    QMessageBox* box = CustomMessageBox::selectable(parent, title, text, icon, QMessageBox::Ok, QMessageBox::NoButton);
    box->setAttribute(Qt::WA_DeleteOnClose);
    DialogRunner::open(box);
}

// A modal question with Yes and No, No preselected; only Yes counts.
bool confirm(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox* box =
        CustomMessageBox::selectable(parent, title, text, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Dismissing the box without a choice does not yield Yes, so it counts as a refusal.
    const int answer = DialogRunner::exec(box);
    box->deleteLater();
    return answer == QMessageBox::Yes;
}

// Copied beside the target and renamed over it: a copy that fails keeps the jar the instance's
// component names.
bool placeCopy(const QString& source, const QString& target, QString* error)
{
    // The temporary name is the target plus ".new-" and a fresh id, in the same folder as the
    // target, so two copies do not share a temporary file and the rename stays within one folder.
    // The error pointer must not be null, as the log line below dereferences it.
    if (FS::replaceWithCopy(source, target, target + QStringLiteral(".new-") + QUuid::createUuid().toString(QUuid::Id128), false, error))
        return true;
    qCWarning(instanceProfileC) << "Could not put" << source << "in place of" << target << ":" << *error;
    return false;
}

}  // namespace

VersionPage::VersionPage(MinecraftInstance* instance, QWidget* parent)
    : QMainWindow(parent), ui(new Ui::VersionPage), m_instance(instance), m_profile(instance->packProfile())
{
    // Everything below uses the widgets created here. This call also connects the on_..._triggered
    // slots to the actions by name, so renaming an action or a slot breaks the link without a
    // compile error.
    ui->setupUi(this);
    ui->toolBar->insertSpacer(ui->actionReload);

    // A launch in progress has just read and resolved the list and goes on reading it (its Java,
    // its class path): reading it again under it would leave it empty until the new resolution
    // ends. The page shows the list as the launch has it.
    if (!m_instance->isRunning())
        reloadPackProfile();

    // The chain runs from the profile through the icon proxy and the filter to the view.
    // componentRow walks it inwards and preselect walks it outwards; a further proxy would have to
    // be added to both.
    m_iconProxy = new IconProxy(ui->packageView);
    m_iconProxy->setSourceModel(m_profile);
    m_filterModel = new QSortFilterProxyModel(this);
    m_filterModel->setDynamicSortFilter(true);
    m_filterModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filterModel->setSortCaseSensitivity(Qt::CaseInsensitive);
    // Column -1 makes the filter text match in any column.
    m_filterModel->setFilterKeyColumn(-1);
    m_filterModel->setSourceModel(m_iconProxy);
    // Setting the model gives the view a new selection model, so the connections to
    // selectionModel() below must come after this line.
    ui->packageView->setModel(m_filterModel);
    ui->packageView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->packageView->setContextMenuPolicy(Qt::CustomContextMenu);

    // Both slots listen to the same signal and run in the order of connection, so the remembered
    // row and the buttons are up to date before the problem frame is filled.
    connect(ui->packageView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &VersionPage::versionCurrent);
    connect(ui->packageView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &VersionPage::packageCurrent);
    connect(m_profile, &PackProfile::minecraftChanged, this, &VersionPage::updateVersionControls);
    // The pages listed beside this one follow the game's traits, known only once the list is
    // resolved: the one this page starts as the window opens, a launch's, any other.
    connect(m_profile, &PackProfile::resolutionEnded, this, &VersionPage::refreshContainer);
    // Rows that move under the selection (a resolution adds a dependency above it) keep the
    // remembered row on the component the user chose.
    const auto followCurrent = [this] { m_lastCurrentRow = componentRow(ui->packageView->selectionModel()->currentIndex()); };
    // These signals may shift or drop the current index without changing which component is
    // current, so the row is computed again after each of them.
    connect(m_filterModel, &QAbstractItemModel::rowsInserted, this, followCurrent);
    connect(m_filterModel, &QAbstractItemModel::rowsRemoved, this, followCurrent);
    connect(m_filterModel, &QAbstractItemModel::rowsMoved, this, followCurrent);
    connect(m_filterModel, &QAbstractItemModel::layoutChanged, this, followCurrent);
    connect(m_filterModel, &QAbstractItemModel::modelReset, this, followCurrent);
    // This signal comes from the profile itself, so its rows are profile rows and the current view
    // index is mapped before the comparison. A change of rows 2 to 4 refreshes the frame when the
    // current component is in row 3 and is ignored when it is in row 5.
    connect(m_profile, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
        const int row = componentRow(ui->packageView->selectionModel()->currentIndex());
        if (row >= topLeft.row() && row <= bottomRight.row())
            refreshProblems();
    });

    // preselect returns early on an empty list, so the buttons get their state here first.
    updateButtons(-1);
    preselect(0);

    connect(ui->packageView, &QWidget::customContextMenuRequested, this, &VersionPage::showContextMenu);
    connect(ui->packageView, &QAbstractItemView::activated, this, &VersionPage::toggleComponent);
    connect(ui->filterEdit, &QLineEdit::textChanged, this, &VersionPage::onFilterTextChanged);
}

VersionPage::~VersionPage()
{
    // The form object is owned through a raw pointer. The widgets it points to are children of the
    // page and are destroyed with it.
    delete ui;
}

QIcon VersionPage::icon() const
{
    auto* shell = Tarvel::shellServices();
    return shell ? shell->instanceIcon(m_instance->iconKey()) : QIcon();
}

void VersionPage::retranslate()
{
    ui->retranslateUi(this);
}

// The toolbar's own entry is taken out of the menu so that the toolbar cannot be hidden from
// there. Qt may return no menu at all, hence the test.
QMenu* VersionPage::createPopupMenu()
{
    QMenu* menu = QMainWindow::createPopupMenu();
    if (menu)
        menu->removeAction(ui->toolBar->toggleViewAction());
    return menu;
}

// Restores which toolbar actions are visible. Without global settings the bar keeps its default
// state and m_wideBarSetting is not assigned.
void VersionPage::openedImpl()
{
    SettingsObjectPtr settings = globalSettings();
    if (!settings)
        return;
    const QString key = QStringLiteral("WideBarVisibility_%1").arg(id());
    // The setting can already be registered from an earlier opening of such a page, so it is
    // looked up first and registered only when absent.
    m_wideBarSetting = settings->getSetting(key);
    if (!m_wideBarSetting)
        m_wideBarSetting = settings->registerSetting(key, QString());
    // The state is binary and is kept in the setting as Base64 text; closedImpl writes the same
    // form.
    ui->toolBar->setVisibilityState(QByteArray::fromBase64(m_wideBarSetting->get().toString().toUtf8()));
}

void VersionPage::closedImpl()
{
    // Null when openedImpl found no settings, and then there is nowhere to save the state.
    if (m_wideBarSetting)
        m_wideBarSetting->set(QString::fromUtf8(ui->toolBar->getVisibilityState().toBase64()));
}

// Does nothing while the page has no container.
void VersionPage::refreshContainer()
{
    if (container)
        container->refreshContainer();
}

// The folder in which the file pickers start; an empty string when there are no global settings.
QString VersionPage::centralModsDir() const
{
    SettingsObjectPtr settings = globalSettings();
    return settings ? settings->get(QStringLiteral("CentralModsDir")).toString() : QString();
}

// Rows and selection

int VersionPage::componentRow(const QModelIndex& viewIndex) const
{
    // Turns a view index into a row of the profile, with -1 for no row. If the filter hides the
    // first two components, view row 0 gives profile row 2. A view row must not be passed to the
    // profile unmapped, as it would name another component as soon as a filter is active.
    if (!viewIndex.isValid())
        return -1;
    const QModelIndex proxied = m_filterModel->mapToSource(viewIndex);
    const QModelIndex source = m_iconProxy->mapToSource(proxied);
    return source.isValid() ? source.row() : -1;
}

// Goes by the selection, not by the view's current index, which can exist without being selected.
// The view allows a single selected row, so the first is the only one. The result is -1 when
// nothing is selected.
int VersionPage::currentRow() const
{
    const QModelIndexList rows = ui->packageView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return -1;
    return componentRow(rows.first());
}

// Selects the component at a profile row and brings the row into range first: with four
// components, -1 becomes 0 and 9 becomes 3. That lets callers pass a remembered row even after the
// list has become shorter.
void VersionPage::preselect(int row)
{
    if (row < 0)
        row = 0;
    const int count = m_profile->rowCount();
    if (count == 0)
        return;
    if (row >= count)
        row = count - 1;
    // Mapped outwards, the reverse of componentRow. A component hidden by the filter has no view
    // index, and the selection then stays as it is.
    const QModelIndex source = m_iconProxy->mapFromSource(m_profile->index(row, 0));
    const QModelIndex shown = m_filterModel->mapFromSource(source);
    if (shown.isValid())
        ui->packageView->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    updateButtons(row);
}

// Takes a profile row; -1 stands for the row selected now. Callers that have just changed the list
// pass -1 so that no outdated row is used.
void VersionPage::updateButtons(int row)
{
    if (row == -1)
        row = currentRow();
    // A row without a component leaves every button set below disabled, because each condition
    // starts with that test.
    const ComponentPtr component = m_profile->getComponent(row);
    const bool present = component != nullptr;
    ui->actionRemove->setEnabled(present && component->isRemovable());
    ui->actionMove_up->setEnabled(present);
    ui->actionMove_down->setEnabled(present);
    bool versions = false;
    if (present) {
        // A component may have no version list, or one with no entries in it; in both cases there
        // is nothing to choose from.
        if (const auto list = component->getVersionList())
            versions = list->count() > 0;
    }
    ui->actionChange_version->setEnabled(versions);
    ui->actionEdit->setEnabled(present && component->isCustom());
    // Customizing starts from the published version data, so the button needs both the metadata
    // entry and its loaded data. on_actionCustomize_triggered tests the same again.
    ui->actionCustomize->setEnabled(present && component->getMeta() && component->getMeta()->data());
    ui->actionRevert->setEnabled(present && component->isRevertible());
}

void VersionPage::updateVersionControls()
{
    updateButtons(-1);
}

// The row is remembered as a profile row, so it can go straight to preselect after a component was
// customized or reverted.
void VersionPage::versionCurrent(const QModelIndex& current, const QModelIndex&)
{
    m_lastCurrentRow = componentRow(current);
    updateButtons(m_lastCurrentRow);
}

void VersionPage::packageCurrent(const QModelIndex& current, const QModelIndex&)
{
    // An invalid index, as when the list has been emptied, gives no component and clears the frame
    // below.
    const ComponentPtr component = current.isValid() ? m_profile->getComponent(componentRow(current)) : nullptr;
    // A resolution adds the problems it finds at its end, without a word to the list.
    const auto update = m_profile->currentUpdateTask();
    // This slot runs again for every row the user visits. Comparing with the watched task keeps a
    // resolution from being connected once per visit, and the single-shot connection goes away
    // after it has fired.
    if (update && update->isRunning() && m_watchedUpdate != update.get()) {
        m_watchedUpdate = update.get();
        connect(update.get(), &Task::finished, this, &VersionPage::refreshProblems, Qt::SingleShotConnection);
    }
    // A component whose version data is still loading has no known problems, whatever it
    // reports meanwhile; once the resolution has ended, its problems say why none was loaded.
    if (!component || (!component->getVersionFile() && update && update->isRunning())) {
        ui->frame->clear();
        return;
    }
    // The frame shows rich text; names and problems come from version files and servers.
    const QString name = component->getName().toHtmlEscaped();
    // The severity picks the headline. A component with neither warnings nor errors clears the
    // frame and returns before any description is built.
    switch (component->getProblemSeverity()) {
        case ProblemSeverity::Warning:
            ui->frame->setName(tr("%1 possibly has issues.").arg(name));
            break;
        case ProblemSeverity::Error:
            ui->frame->setName(tr("%1 has issues!").arg(name));
            break;
        default:
            ui->frame->clear();
            return;
    }
    QStringList lines;
    for (const PatchProblem& problem : component->getProblems()) {
        const QString kind = problem.severity == ProblemSeverity::Error ? tr("Error: ") : tr("Warning: ");
        // The text is escaped before line breaks are inserted; the other way round, the inserted
        // breaks would be escaped too and show up as plain text.
        lines.append(QString(kind + problem.description).toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")));
    }
    ui->frame->setDescription(lines.join(QLatin1String("<br>")));
}

// Fills the frame again for the component that is current now; the previous index is not used by
// packageCurrent.
void VersionPage::refreshProblems()
{
    packageCurrent(ui->packageView->selectionModel()->currentIndex(), QModelIndex());
}

void VersionPage::toggleComponent(const QModelIndex& viewIndex)
{
    const ComponentPtr component = m_profile->getComponent(componentRow(viewIndex));
    if (!component)
        return;
    // A component that cannot be disabled is switched on whatever its state. For the others,
    // passing isDisabled() flips the state: a disabled component yields true and becomes enabled,
    // an enabled one yields false and becomes disabled.
    if (!component->canBeDisabled())
        component->setEnabled(true);
    else
        component->setEnabled(component->isDisabled());
}

void VersionPage::showContextMenu(const QPoint& pos)
{
    QMenu* menu = ui->toolBar->createContextMenu(this, tr("Context menu"), ui->packageView);
    // exec returns once the menu has closed, so the menu can be deleted right after it.
    menu->exec(ui->packageView->mapToGlobal(pos));
    delete menu;
}

void VersionPage::onFilterTextChanged(const QString& newContents)
{
    // The text is matched literally, so characters such as a dot or an asterisk have no special
    // meaning. An empty text shows all rows again.
    m_filterModel->setFilterFixedString(newContents);
}

// Failure arrives in two ways, as an unsuccessful result or as an exception; both end in a notice
// and false. The final catch matters because Qt does not support exceptions that leave a slot and
// pass through its event loop.
bool VersionPage::reloadPackProfile()
{
    try {
        const PackProfile::Result result = m_profile->reload(Net::Mode::Online);
        if (!result.success) {
            showNotice(this, tr("Error"), result.error, QMessageBox::Critical);
            return false;
        }
        return true;
    } catch (const Exception& e) {
        showNotice(this, tr("Error"), e.cause(), QMessageBox::Critical);
    } catch (...) {
        showNotice(this, tr("Error"), tr("Couldn't load the instance profile."), QMessageBox::Critical);
    }
    return false;
}

void VersionPage::on_actionReload_triggered()
{
    reloadPackProfile();
    // Runs whether or not the reload succeeded. When a resolution ends later, resolutionEnded
    // refreshes the container once more.
    refreshContainer();
}

// Receives the failure of the update sequence started in on_actionDownload_All_triggered.
void VersionPage::onGameUpdateError(const QString& error)
{
    showNotice(this, tr("Error updating instance"), error, QMessageBox::Warning);
}

// Component actions

void VersionPage::on_actionChange_version_triggered()
{
    const int row = currentRow();
    const ComponentPtr component = m_profile->getComponent(row);
    if (!component)
        return;
    const QString name = component->getName();
    const Meta::VersionList::Ptr list = component->getVersionList();
    if (!list)
        return;
    // The list outlives this call, so recommendations added on an earlier visit would otherwise
    // still be marked after the game version had changed.
    list->clearExtraRecommendedIds();
    const QString uid = list->uid();
    // For LWJGL the version the game asks for is recommended. An exact requirement wins over a
    // suggestion: with equals "3.3.3" and suggests "3.3.1" the result is 3.3.3, and with equals
    // empty it is 3.3.1.
    if (uid == QLatin1String("org.lwjgl") || uid == QLatin1String("org.lwjgl3")) {
        if (const ComponentPtr game = m_profile->getComponent(QStringLiteral("net.minecraft"))) {
            for (const Meta::Require& require : game->getCachedRequires()) {
                if (require.uid != uid)
                    continue;
                const QString version = require.equals.isEmpty() ? require.suggests : require.equals;
                if (!version.isEmpty())
                    list->addExtraRecommendedIds({version});
                // The first requirement with this uid decides, even when it names no version.
                break;
            }
        }
    }

    VersionSelectDialog dialog(list.get(), tr("Change %1 version").arg(name), this, true);
    if (uid == QLatin1String("net.fabricmc.intermediary") || uid == QLatin1String("org.quiltmc.hashed")) {
        dialog.setEmptyString(tr("No intermediary mappings versions are currently available."));
        dialog.setEmptyErrorString(tr("Couldn't load or download the intermediary mappings version lists!"));
    }
    // The present game version is handed over as the parent version to filter by, so that
    // components made for one game version are offered for the one in use.
    dialog.setExactIfPresentFilter(BaseVersionList::ParentGameVersionRole, m_profile->getComponentVersion(QStringLiteral("net.minecraft")));
    if (!component->getVersion().isEmpty())
        dialog.setCurrentVersion(component->getVersion());
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    const BaseVersion::Ptr selected = dialog.selectedVersion();
    // A dialog can be accepted with no version selected, and then nothing is changed.
    if (!selected)
        return;
    qDebug() << "Change" << uid << "to" << selected->descriptor();

    // Only the game itself is marked important. The same flag decides below whether the Java
    // choice is looked at again.
    const bool important = uid == QLatin1String("net.minecraft");
    if (!m_profile->setComponentVersion(uid, selected->descriptor(), important)) {
        // Nothing was changed: the Java choice stays, and there is nothing new to resolve.
        QMessageBox* box = CustomMessageBox::selectable(
            this, tr("Error"),
            tr("Couldn't change %1 to %2: the customized version file of %1 could not be removed.").arg(name, selected->descriptor()),
            QMessageBox::Critical);
        DialogRunner::exec(box);
        box->deleteLater();
        return;
    }
    if (important) {
        SettingsObjectPtr settings = globalSettings();
        auto instanceSettings = m_instance->settings();
        // The Java override is dropped only if automatic switching is on globally, the instance
        // uses automatic Java, and an override is set at all. With any of these false, a Java path
        // chosen by hand stays.
        if (settings && settings->get(QStringLiteral("AutomaticJavaSwitch")).toBool() &&
            instanceSettings->get(QStringLiteral("AutomaticJava")).toBool() &&
            instanceSettings->get(QStringLiteral("OverrideJavaLocation")).toBool()) {
            // The old path was set while another game version was in use. Clearing both the flag
            // and the path stops it from being carried over to the new one.
            instanceSettings->set(QStringLiteral("OverrideJavaLocation"), false);
            instanceSettings->set(QStringLiteral("JavaPath"), QString());
        }
    }
    // Another version can bring other dependencies, so the list is resolved anew. The container is
    // refreshed at once and again when the resolution ends.
    m_profile->resolve(Net::Mode::Online);
    refreshContainer();
}

void VersionPage::on_actionInstall_Loader_triggered()
{
    InstallLoaderDialog dialog(m_profile, QString(), this);
    DialogRunner::exec(&dialog);
    // The dialog's answer is not looked at, so the container is refreshed after a cancel as well.
    refreshContainer();
}

// Only custom components need a confirmation, since their removal cannot be undone by fetching
// them again. The others are removed at once.
void VersionPage::on_actionRemove_triggered()
{
    const QModelIndex current = ui->packageView->selectionModel()->currentIndex();
    if (!current.isValid())
        return;
    const ComponentPtr component = m_profile->getComponent(componentRow(current));
    if (!component)
        return;
    // The row is not kept across the question: a resolution running meanwhile can insert
    // components above it.
    const QString uid = component->getID();
    if (component->isCustom() &&
        !confirm(this, tr("Confirm Removal"),
                 tr("You are about to remove \"%1\".\nThis is permanent and will completely remove the custom component.\n\nAre you sure?")
                     .arg(component->getName())))
        return;
    // Looked up again by uid, as the component may have gone while the question was open; in that
    // case there is nothing to remove and no error to show.
    if (m_profile->getComponent(uid) && !m_profile->remove(uid)) {
        QMessageBox* box = CustomMessageBox::selectable(this, tr("Error"), tr("Couldn't remove file"), QMessageBox::Critical);
        DialogRunner::exec(box);
        box->deleteLater();
    }
    updateButtons(-1);
    // The list is read again even if the removal failed, so that the page shows what the profile
    // really holds.
    reloadPackProfile();
    refreshContainer();
}

void VersionPage::on_actionMove_up_triggered()
{
    m_profile->move(currentRow(), PackProfile::MoveUp);
    // The selection is read after the move, because the row used for the move may now hold another
    // component.
    updateButtons(-1);
}

void VersionPage::on_actionMove_down_triggered()
{
    m_profile->move(currentRow(), PackProfile::MoveDown);
    updateButtons(-1);
}

void VersionPage::on_actionCustomize_triggered()
{
    const int row = currentRow();
    const ComponentPtr component = m_profile->getComponent(row);
    // Without a loaded version file there is nothing to turn into a customized copy.
    if (!component || !component->getVersionFile())
        return;
    if (!component->getMeta() || !component->getMeta()->data()) {
        qCDebug(instanceProfileC) << m_instance->name() << "|"
                                  << "Patch" << component->getID() << "is not customizable";
    } else {
        bool done = false;
        try {
            done = component->customize();
        } catch (const Exception& e) {
            // A half-written customization is no customization.
            qWarning() << "Version could not be loaded:" << e.cause();
            done = false;
        }
        if (done) {
            // Reached only when customize() reported success. The cached launch profile was built
            // from the former component and has to go, and the changed list has to be saved.
            m_profile->invalidateLaunchProfile();
            m_profile->scheduleSave();
        } else {
            qCCritical(instanceProfileC) << m_instance->name() << "|"
                                         << "Patch" << component->getID() << "could not be customized";
        }
    }
    updateButtons(-1);
    // Puts the selection back on the remembered row, in case the change to the component disturbed
    // it.
    preselect(m_lastCurrentRow);
}

// Opens the component's patch file in the configured JSON editor, or in the system's default
// program when none is set. A component without a patch file on disk is only logged.
void VersionPage::on_actionEdit_triggered()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const ComponentPtr component = m_profile->getComponent(row);
    if (!component)
        return;
    const QString path = m_profile->patchFilePath(component->getID());
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        qWarning() << "file" << path << "can't be opened for editing, doesn't exist!";
        return;
    }
    // A local file URL needs an absolute path, and the external editor should not depend on the
    // folder it is started in.
    const QString absolute = QDir::current().absoluteFilePath(path);
    SettingsObjectPtr settings = globalSettings();
    const QString editor = settings ? settings->get(QStringLiteral("JsonEditor")).toString() : QString();
    if (!editor.isEmpty()) {
        const QStringList arguments{absolute};
        qDebug() << "Running" << editor << "with args" << arguments.join(QLatin1Char(' '));
        // The path is passed as an argument of its own, so spaces in it do no harm. The setting is
        // taken as the program alone and is not split into a command and its options.
        QProcess::startDetached(editor, arguments);
    } else {
        DesktopServices::openUrl(QUrl::fromLocalFile(absolute));
    }
}

void VersionPage::on_actionRevert_triggered()
{
    ComponentPtr component = m_profile->getComponent(currentRow());
    if (!component)
        return;
    // Looked up again by uid: rows can shift while the question is open.
    const QString uid = component->getID();
    if (!confirm(this, tr("Confirm Reversion"),
                 tr("You are about to revert \"%1\".\nThis is permanent and will completely revert your customizations.\n\nAre you sure?")
                     .arg(component->getName())))
        return;
    // The pointer fetched before the question is replaced, so a component removed or exchanged
    // meanwhile is not reverted by mistake. If the uid is gone, only the display is refreshed.
    component = m_profile->getComponent(uid);
    if (component) {
        // Tested after the question, since the state the button was enabled for may have changed
        // while it was open.
        if (!component->isRevertible()) {
            qCDebug(instanceProfileC) << m_instance->name() << "|"
                                      << "Patch" << component->getID() << "is not revertible";
        } else if (component->revert()) {
            m_profile->invalidateLaunchProfile();
            m_profile->scheduleSave();
        } else {
            qCCritical(instanceProfileC) << m_instance->name() << "|"
                                         << "Patch" << component->getID() << "could not be reverted";
        }
    }
    updateButtons(-1);
    preselect(m_lastCurrentRow);
    refreshContainer();
}

void VersionPage::on_actionDownload_All_triggered()
{
    auto* services = Tarvel::services();
    AccountList* accounts = services ? services->accounts() : nullptr;
    // Missing services and an empty account list are treated alike: nothing is downloaded without
    // an account, and the user is told why.
    if (!accounts || accounts->rowCount() == 0) {
        showNotice(this, tr("Error"),
                   tr("Cannot download Minecraft or update instances unless you have at least one account added.\nPlease add a Microsoft "
                      "account or an offline account."),
                   QMessageBox::Warning);
        return;
    }
    const QList<Task::Ptr> tasks = m_instance->createUpdateTask();
    if (tasks.isEmpty())
        return;
    // The tasks run one after another in the order createUpdateTask gave them.
    auto sequence = makeShared<SequentialTask>(tr("Update instance"));
    for (const Task::Ptr& task : tasks)
        sequence->addTask(task);
    // Connected before the sequence starts, so that a failure right at the start is reported as
    // well.
    connect(sequence.get(), &Task::failed, this, &VersionPage::onGameUpdateError);
    ProgressDialog progress(this);
    // The dialog receives a raw pointer; the local shared pointer keeps the sequence alive until
    // the end of this method.
    progress.execWithTask(sequence.get());
    updateButtons(-1);
    refreshContainer();
}

void VersionPage::on_actionMinecraftFolder_triggered()
{
    DesktopServices::openPath(m_instance->gameRoot(), true);
}

void VersionPage::on_actionLibrariesFolder_triggered()
{
    // The library path is turned into an absolute one here, as it is wherever this page copies
    // files into that folder.
    DesktopServices::openPath(QFileInfo(m_instance->getLocalLibraryPath()).absoluteFilePath(), true);
}

// Components from files

bool VersionPage::writePatchAndAppend(const VersionFile::Ptr& file)
{
    // Writes the patch file first and appends the component after it, so a failed write leaves the
    // list without an entry that has no file. An empty path means that the uid was not accepted as
    // a file name. Saving and dropping the launch profile is left to the caller, which lets
    // several agents share a single save.
    const QString path = m_profile->patchFilePath(file->uid);
    QString error;
    if (path.isEmpty() || !ProfileUtils::saveJsonFile(file, path, &error)) {
        qCCritical(instanceProfileC) << m_instance->name() << "|"
                                     << "Error opening" << path << "for reading:" << error;
        return false;
    }
    m_profile->appendComponent(makeShared<Component>(m_profile, file->uid, file));
    return true;
}

void VersionPage::on_actionAdd_Empty_triggered()
{
    NewComponentDialog dialog(QString(), QString(), this);
    // The uids in use are collected and blocked in the dialog, because the uid names the patch
    // file and identifies the component in the profile.
    QStringList uids;
    for (int row = 0; row < m_profile->rowCount(); row++)
        uids.append(m_profile->getComponent(row)->getID());
    dialog.setBlockedUids(uids);
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    qDebug() << "name:" << dialog.name();
    qDebug() << "uid:" << dialog.uid();
    // The patch is written into this folder, so it must exist before writePatchAndAppend is
    // called.
    if (!FS::ensureFolderPathExists(FS::PathCombine(m_instance->instanceRoot(), QStringLiteral("patches"))))
        return;
    auto file = std::make_shared<VersionFile>();
    file->name = dialog.name();
    file->uid = dialog.uid();
    file->version = QStringLiteral("1");
    if (!writePatchAndAppend(file))
        return;
    m_profile->scheduleSave();
    m_profile->invalidateLaunchProfile();
}

void VersionPage::on_actionAdd_to_Minecraft_jar_triggered()
{
    const QStringList files =
        GuiUtil::BrowseForFiles(QStringLiteral("jarmod"), tr("Select jar mods"),
                                tr("Minecraft.jar mods") + QStringLiteral(" (*.zip *.jar)"), centralModsDir(), parentWidget());
    if (!files.isEmpty()) {
        // All chosen files go to the profile in one call, so there is one result and at most one
        // notice for the whole selection.
        const PackProfile::Result result = m_profile->installJarMods(files);
        if (!result.success)
            showNotice(this, tr("Error"), result.error, QMessageBox::Critical);
    }
    updateButtons(-1);
}

void VersionPage::on_actionReplace_Minecraft_jar_triggered()
{
    const QStringList files = GuiUtil::BrowseForFileInternal(QStringLiteral("jar"), tr("Select jar"),
                                                             tr("Minecraft.jar replacement") + QStringLiteral(" (*.jar)"), centralModsDir(),
                                                             parentWidget(), true);
    const QString libraries = QFileInfo(m_instance->getLocalLibraryPath()).absoluteFilePath();
    if (!files.isEmpty() && FS::ensureFolderPathExists(FS::PathCombine(m_instance->instanceRoot(), QStringLiteral("patches"))) &&
        FS::ensureFolderPathExists(libraries)) {
        const QFileInfo source(files.first());
        // The coordinate is fixed, so the file is customjar-1.jar every time and a newly chosen
        // jar takes the place of the former one.
        const GradleSpecifier coordinate(QStringLiteral("custom:customjar:1"));
        const QString target = FS::PathCombine(libraries, coordinate.getFileName());
        QString error;
        // The jar is put in place before any patch names it. If the copy fails, neither the patch
        // nor the component list is touched.
        if (!placeCopy(source.absoluteFilePath(), target, &error)) {
            showNotice(this, tr("Error"),
                       tr("Could not copy \"%1\" into the instance; it keeps the jar it had.").arg(source.fileName()) +
                           QStringLiteral("\n\n") + error,
                       QMessageBox::Critical);
        } else {
            auto library = std::make_shared<Library>();
            library->setRawName(coordinate);
            library->setDisplayName(source.completeBaseName());
            // The hint goes with the jar, which lies in the instance's own library folder and has
            // no place to be downloaded from.
            library->setHint(QStringLiteral("local"));
            auto file = std::make_shared<VersionFile>();
            // The uid is the artifact part, "customjar", so the patch file has the same name on
            // each replacement.
            file->uid = coordinate.artifactId();
            file->name = source.completeBaseName() + QStringLiteral(" (custom jar)");
            file->mainJar = library;
            if (writePatchAndAppend(file)) {
                m_profile->scheduleSave();
                m_profile->invalidateLaunchProfile();
            }
        }
    }
    updateButtons(-1);
}

// Adds each chosen jar as a component of its own. The first failure ends the loop, and the agents
// added before it are kept.
void VersionPage::on_actionAdd_Agents_triggered()
{
    const QStringList files = GuiUtil::BrowseForFiles(QStringLiteral("agent"), tr("Select agents"),
                                                      tr("Java agents") + QStringLiteral(" (*.jar)"), centralModsDir(), parentWidget());
    const QString libraries = QFileInfo(m_instance->getLocalLibraryPath()).absoluteFilePath();
    if (!files.isEmpty() && FS::ensureFolderPathExists(FS::PathCombine(m_instance->instanceRoot(), QStringLiteral("patches"))) &&
        FS::ensureFolderPathExists(libraries)) {
        bool appended = false;
        for (const QString& path : files) {
            const QFileInfo source(path);
            // One id ties the pieces together. For an id X the jar is X.jar, the coordinate
            // custom.agents:X:1 and the uid custom.agent.X.
            const QString id = newIdentifier();
            // QFile::copy does not overwrite an existing file; the fresh id makes sure that the
            // target name is free.
            if (!QFile::copy(source.absoluteFilePath(), FS::PathCombine(libraries, id + QStringLiteral(".jar")))) {
                showNotice(this, tr("Error"), tr("Could not copy \"%1\" into the instance.").arg(source.fileName()), QMessageBox::Critical);
                break;
            }
            auto library = std::make_shared<Library>();
            library->setRawName(GradleSpecifier(QStringLiteral("custom.agents:%1:1").arg(id)));
            // Set explicitly, because the coordinate alone would stand for X-1.jar while the
            // copied file is called X.jar.
            library->setFilename(id + QStringLiteral(".jar"));
            library->setDisplayName(source.completeBaseName());
            library->setHint(QStringLiteral("local"));
            auto file = std::make_shared<VersionFile>();
            file->uid = QStringLiteral("custom.agent.") + id;
            file->name = source.completeBaseName() + QStringLiteral(" (agent)");
            file->agents.append(Agent{library, QString()});
            if (!writePatchAndAppend(file))
                break;
            appended = true;
        }
        // Agents added before a failing file stay, so the cached launch profile must go with them.
        if (appended) {
            m_profile->scheduleSave();
            m_profile->invalidateLaunchProfile();
        }
    }
    updateButtons(-1);
}

// Copies each chosen component file into the patch folder under the name its uid gives, then
// appends it. Unlike agents, a file that fails is skipped and the rest are still tried.
void VersionPage::on_actionImport_Components_triggered()
{
    const QStringList files = GuiUtil::BrowseForFiles(QStringLiteral("component"), tr("Select components"),
                                                      tr("Components") + QStringLiteral(" (*.json)"), centralModsDir(), parentWidget());
    if (files.isEmpty()) {
        updateButtons(-1);
        return;
    }
    bool failed = false;
    if (!FS::ensureFolderPathExists(FS::PathCombine(m_instance->instanceRoot(), QStringLiteral("patches")))) {
        failed = true;
    } else {
        for (const QString& path : files) {
            const VersionFile::Ptr file = ProfileUtils::parseJsonFile(QFileInfo(path), false);
            // The uid names the patch file, so one that could leave the patch folder is refused.
            const QString target = m_profile->patchFilePath(file->uid);
            // QFile::copy refuses an existing target, so a file whose uid already has a patch
            // counts as failed and the present patch stays untouched.
            if (target.isEmpty() || !QFile::copy(path, target)) {
                qCWarning(instanceProfileC) << m_instance->name() << "|"
                                            << "Component" << path << "could not be copied to target" << target;
                failed = true;
                continue;
            }
            // Appended only after the copy succeeded, so the new entry has its patch file on disk.
            m_profile->appendComponent(makeShared<Component>(m_profile, file->uid, file));
        }
        m_profile->scheduleSave();
        m_profile->invalidateLaunchProfile();
    }
    // One message covers all failures, however many there were; the log names each file that could
    // not be copied.
    if (failed) {
        QMessageBox* box = CustomMessageBox::selectable(this, tr("Failed to import components"),
                                                        tr("Some components could not be imported. Check logs for details"),
                                                        QMessageBox::Warning, QMessageBox::Ok);
        DialogRunner::exec(box);
        box->deleteLater();
    }
    updateButtons(-1);
}
