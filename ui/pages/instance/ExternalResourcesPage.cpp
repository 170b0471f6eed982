/*
 * Shows one content folder in a tree and turns user actions into calls on the folder model. The
 * tree reads a filter proxy, while the model is addressed by its own rows, so selections pass
 * through selection() and single rows through mapToSource() before the model sees them. Model and
 * selection signals drive the action states, the header note and the information panel. Sorting is
 * suspended while the model parses and resumed when it settles. Watching the folder starts in
 * openedImpl() and stops in closedImpl(), and runUpdateCheck() carries an update from the
 * candidates to the finished downloads.
 */
#include "ExternalResourcesPage.h"
#include "FileDialogs.h"
#include "ui_ExternalResourcesPage.h"

#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include "ApplicationServices.h"
#include "BaseInstance.h"
#include "ConcurrentTask.h"
#include "DesktopServices.h"
#include "content/WebAddress.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/ProgressDialog.h"
#include "dialogs/ResourceUpdateDialog.h"
#include "settings/Setting.h"
#include "settings/SettingsObject.h"
#include "widgets/InfoFrame.h"
#include "widgets/ModListView.h"
#include "widgets/NameColumnFirst.h"
#include "widgets/ResourceColumns.h"
#include "widgets/WideBar.h"

namespace {

// Null when the application services or their settings do not exist, so callers must test the
// result before reading from it.
std::shared_ptr<SettingsObject> globalSettings()
{
    auto* services = Tarvel::services();
    return services ? services->settings() : nullptr;
}

}  // namespace

