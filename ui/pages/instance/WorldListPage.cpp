/*
 * Drives the world list of a Minecraft instance: it shows the saves folder through a sorting proxy
 * and runs the user's actions on the current world. The current world is remembered by its folder
 * path, because rows and indexes lose their meaning when the list is rebuilt or sorted. Actions
 * that put a question to the user therefore note the folder first, ask, and look the world up
 * again before touching it. Install problems arrive as signals from the list and are gathered into
 * a single message. The folder watch runs between opening and closing the page, and pauses while
 * worlds are added or deleted.
 */
#include "WorldListPage.h"
#include "ui_WorldListPage.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ApplicationServices.h"
#include "DesktopServices.h"
#include "FileSystem.h"
#include "GuiUtil.h"
#include "MCEditTool.h"
#include "MinecraftInstance.h"
#include "MinecraftTarget.h"
#include "ShellServices.h"
#include "World.h"
#include "WorldList.h"
#include "content/DataPackFolderModel.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "pages/GenericPageProvider.h"
#include "pages/PageContainer.h"
#include "pages/PageView.h"
#include "pages/instance/DataPackPage.h"
#include "settings/SettingsObject.h"
#include "widgets/NameColumnFirst.h"
#include "widgets/Toast.h"

WorldListProxyModel::WorldListProxyModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setSortCaseSensitivity(Qt::CaseInsensitive);
    // Sorting goes by the list's own sort role and not by the displayed text, so a column can show
    // formatted text and still order by the value behind it.
    setSortRole(WorldList::SortRole);
}

// Turns the icon file path that the list stores into the picture of the first column. A world
// without an icon file gets the theme's fallback icon; other roles and columns pass through
// unchanged.
QVariant WorldListProxyModel::data(const QModelIndex& index, int role) const
{
    if (index.column() == 0 && role == Qt::DecorationRole) {
        const QString iconFile = QSortFilterProxyModel::data(index, WorldList::IconFileRole).toString();
        if (!iconFile.isEmpty())
            return QIcon(iconFile);
        return QIcon::fromTheme(QStringLiteral("unknown_server"));
    }
    return QSortFilterProxyModel::data(index, role);
}

WorldListPage::WorldListPage(std::shared_ptr<MinecraftInstance> instance, QWidget* parent)
    : QMainWindow(parent), m_instance(std::move(instance)), m_worlds(m_instance->worldList()), ui(new Ui::WorldListPage)
{
    ui->setupUi(this);
    ui->toolBar->insertSpacer(ui->actionRefresh);
    m_proxy = new WorldListProxyModel(this);
    m_proxy->setSourceModel(m_worlds.get());
    ui->worldTreeView->setModel(m_proxy);
    // The header's own first order is Z to A.
    ui->worldTreeView->sortByColumn(0, Qt::AscendingOrder);
    ui->worldTreeView->setIconSize(QSize(64, 64));
    // Lets eventFilter see the key presses of the view before the view handles them itself.
    ui->worldTreeView->installEventFilter(this);
    QHeaderView* header = ui->worldTreeView->header();
    for (int column = WorldList::GameModeColumn; column <= WorldList::InfoColumn; ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    new NameColumnFirst(ui->worldTreeView, WorldList::NameColumn);
    connect(ui->worldTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this, &WorldListPage::worldChanged);
    connect(ui->worldTreeView, &QWidget::customContextMenuRequested, this, &WorldListPage::ShowContextMenu);
    connect(m_worlds.get(), &WorldList::installFailed, this, &WorldListPage::installFailed);
    connect(m_worlds.get(), &WorldList::installedWithout, this, &WorldListPage::installedWithout);
    // A model reset clears the view's current index without currentChanged being emitted, so
    // worldChanged doesn't run by itself then. That is also why m_currentFolder still holds the
    // old world when restoreCurrentWorld needs it.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &WorldListPage::restoreCurrentWorld);
    // Nothing is current yet and no signal has fired, so the actions get their initial disabled
    // state here.
    worldChanged(QModelIndex(), QModelIndex());
}

WorldListPage::~WorldListPage()
{
    // Ends the watch also when the page is destroyed without closedImpl having run before.
    m_worlds->stopWatching();
    delete ui;
}

void WorldListPage::retranslate()
{
    ui->retranslateUi(this);
}

QMenu* WorldListPage::createPopupMenu()
{
    QMenu* menu = QMainWindow::createPopupMenu();
    // Qt returns null when the window has nothing to toggle. Without the toolbar's entry the user
    // can't hide the toolbar from this menu.
    if (menu)
        menu->removeAction(ui->toolBar->toggleViewAction());
    return menu;
}

void WorldListPage::ShowContextMenu(const QPoint& pos)
{
    QMenu* menu = ui->toolBar->createContextMenu(this, tr("Context menu"), ui->worldTreeView);
    // popup() returns at once while the menu is still open, so the menu has to delete itself when
    // it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(ui->worldTreeView->mapToGlobal(pos));
}

bool WorldListPage::eventFilter(QObject* object, QEvent* event)
{
    if (object == ui->worldTreeView && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            // The key calls the slot directly and bypasses the action's enabled state; the slot
            // checks for a selected world itself. Returning true keeps the key from the view.
            on_actionRemove_triggered();
            return true;
        }
    }
    return QMainWindow::eventFilter(object, event);
}