ExternalResourcesPage::ExternalResourcesPage(BaseInstance* instance, ResourceFolderModel* model, QWidget* parent)
    : QMainWindow(parent), m_instance(instance), ui(new Ui::ExternalResourcesPage), m_model(model)
{
    ui->setupUi(this);
    ui->actionsToolbar->insertSpacer(ui->actionViewFolder);

    // The page is the proxy's parent and deletes it; the folder model is only borrowed and must
    // outlive the page.
    m_filterModel = new ResourceFolderModel::ProxyModel(this);
    m_filterModel->setDynamicSortFilter(true);
    m_filterModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filterModel->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_filterModel->setSourceModel(m_model);
    // Column -1 makes the filter look at every column instead of just the first.
    m_filterModel->setFilterKeyColumn(-1);
    ui->treeView->setModel(m_filterModel);
    QList<QHeaderView::ResizeMode> modes;
    // The model has its own resize enum. The cast works only while its values equal those of
    // QHeaderView::ResizeMode.
    for (ResourceFolderModel::ResizeMode mode : m_model->columnResizeModes())
        modes.append(static_cast<QHeaderView::ResizeMode>(mode));
    ui->treeView->setResizeModes(modes);

    // Lets eventFilter() see the tree's key presses before the tree handles them.
    ui->treeView->installEventFilter(this);
    ui->treeView->sortByColumn(1, Qt::AscendingOrder);
    ui->treeView->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(ui->actionAddItem, &QAction::triggered, this, &ExternalResourcesPage::addItem);
    connect(ui->actionRemoveItem, &QAction::triggered, this, &ExternalResourcesPage::removeItem);
    connect(ui->actionEnableItem, &QAction::triggered, this, &ExternalResourcesPage::enableItem);
    connect(ui->actionDisableItem, &QAction::triggered, this, &ExternalResourcesPage::disableItem);
    connect(ui->actionViewHomepage, &QAction::triggered, this, &ExternalResourcesPage::viewHomepage);
    connect(ui->actionViewConfigs, &QAction::triggered, this, &ExternalResourcesPage::viewConfigs);
    connect(ui->actionViewFolder, &QAction::triggered, this, &ExternalResourcesPage::viewFolder);
    connect(ui->treeView, &ModListView::customContextMenuRequested, this, &ExternalResourcesPage::ShowContextMenu);
    connect(ui->treeView, &ModListView::activated, this, &ExternalResourcesPage::itemActivated);

    // The view creates its selection model in setModel(), so this has to come after the proxy is
    // set; another setModel() call would leave these connections on the old object.
    QItemSelectionModel* selectionModel = ui->treeView->selectionModel();
    connect(selectionModel, &QItemSelectionModel::currentChanged, this, &ExternalResourcesPage::onCurrentChanged);
    connect(selectionModel, &QItemSelectionModel::selectionChanged, this, &ExternalResourcesPage::updateHeaderNote);
    // The selection can change while the current index stays put, for example when the current row
    // is deselected with Ctrl. currentChanged is silent then, so the panel is refreshed from here
    // too.
    connect(selectionModel, &QItemSelectionModel::selectionChanged, this,
            [this, selectionModel] { onCurrentChanged(selectionModel->currentIndex(), QModelIndex()); });
    connect(m_model, &ResourceFolderModel::updateFinished, this, &ExternalResourcesPage::updateHeaderNote);
    connect(m_model, &ResourceFolderModel::parseFinished, this, &ExternalResourcesPage::updateHeaderNote);
    connect(selectionModel, &QItemSelectionModel::selectionChanged, this, &ExternalResourcesPage::updateActions);
    connect(m_model, &ResourceFolderModel::rowsInserted, this, &ExternalResourcesPage::updateActions);
    connect(m_model, &ResourceFolderModel::rowsRemoved, this, &ExternalResourcesPage::updateActions);
    // While the folder model parses, every parsed row would re-sort the proxy and so re-lay out the
    // whole tree: a folder of thousands arrives far slower on the page than in the model. The
    // rows keep their places until the parsing settles, then take their order and filter at once.
    const auto holdSorting = [this] {
        // Once sorting is held the first test fails, so later slices and changes return at once
        // and the loading state is set a single time per parsing run.
        if (m_filterModel->dynamicSortFilter() && m_model->hasPendingParseTasks()) {
            m_filterModel->setDynamicSortFilter(false);
            ui->treeView->setLoading(true);
        }
    };
    // Before the rows arrive: the proxy would otherwise sort each slice of new rows into place.
    connect(m_model, &ResourceFolderModel::rowsAboutToBeInserted, this, holdSorting);
    connect(m_model, &ResourceFolderModel::dataChanged, this, holdSorting);
    connect(m_model, &ResourceFolderModel::parseFinished, this, [this] {
        // Nothing to do if sorting was never held, or if other parse tasks are still queued; the
        // last parseFinished is the one that restores the order.
        if (m_filterModel->dynamicSortFilter() || m_model->hasPendingParseTasks())
            return;
        // Turning the dynamic sorting back on sorts once; only the filter is left to catch up.
        m_filterModel->setDynamicSortFilter(true);
        // Without a filter text no row could have been hidden or revealed by the parsed data, so
        // the extra pass is skipped.
        if (!m_viewFilter.isEmpty())
            m_filterModel->refilter();
        ui->treeView->setLoading(false);
    });

    QHeaderView* header = ui->treeView->header();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, &ExternalResourcesPage::ShowHeaderContextMenu);

    ResourceColumns::loadColumns(m_model, ui->treeView);
    // After the stored state, which may hold a stretched name column of its own.
    const int nameColumn = m_model->columnResizeModes().indexOf(ResourceFolderModel::Stretch);
    // indexOf() gives -1 for a model without a stretched column, and the header is then left as
    // loaded.
    if (nameColumn >= 0)
        new NameColumnFirst(ui->treeView, nameColumn);
    // Connected after the stored columns are loaded, so that the resizes made by restoring them
    // are not saved straight back.
    connect(header, &QHeaderView::sectionResized, this, [this] { ResourceColumns::saveColumns(m_model, ui->treeView); });

    connect(ui->filterEdit, &QLineEdit::textChanged, this, &ExternalResourcesPage::filterTextChanged);
    connect(m_model, &ResourceFolderModel::installFailed, this, &ExternalResourcesPage::installFailed);
    // No signal has arrived yet, so the first state of the actions is set by hand.
    updateActions();
}

// The first failure schedules the notice with a zero timer, which fires when control is back in
// the event loop. Three failures before that make the list 1, 2 and 3 long: only the first starts
// a timer, and one box lists all three.
void ExternalResourcesPage::installFailed(const QString& path, const QString& reason)
{
    m_installFailures.append(tr("%1 was not added: %2").arg(QFileInfo(path).fileName(), reason));
    if (m_installFailures.size() == 1)
        QTimer::singleShot(0, this, &ExternalResourcesPage::showInstallFailures);
}

void ExternalResourcesPage::showInstallFailures()
{
    if (m_installFailures.isEmpty())
        return;
    auto* box = CustomMessageBox::selectable(this, tr("Not added"), m_installFailures.join(QStringLiteral("\n\n")), QMessageBox::Warning);
    // The text is already in the box. Emptying the list lets the next failure be number one again;
    // otherwise the size would never return to 1 and no further notice would be scheduled.
    m_installFailures.clear();
    // Nobody waits for this box or keeps its pointer, so it deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    DialogRunner::open(box);
}

// Only the struct of pointers is freed here; the widgets are children of the window and go with
// it.
ExternalResourcesPage::~ExternalResourcesPage()
{
    delete ui;
}

void ExternalResourcesPage::ShowContextMenu(const QPoint& pos)
{
    QMenu* menu = ui->actionsToolbar->createContextMenu(this, tr("Context menu"), ui->treeView);
    menu->exec(ui->treeView->mapToGlobal(pos));
    delete menu;
}

void ExternalResourcesPage::ShowHeaderContextMenu(const QPoint& pos)
{
    QMenu* menu = ResourceColumns::createHeaderContextMenu(m_model, ui->treeView);
    menu->exec(ui->treeView->header()->mapToGlobal(pos));
    menu->deleteLater();
}

// The toolbar's own show/hide entry is taken out, so that the toolbar cannot be hidden through
// this menu. The base returns null when it has nothing to offer.
QMenu* ExternalResourcesPage::createPopupMenu()
{
    QMenu* menu = QMainWindow::createPopupMenu();
    if (menu)
        menu->removeAction(ui->actionsToolbar->toggleViewAction());
    return menu;
}

void ExternalResourcesPage::openedImpl()
{
    m_model->startWatching();
    if (auto settings = globalSettings()) {
        // Each page keeps its own toolbar state under its id: the id "datapacks" gives
        // "WideBarVisibility_datapacks". The state is binary and is stored as Base64 text.
        m_wide_bar_setting = settings->getOrRegisterSetting(QStringLiteral("WideBarVisibility_%1").arg(id()), QVariant());
        ui->actionsToolbar->setVisibilityState(QByteArray::fromBase64(m_wide_bar_setting->get().toString().toUtf8()));
    }
}

void ExternalResourcesPage::closedImpl()
{
    m_model->stopWatching();
    // Still null if the page was never opened or had no settings when it was; the toolbar state is
    // then not stored.
    if (m_wide_bar_setting)
        m_wide_bar_setting->set(QString::fromLatin1(ui->actionsToolbar->getVisibilityState().toBase64()));
}

void ExternalResourcesPage::retranslate()
{
    ui->retranslateUi(this);
}

// Activating a row toggles the whole selection, not just the activated row, which is why the index
// is ignored.
void ExternalResourcesPage::itemActivated(const QModelIndex&)
{
    m_model->setResourceEnabled(selection().indexes(), EnableAction::TOGGLE);
}

// The text is used as a regular expression, so a dot matches any character. It is also kept in
// m_viewFilter, which tells the parseFinished handler whether a new filter pass is needed.
void ExternalResourcesPage::filterTextChanged(const QString& newContents)
{
    m_viewFilter = newContents;
    m_filterModel->setFilterRegularExpression(QRegularExpression(m_viewFilter, QRegularExpression::CaseInsensitiveOption));
}

// Plus adds and Delete removes. Returning true consumes the key, so the tree does not also act on
// it; everything else takes the normal way.
bool ExternalResourcesPage::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == ui->treeView && ev->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(ev);
        if (key->key() == Qt::Key_Plus) {
            addItem();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            removeItem();
            return true;
        }
    }
    return QMainWindow::eventFilter(obj, ev);
}

// View rows are proxy rows and differ from folder rows once sorted or filtered: if folder row 5 is
// sorted to the top, view row 0 has to become 5 before it reaches the model.
QItemSelection ExternalResourcesPage::selection() const
{
    return m_filterModel->mapSelectionToSource(ui->treeView->selectionModel()->selection());
}