void WorldListPage::openedImpl()
{
    m_worlds->startWatching();
    if (auto* services = Tarvel::services(); services && services->settings()) {
        const QString key = QStringLiteral("WideBarVisibility_%1").arg(id());
        // The setting is looked up first and registered only when it doesn't exist yet, so opening
        // the page again reuses the same one. The toolbar state is binary and is kept as Base64
        // text.
        m_wideBarSetting = services->settings()->getSetting(key);
        if (!m_wideBarSetting)
            m_wideBarSetting = services->settings()->registerSetting(key, QString());
        ui->toolBar->setVisibilityState(QByteArray::fromBase64(m_wideBarSetting->get().toString().toUtf8()));
    }
}

void WorldListPage::closedImpl()
{
    m_worlds->stopWatching();
    // The pointer stays null when no settings were available on opening; the toolbar state is not
    // stored then.
    if (m_wideBarSetting)
        m_wideBarSetting->set(QString::fromUtf8(ui->toolBar->getVisibilityState().toBase64()));
}

// Returns an index of the world list, not of the proxy, so its row can be handed to m_worlds. With
// sorting, the first row of the view may be, say, row 4 of the list. The result is invalid when
// nothing is current.
QModelIndex WorldListPage::getSelectedWorld() const
{
    const QModelIndex current = ui->worldTreeView->selectionModel()->currentIndex();
    return current.isValid() ? m_proxy->mapToSource(current) : QModelIndex();
}

// Finds a world by an exact, case-sensitive comparison of its folder path, one row after the
// other. The index belongs to the world list and holds only until the list changes; it is invalid
// when no world has that folder.
QModelIndex WorldListPage::worldInFolder(const QString& folder) const
{
    for (int row = 0; row < m_worlds->rowCount(); ++row) {
        const QModelIndex world = m_worlds->index(row);
        if (world.data(WorldList::FolderPathRole).toString() == folder)
            return world;
    }
    return {};
}

void WorldListPage::worldGone(const QString& title, const QString& name)
{
    auto* box = CustomMessageBox::selectable(
        this, title, tr("The world \"%1\" is no longer in the saves folder: it was moved or deleted meanwhile.").arg(name),
        QMessageBox::Warning);
    box->setAttribute(Qt::WA_DeleteOnClose);
    DialogRunner::open(box);
}

void WorldListPage::installFailed(const QString& path, const QString& reason)
{
    // Set before the line is queued; it decides the title of the shared notice, which
    // installedWithout leaves alone.
    m_anyNotInstalled = true;
    tellInstall(tr("%1 was not added: %2").arg(QFileInfo(path).fileName(), reason));
}

void WorldListPage::installedWithout(const QString& path, const QStringList& left)
{
    tellInstall(tr("%1 was added without %2: no page would show them.").arg(QFileInfo(path).fileName(), left.join(tr(", "))));
}

// Collects one line per problem. The first line arms a zero timer, which fires when control
// returns to the event loop. If three files fail in one loop, the first arms the timer, the other
// two only append, and one box shows three paragraphs.
void WorldListPage::tellInstall(const QString& line)
{
    m_installFailures.append(line);
    // One notice for all the worlds of one drop or one choice of files.
    if (m_installFailures.size() == 1)
        QTimer::singleShot(0, this, &WorldListPage::showInstallFailures);
}