bool ExternalResourcesPage::isGameInstance() const
{
    return m_instance && m_instance->typeName() == QLatin1String("Minecraft");
}

// Missing services or settings count as allowed; only the switched-on setting refuses. The refusal
// is shown here, so a caller just returns on false.
bool ExternalResourcesPage::metadataAllowed(const QString& refusal)
{
    auto* services = Tarvel::services();
    if (services && services->settings() && services->settings()->get(QStringLiteral("ModMetadataDisabled")).toBool()) {
        QMessageBox box(QMessageBox::Critical, tr("Error"), refusal, QMessageBox::Ok, this);
        DialogRunner::exec(&box);
        return false;
    }
    return true;
}

bool ExternalResourcesPage::confirm(const QString& title, const QString& text)
{
    QMessageBox* box =
        CustomMessageBox::selectable(this, title, text, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    const int answer = DialogRunner::exec(box);
    box->deleteLater();
    // Whatever is not an explicit Yes, closing the box included, counts as a refusal.
    return answer == QMessageBox::Yes;
}

// Failures are not returned here: the model reports them through installFailed. A cancelled choice
// gives an empty list and the loop does nothing.
void ExternalResourcesPage::addItem()
{
    const QString caption = tr("Select %1", "Select whatever type of files the page contains. Example: 'Loader Mods'").arg(displayName());
    // An empty filter is passed on as it is, because arg() on a text without a place marker only
    // logs a warning.
    const QString filter = m_fileSelectorFilter.isEmpty() ? QString() : m_fileSelectorFilter.arg(displayName());
    auto settings = globalSettings();
    const QString folder = settings ? settings->get(QStringLiteral("CentralModsDir")).toString() : QString();
    QStringList files;
    if (chooseFiles)
        files = chooseFiles(caption, filter, folder);
    else
        files = FileDialogs::openFiles(parentWidget(), caption, folder, filter);
    for (const QString& file : files)
        m_model->installResource(file);
}

// Asks according to what is selected: two or more items get a question with their number, a single
// folder one with its name, and a single file none. removeItems() may then add its own question
// about a running game.
void ExternalResourcesPage::removeItem()
{
    const QItemSelection selected = selection();
    int count = 0;
    bool folder = false;
    QString firstName;
    // The selection holds one index per cell. Counting column 0 alone gives rows: three rows over
    // five columns are 15 indexes but a count of 3.
    for (const QModelIndex& index : selected.indexes()) {
        if (index.column() != 0)
            continue;
        const Resource& resource = m_model->at(index.row());
        if (count == 0)
            firstName = resource.fileinfo().fileName();
        folder = folder || resource.fileinfo().isDir();
        ++count;
    }

    QString text;
    if (count >= 2)
        text = tr("You are about to remove %1 items.\n"
                  "This may be permanent and they will be gone from the folder.\n\n"
                  "Are you sure?")
                   .arg(count);
    else if (folder)
        text = tr("You are about to remove the folder \"%1\".\n"
                  "This may be permanent and it will be gone from the parent folder.\n\n"
                  "Are you sure?")
                   .arg(firstName);
    // An empty text marks the case without a question; the short-circuit keeps an empty box from
    // opening.
    if (!text.isEmpty() && !confirm(tr("Confirm Removal"), text))
        return;
    removeItems(selected);
}

// Comes after any question of removeItem(), so removing a folder while the game runs asks twice.
// Overriding it changes the removal but keeps the first question.
void ExternalResourcesPage::removeItems(const QItemSelection& selection)
{
    if (m_instance && m_instance->isRunning() &&
        !confirm(tr("Confirm Delete"), tr("If you remove this resource while the game is running it may crash your game.\n"
                                          "Are you sure you want to do this?")))
        return;
    m_model->deleteResources(selection.indexes());
}

void ExternalResourcesPage::enableItem()
{
    m_model->setResourceEnabled(selection().indexes(), EnableAction::ENABLE);
}

void ExternalResourcesPage::disableItem()
{
    m_model->setResourceEnabled(selection().indexes(), EnableAction::DISABLE);
}

void ExternalResourcesPage::viewHomepage()
{
    for (Resource* resource : m_model->selectedResources(selection().indexes())) {
        // Homepages come from the files themselves: only web addresses are opened.
        const QString homepage = WebAddress::keepIfWeb(resource->homepage());
        if (!homepage.isEmpty())
            DesktopServices::openUrl(QUrl(homepage, QUrl::TolerantMode));
    }
}

void ExternalResourcesPage::viewFolder()
{
    DesktopServices::openPath(m_model->dir().absolutePath(), true);
}

void ExternalResourcesPage::viewConfigs()
{
    if (m_instance)
        DesktopServices::openPath(m_instance->instanceConfigFolder(), true);
}

void ExternalResourcesPage::updateActions()
{
    const QModelIndexList indexes = selection().indexes();
    const QList<Resource*> selected = m_model->selectedResources(indexes);
    const bool hasSelection = !selected.isEmpty();
    // Taken from the whole folder rather than the filtered rows, so a filter that hides everything
    // does not switch these actions off.
    const bool hasResources = !m_model->empty();

    ui->actionUpdateItem->setEnabled(hasResources);
    ui->actionExportMetadata->setEnabled(hasResources);
    ui->actionResetItemMetadata->setEnabled(hasSelection);
    ui->actionRemoveItem->setEnabled(hasSelection);
    ui->actionEnableItem->setEnabled(hasSelection);
    ui->actionDisableItem->setEnabled(hasSelection);
    // The size test comes first because first() must not be called on an empty list. A version can
    // be changed for exactly one resource, and only if it has metadata.
    ui->actionChangeVersion->setEnabled(selected.size() == 1 && selected.first()->metadata() != nullptr);
    // One homepage among the selected resources is enough to enable the action.
    bool anyHomepage = false;
    for (Resource* resource : selected)
        anyHomepage = anyHomepage || !resource->homepage().isEmpty();
    ui->actionViewHomepage->setEnabled(hasSelection && anyHomepage);
}

// The installed number is the folder's full size whatever the filter hides. Twelve resources with
// three selected rows give " (12 installed, 3 selected)".
void ExternalResourcesPage::updateHeaderNote()
{
    if (!headerInfoCallback)
        return;
    int selected = 0;
    for (const QModelIndex& index : selection().indexes())
        selected += index.column() == 0 ? 1 : 0;
    const QString note =
        selected > 0 ? tr(" (%1 installed, %2 selected)").arg(m_model->size()).arg(selected) : tr(" (%1 installed)").arg(m_model->size());
    headerInfoCallback(id(), note);
}

void ExternalResourcesPage::onCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The panel tells of the selection: after a removal the row that becomes current is not
    // selected, and the actions are off for it.
    QItemSelectionModel* selectionModel = ui->treeView->selectionModel();
    // Prefers the current row if it is selected, then the first selected row, and clears the panel
    // when there is neither.
    QModelIndex shown = current;
    if (!shown.isValid() || !selectionModel->isRowSelected(shown.row(), shown.parent())) {
        const QModelIndexList rows = selectionModel->selectedRows();
        shown = rows.isEmpty() ? QModelIndex() : rows.first();
    }
    if (!shown.isValid()) {
        ui->frame->clear();
        return;
    }
    updateFrame(shown, previous);
}

void ExternalResourcesPage::updateFrame(const QModelIndex& current, const QModelIndex&)
{
    const QModelIndex source = m_filterModel->mapToSource(current);
    // The row is checked against the model's size before at(), so an index that no longer fits the
    // folder leaves the panel as it was.
    if (!source.isValid() || source.row() >= m_model->size())
        return;
    const Resource& resource = m_model->at(source.row());
    // Escaping comes first, so markup in a file's name appears as plain text; done after the
    // colour codes it would also escape the tags they turn into.
    const QString name = InfoFrame::renderColorCodes(resource.name().toHtmlEscaped());
    // The address is percent-encoded and then escaped for the attribute. The two-argument arg()
    // fills both markers at once, so a sequence such as %20 in the address is not mistaken for a
    // place marker.
    const QString homepage = WebAddress::keepIfWeb(resource.homepage());
    if (homepage.isEmpty())
        ui->frame->setName(name);
    else
        ui->frame->setName(
            QStringLiteral("<a href=\"%1\">%2</a>").arg(QString::fromUtf8(QUrl(homepage).toEncoded()).toHtmlEscaped(), name));
    // Removes the picture left by the previously shown resource.
    ui->frame->setImage(QPixmap());
}

// Works in stages, each of which can end it: settle the candidates, check them, let the user
// review, download. An empty list means the whole folder.
void ExternalResourcesPage::runUpdateCheck(QList<Resource::Ptr> candidates,
                                           bool includeDeps,
                                           QList<ModPlatform::ModLoaderType> loaders,
                                           const UpdateCheckTexts& texts)
{
    // Remembered before the list is filled, since it later chooses between the two up-to-date
    // messages.
    const bool useAll = candidates.isEmpty();
    if (useAll) {
        candidates = m_model->allSharedResources();
    } else {
        // Chosen before the questions: what left the folder (or changed) since is not checked, and
        // a choice gone altogether checks nothing rather than everything.
        const QList<Resource::Ptr> listed = m_model->allSharedResources();
        // Shared pointers compare by object, so a resource replaced by a new object counts as
        // gone. If one of three chosen resources left the folder, the other two are checked.
        candidates.removeIf([&listed](const Resource::Ptr& resource) { return !listed.contains(resource); });
        if (candidates.isEmpty())
            return;
    }

    ResourceUpdateDialog dialog(this, m_instance, m_model, candidates, includeDeps, std::move(loaders));
    // Runs before the dialog is shown; its outcome decides whether there is anything to review.
    dialog.checkCandidates();

    if (dialog.wasAborted()) {
        CustomMessageBox::selectable(this, tr("Aborted"), texts.aborted, QMessageBox::Warning)->show();
        return;
    }
    if (dialog.hasNoUpdates()) {
        // The list can still be empty here when the whole folder was asked for and holds nothing,
        // hence the test before first(). With a single candidate this named message is kept.
        QString message = tr("'%1' is up-to-date! :)").arg(candidates.isEmpty() ? QString() : candidates.first()->name());
        if (candidates.size() > 1)
            message = useAll ? texts.allUpToDate : texts.selectedUpToDate;
        QMessageBox* box = CustomMessageBox::selectable(this, tr("Update checker"), message);
        DialogRunner::exec(box);
        box->deleteLater();
        return;
    }
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;

    auto* services = Tarvel::services();
    const auto settings = services ? services->settings() : nullptr;
    // Six downloads at a time without settings. A stored value that is no number reads as 0, and
    // qMax raises it to 1.
    const int limit = settings ? settings->get(QStringLiteral("NumberOfConcurrentDownloads")).toInt() : 6;
    auto* tasks = new ConcurrentTask(QStringLiteral("Download Mods"), qMax(1, limit));
    // The task has no parent, so each of the three endings has to release it. deleteLater() is
    // used because the task is still emitting the signal at that moment.
    connect(tasks, &Task::failed, this, [this, tasks](const QString& reason) {
        CustomMessageBox::selectable(this, tr("Error"), reason, QMessageBox::Critical)->show();
        tasks->deleteLater();
    });
    connect(tasks, &Task::aborted, this, [this, tasks] {
        CustomMessageBox::selectable(this, tr("Aborted"), tr("Download stopped by user."), QMessageBox::Information)->show();
        tasks->deleteLater();
    });
    connect(tasks, &Task::succeeded, this, [this, tasks] {
        const QStringList warnings = tasks->warnings();
        if (!warnings.isEmpty())
            CustomMessageBox::selectable(this, tr("Warnings"), warnings.join(QLatin1Char('\n')), QMessageBox::Warning)->show();
        // Reached on success only; warnings do not prevent it.
        updatesInstalled();
        tasks->deleteLater();
    });
    // Read after the dialog was accepted, so the user's choices are in.
    for (const auto& task : dialog.getTasks())
        tasks->addTask(task);
    ProgressDialog progress(this);
    progress.setSkipButton(true, tr("Abort"));
    progress.execWithTask(tasks);
    // Called directly rather than from the succeeded handler, so the folder is rescanned whatever
    // the outcome.
    m_model->update();
}