void WorldListPage::showInstallFailures()
{
    if (m_installFailures.isEmpty())
        return;
    // A single world that wasn't added is enough for the stronger title, even when the other lines
    // tell of worlds added in part.
    auto* box = CustomMessageBox::selectable(this, m_anyNotInstalled ? tr("World not added") : tr("World added in part"),
                                             m_installFailures.join(QStringLiteral("\n\n")), QMessageBox::Warning);
    // Emptying the list lets the next problem arm the timer again, since tellInstall does so only
    // at size 1. It happens after the text was joined and before the box opens, so later lines
    // start a new notice.
    m_installFailures.clear();
    m_anyNotInstalled = false;
    box->setAttribute(Qt::WA_DeleteOnClose);
    DialogRunner::open(box);
}

// Returns true at once when the game isn't running. Otherwise the user has to choose Yes; No is
// the default. The list may change while the box is open, so callers must look up their world
// again afterwards.
bool WorldListPage::worldSafetyNagQuestion(const QString& title)
{
    if (!m_instance->isRunning())
        return true;
    QMessageBox* box = CustomMessageBox::selectable(
        this, title, tr("Changing a world while Minecraft is running is potentially unsafe.\nDo you wish to proceed?"),
        QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    const int answer = DialogRunner::exec(box);
    box->deleteLater();
    return answer == QMessageBox::Yes;
}

// Cancelling and confirming an empty text both give an empty string, and askNameForSelected treats
// both as giving up.
QString WorldListPage::askName(const QString& label, const QString& start)
{
    auto* dialog = new QInputDialog(this);
    dialog->setWindowTitle(tr("World name"));
    dialog->setLabelText(label);
    dialog->setTextValue(start);
    const int answer = DialogRunner::exec(dialog);
    const QString name = dialog->textValue();
    dialog->deleteLater();
    return answer == QDialog::Accepted ? name : QString();
}

// Makes the remembered world current again after a reset. Setting the index leads to worldChanged
// through currentChanged; when the world is gone, worldChanged is called directly, which clears
// the remembered folder and disables the actions.
void WorldListPage::restoreCurrentWorld()
{
    const QModelIndex world = m_currentFolder.isEmpty() ? QModelIndex() : worldInFolder(m_currentFolder);
    if (world.isValid())
        ui->worldTreeView->setCurrentIndex(m_proxy->mapFromSource(world));
    else
        worldChanged(QModelIndex(), QModelIndex());
}

// Ignores its arguments and reads the current index from the view, so other methods can call it
// with empty indexes just to refresh the actions.
void WorldListPage::worldChanged(const QModelIndex&, const QModelIndex&)
{
    const QModelIndex world = getSelectedWorld();
    const bool selected = world.isValid();
    m_currentFolder = selected ? world.data(WorldList::FolderPathRole).toString() : QString();
    // A world whose level.dat cannot be read can only be deleted (or lose its icon).
    const bool readable = selected && world.data(WorldList::ReadableRole).toBool();
    for (QAction* action : {ui->actionRename, ui->actionCopy, ui->actionMCEdit, ui->actionCopy_Seed, ui->actionData_Packs})
        action->setEnabled(readable);
    ui->actionRemove->setEnabled(selected);
    ui->actionReset_Icon->setEnabled(selected && !world.data(WorldList::IconFileRole).toString().isEmpty());
    const bool quickPlay = m_instance->traits().contains(QStringLiteral("feature:is_quick_play_singleplayer"));
    ui->actionJoin->setEnabled(quickPlay && readable);
    // An instance without the quick play trait loses the button altogether instead of showing one
    // that can't be enabled.
    if (!quickPlay)
        ui->toolBar->removeAction(ui->actionJoin);
}

void WorldListPage::on_actionJoin_triggered()
{
    const QModelIndex world = getSelectedWorld();
    auto* shell = Tarvel::shellServices();
    if (!world.isValid() || !shell)
        return;
    // The launch target takes only the last part of the path: a world in ".../saves/New World" is
    // joined as "New World".
    const QString folder = QFileInfo(world.data(WorldList::FolderPathRole).toString()).fileName();
    auto target = std::make_shared<MinecraftTarget>(MinecraftTarget::parse(folder, true));
    shell->launch(m_instance, LaunchMode::Normal, target, nullptr, QString());
}

void WorldListPage::on_actionCopy_Seed_triggered()
{
    const QModelIndex world = getSelectedWorld();
    if (!world.isValid())
        return;
    // The seed is written as a signed 64-bit number, so a negative one keeps its minus sign.
    QApplication::clipboard()->setText(QString::number(world.data(WorldList::SeedRole).toLongLong()));
    Toast::show(window(), tr("World seed copied to clipboard."));
}

QString WorldListPage::mceditProgram(const QString& folder)
{
    return MCEditTool::programIn(folder);
}

// Starts the editor on the current world. The flag m_mceditStarting ignores further triggers from
// the start request until mceditState hears how it went.
void WorldListPage::on_actionMCEdit_triggered()
{
    const QModelIndex selected = getSelectedWorld();
    if (m_mceditStarting || !selected.isValid())
        return;
    QString editorFolder;
    if (auto* services = Tarvel::services(); services && services->settings())
        editorFolder = services->settings()->get(QStringLiteral("MCEditPath")).toString();
    // Folder and name are copied out as strings, because the index may no longer be valid once the
    // question below has been answered.
    const QString folder = selected.data(WorldList::FolderPathRole).toString();
    const QString name = selected.data(WorldList::NameRole).toString();
    if (!worldSafetyNagQuestion(tr("Open World in MCEdit")))
        return;
    if (!worldInFolder(folder).isValid()) {
        worldGone(tr("Open World in MCEdit"), name);
        return;
    }
    const QString program = mceditProgram(editorFolder);
    if (program.isEmpty()) {
        auto* box =
            CustomMessageBox::selectable(parentWidget(), tr("No MCEdit found or set up!"),
                                         tr("You do not have MCEdit set up or it was moved.\nYou can set it up in the global settings."),
                                         QMessageBox::Warning, QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        DialogRunner::open(box);
        return;
    }
    m_mceditProcess.reset(new LoggedProcess(QStringConverter::System));
    m_mceditProcess->setDetachable(true);
    connect(m_mceditProcess.get(), &LoggedProcess::stateChanged, this, &WorldListPage::mceditState);
    m_mceditProcess->setWorkingDirectory(editorFolder);
    // Set before start(), so that a state reported during that call can clear it. Set afterwards,
    // it could stay true and block later attempts.
    m_mceditStarting = true;
    // An argument list, never a shell: the world's folder is the only argument.
    m_mceditProcess->start(program, {folder});
}

// Each outcome, good or bad, clears m_mceditStarting so the editor can be opened again; the two
// states before an outcome leave it as it is.
void WorldListPage::mceditState(LoggedProcess::State state)
{
    switch (state) {
        case LoggedProcess::Running:
        case LoggedProcess::Finished:
            m_mceditStarting = false;
            break;
        case LoggedProcess::FailedToStart:
        case LoggedProcess::Crashed:
        case LoggedProcess::Aborted: {
            m_mceditStarting = false;
            auto* box = CustomMessageBox::selectable(parentWidget(), tr("MCEdit failed to start!"),
                                                     tr("MCEdit failed to start.\nIt may be necessary to reinstall it."),
                                                     QMessageBox::Warning, QMessageBox::Ok);
            box->setAttribute(Qt::WA_DeleteOnClose);
            DialogRunner::open(box);
            break;
        }
        case LoggedProcess::NotRunning:
        case LoggedProcess::Starting:
            break;
    }
}

void WorldListPage::on_actionRemove_triggered()
{
    const QModelIndex selected = getSelectedWorld();
    if (!selected.isValid())
        return;
    const QString folder = selected.data(WorldList::FolderPathRole).toString();
    QMessageBox* box =
        CustomMessageBox::selectable(this, tr("Confirm Deletion"),
                                     tr("You are about to delete \"%1\".\nThe world may be gone forever (A LONG TIME).\n\nAre you sure?")
                                         .arg(selected.data(WorldList::NameRole).toString()),
                                     QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    const int answer = DialogRunner::exec(box);
    box->deleteLater();
    if (answer != QMessageBox::Yes)
        return;
    // The watch pauses so that the list isn't refreshed by the page's own deletion halfway
    // through. It resumes below even when the world was no longer found.
    m_worlds->stopWatching();
    // Another world may hold the row by now; a world gone meanwhile needs no deleting.
    if (const QModelIndex world = worldInFolder(folder); world.isValid())
        m_worlds->deleteWorld(world.row());
    m_worlds->startWatching();
}

// Shared first half of copying and renaming: asks about a running game, then for the name, and
// returns the list's record of the world. Null means stop, and the user has already been told if
// the world vanished. The record belongs to the list, so callers must use it before the list is
// rebuilt.
World* WorldListPage::askNameForSelected(const QString& title, const QString& label, QString& oldName, QString& name)
{
    const QModelIndex selected = getSelectedWorld();
    if (!selected.isValid())
        return nullptr;
    // Noted before any question: the running game may change the saves folder while one is open.
    const QString folder = selected.data(WorldList::FolderPathRole).toString();
    oldName = selected.data(WorldList::NameRole).toString();
    if (!worldSafetyNagQuestion(title))
        return nullptr;
    // Checked before asking for a name too, so the user doesn't type one for a world that is
    // already gone.
    if (!worldInFolder(folder).isValid()) {
        worldGone(title, oldName);
        return nullptr;
    }
    name = askName(label, oldName);
    if (name.isEmpty())
        return nullptr;
    // The list may have been rebuilt while the questions were open: the world is found again by its folder.
    const QModelIndex world = worldInFolder(folder);
    auto* record = world.isValid() ? static_cast<World*>(world.data(WorldList::WorldPointerRole).value<void*>()) : nullptr;
    if (!record)
        worldGone(title, oldName);
    return record;
}

void WorldListPage::on_actionCopy_triggered()
{
    QString oldName;
    QString name;
    World* record = askNameForSelected(tr("Copy World"), tr("Enter a new name for the copy."), oldName, name);
    if (!record)
        return;
    QString reason;
    QStringList left;
    // Copying is an install of the world into its own saves folder under the new name. It runs on
    // a temporary copy of the record, which leaves the list's record alone. Success can still come
    // with entries in left, which get their own notice.
    if (!World(*record).install(QDir(m_worlds->dir().absolutePath()).absolutePath(), name, &reason, &left)) {
        auto* box = CustomMessageBox::selectable(this, tr("Copy World"), tr("The world \"%1\" was not copied: %2").arg(oldName, reason),
                                                 QMessageBox::Warning);
        box->setAttribute(Qt::WA_DeleteOnClose);
        DialogRunner::open(box);
    } else if (!left.isEmpty()) {
        auto* box = CustomMessageBox::selectable(
            this, tr("Copy World"),
            tr("The world \"%1\" was copied without %2: no page would show them.").arg(oldName, left.join(tr(", "))), QMessageBox::Warning);
        box->setAttribute(Qt::WA_DeleteOnClose);
        DialogRunner::open(box);
    }
}

void WorldListPage::on_actionRename_triggered()
{
    QString oldName;
    QString name;
    World* record = askNameForSelected(tr("Rename World"), tr("Enter a new world name."), oldName, name);
    if (!record)
        return;
    QString reason;
    const bool renamed = record->rename(name, &reason);
    // The folder may have moved with the name; the world stays current under its new one.
    m_currentFolder = QDir::toNativeSeparators(m_worlds->dir().absoluteFilePath(record->folderName()));
    // Comes after the last use of record, since rebuilding the list may invalidate that pointer.
    // It also runs after a failed rename, so the list shows what is on disk in either case.
    m_worlds->update();
    if (!renamed) {
        auto* box = CustomMessageBox::selectable(this, tr("Rename World"), tr("The world \"%1\" was not renamed: %2").arg(oldName, reason),
                                                 QMessageBox::Warning);
        box->setAttribute(Qt::WA_DeleteOnClose);
        DialogRunner::open(box);
    }
}

void WorldListPage::on_actionRefresh_triggered()
{
    m_worlds->update();
}

void WorldListPage::on_actionView_Folder_triggered()
{
    DesktopServices::openPath(m_worlds->dir().absolutePath(), true);
}

void WorldListPage::on_actionReset_Icon_triggered()
{
    const QModelIndex world = getSelectedWorld();
    // No current-changed signal comes from an icon reset, so the actions are refreshed by hand;
    // Reset Icon turns off once the world has no icon file.
    if (world.isValid() && m_worlds->resetIcon(world.row()))
        worldChanged(QModelIndex(), QModelIndex());
}

void WorldListPage::on_actionAdd_triggered()
{
    const QStringList files =
        GuiUtil::BrowseForFiles(displayName(), tr("Select a Minecraft world zip"),
                                tr("Minecraft World Zip File") + QStringLiteral(" (*.zip)"), QString(), parentWidget());
    if (files.isEmpty())
        return;
    // The watch is off for the whole batch and comes back after the last file. A file that can't
    // be added doesn't end the loop; its reason arrives through installFailed and joins the common
    // notice.
    m_worlds->stopWatching();
    for (const QString& file : files)
        m_worlds->installWorld(QFileInfo(file));
    m_worlds->startWatching();
}

// Opens a window-modal dialog with a data pack page for the current world. It returns while the
// dialog is still open, so whatever the dialog needs must live on: the model in a member, the
// provider until the dialog is destroyed.
void WorldListPage::on_actionData_Packs_triggered()
{
    const QModelIndex selected = getSelectedWorld();
    if (!selected.isValid())
        return;
    const QString worldFolder = selected.data(WorldList::FolderPathRole).toString();
    const QString name = selected.data(WorldList::NameRole).toString();
    if (!worldSafetyNagQuestion(tr("Manage Data Packs")))
        return;
    const QModelIndex world = worldInFolder(worldFolder);
    if (!world.isValid()) {
        worldGone(tr("Manage Data Packs"), name);
        return;
    }
    const QString folder = FS::PathCombine(worldFolder, QStringLiteral("datapacks"));

    auto* dialog = new QDialog(this);
    dialog->setWindowTitle(tr("Data packs for %1").arg(world.data(WorldList::NameRole).toString()));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Half the window's width and three quarters of its height, but at least 400 each: a 1200 by
    // 800 window gives 600 by 600, a 700 by 500 one gives 400 by 400. A stored geometry replaces
    // this below; an empty one changes nothing.
    dialog->resize(std::max(400, window()->width() / 2), std::max(400, window()->height() * 3 / 4));
    auto settings = Tarvel::services() ? Tarvel::services()->settings() : nullptr;
    std::shared_ptr<Setting> geometry;
    if (settings) {
        geometry = settings->getOrRegisterSetting(QStringLiteral("DataPackDownloadGeometry"), QString());
        dialog->restoreGeometry(QByteArray::fromBase64(geometry->get().toString().toUtf8()));
    }

    // Without settings the metadata index counts as enabled.
    const bool indexed = !(settings && settings->get(QStringLiteral("ModMetadataDisabled")).toBool());
    // The dialog's page works on this model; the page keeps the last one.
    m_datapackModel = std::make_unique<DataPackFolderModel>(folder, m_instance.get(), indexed, true);
    DataPackFolderModel* model = m_datapackModel.get();

    auto* provider = new GenericPageProvider(dialog->windowTitle());
    provider->addPageFactory([this, model] { return new DataPackPage(m_instance.get(), model, this); });
    // The provider isn't owned by the dialog's widget tree. A widget deletes its children before
    // destroyed is emitted, so the container that uses the provider is gone by the time it is
    // deleted.
    connect(dialog, &QObject::destroyed, dialog, [provider] { delete provider; });

    auto* layout = new QVBoxLayout(dialog);
    // A hidden default button keeps Enter in the page's fields from closing the dialog.
    auto* focusTrap = new QPushButton(dialog);
    focusTrap->setDefault(true);
    focusTrap->setVisible(false);
    layout->addWidget(focusTrap);
    auto* container = new PageContainer(provider, QString(), dialog);
    container->pageList()->hide();
    layout->addWidget(container);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help, dialog);
    // Close carries the reject role in Qt, so the button box reports it as rejected.
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, container, &PageContainer::help);
    layout->addWidget(buttons);

    // finished is emitted however the dialog is closed, and while it still exists, so its geometry
    // can be read. The lambda holds its own reference to the setting, which is null when there
    // were no settings.
    connect(dialog, &QDialog::finished, dialog, [dialog, geometry] {
        if (geometry)
            geometry->set(QString::fromUtf8(dialog->saveGeometry().toBase64()));
    });
    DialogRunner::open(dialog);
}
