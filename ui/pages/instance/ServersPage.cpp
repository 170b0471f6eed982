/*
 * Lets the user view and edit an instance's server list through a ServersModel, with m_currentRow
 * as the link between the view's selection, the edit fields and the toolbar actions. Edits go from
 * the fields straight to the model, and updateState() brings the widgets back in line with the
 * model, the current row and the lock. Selection changes, row removals and model resets adjust
 * m_currentRow. While the game runs, m_locked disables what would change the list. Opening and
 * closing the page start and stop the model's observing and load and store the toolbar layout.
 */
#include "ServersPage.h"
#include "ui_ServersPage.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>

#include "ApplicationServices.h"
#include "MinecraftTarget.h"
#include "ServersModel.h"
#include "ShellServices.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "settings/SettingsObject.h"
#include "widgets/NameColumnFirst.h"
#include "widgets/Toast.h"

ServersPage::ServersPage(std::shared_ptr<BaseInstance> instance, QWidget* parent)
    : QMainWindow(parent), m_instance(std::move(instance)), ui(new Ui::ServersPage)
{
    // Besides building the widgets, setupUi() connects the on_action..._triggered slots by object
    // name, which is why no connect() for them appears below.
    ui->setupUi(this);
    ui->loadErrorLabel->setTextFormat(Qt::PlainText);  // it names the file, in the instance's folder
    m_model = new ServersModel(m_instance->gameRoot(), this);
    ui->serversView->setIconSize(QSize(64, 64));
    ui->serversView->setModel(m_model);

    // Must follow setModel(), which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(ui->serversView->selectionModel(), &QItemSelectionModel::currentChanged, this, &ServersPage::currentChanged);
    connect(m_instance.get(), &BaseInstance::runningStatusChanged, this, &ServersPage::runningStateChanged);
    // textEdited fires for the user's typing but not for setText(), so updateState() can fill both
    // lines without writing back to the model.
    connect(ui->nameLine, &QLineEdit::textEdited, this, &ServersPage::nameEdited);
    connect(ui->addressLine, &QLineEdit::textEdited, this, &ServersPage::addressEdited);
    connect(ui->resourceComboBox, &QComboBox::currentIndexChanged, this, &ServersPage::resourceIndexChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ServersPage::rowsRemoved);
    // A load (the first showing, or the game's own write) replaces every row and may find the
    // file readable or not.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // A selection model emits no currentChanged when its model is reset, so the old row number
        // has to be dropped here or it would point into the new list.
        m_currentRow = -1;
        updateState();
    });
    connect(ui->serversView, &QWidget::customContextMenuRequested, this, &ServersPage::ShowContextMenu);
    connect(m_model, &ServersModel::saveFailed, this, [this](const QString& reason) {
        auto* box = CustomMessageBox::selectable(this, tr("Error"), tr("The server list could not be saved:\n%1").arg(reason),
                                                 QMessageBox::Critical);
        box->setAttribute(Qt::WA_DeleteOnClose);
        DialogRunner::open(box);
    });

    QHeaderView* header = ui->serversView->header();
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    new NameColumnFirst(ui->serversView, 0);

    // The lock is set directly because m_locked starts as true: runningStateChanged(true) would
    // see no change and return before telling the model.
    m_locked = m_instance->isRunning();
    if (m_locked)
        m_model->setGameRunning(true);
    updateState();
}

ServersPage::~ServersPage()
{
    // Edits still waiting to be saved are written while the model exists; as a child of the page
    // it is deleted only after this body has run.
    if (m_model->isSavePending())
        m_model->save_internal();
    delete ui;
}

void ServersPage::retranslate()
{
    ui->retranslateUi(this);
}

QMenu* ServersPage::createPopupMenu()
{
    QMenu* menu = QMainWindow::createPopupMenu();
    // QMainWindow returns null when it has nothing to list. Taking out the toggle action keeps the
    // user from hiding the whole toolbar through this menu.
    if (menu)
        menu->removeAction(ui->toolBar->toggleViewAction());
    return menu;
}

void ServersPage::openedImpl()
{
    m_model->beginObserving();
    if (auto* services = Tarvel::services(); services && services->settings()) {
        const QString key = QStringLiteral("WideBarVisibility_%1").arg(id());
        m_wideBarSetting = services->settings()->getSetting(key);
        // getSetting() yields null until the key is registered, so the first opening registers it
        // and later ones reuse it. The key contains id(), so changing the id would lose the stored
        // layout.
        if (!m_wideBarSetting)
            m_wideBarSetting = services->settings()->registerSetting(key, QString());
        ui->toolBar->setVisibilityState(QByteArray::fromBase64(m_wideBarSetting->get().toString().toUtf8()));
    }
    m_model->queryServersStatus();
}

void ServersPage::closedImpl()
{
    m_model->endObserving();
    // Base64 turns the binary toolbar state into text for the settings; openedImpl() decodes it
    // the same way. Without a setting object, because no services were there on opening, the
    // layout is not stored.
    if (m_wideBarSetting)
        m_wideBarSetting->set(QString::fromUtf8(ui->toolBar->getVisibilityState().toBase64()));
}

void ServersPage::updateState()
{
    // A null server stands for no selection: with m_currentRow at -1 the fields are emptied and
    // the row actions disabled.
    const Server* server = m_model->at(m_currentRow);
    const bool selected = server != nullptr;
    const bool editable = selected && !m_locked;
    for (QWidget* field :
         {static_cast<QWidget*>(ui->nameLine), static_cast<QWidget*>(ui->addressLine), static_cast<QWidget*>(ui->resourceComboBox)})
        field->setEnabled(editable);
    for (QAction* action : {ui->actionRemove, ui->actionMove_Up, ui->actionMove_Down, ui->actionJoin})
        action->setEnabled(editable);
    // Copying changes nothing in the list, so it needs a selected server but stays available while
    // the game runs.
    ui->actionCopy_Address->setEnabled(selected);
    ui->actionAdd->setDisabled(m_locked);
    ui->actionRefresh->setEnabled(true);

    // Before the first load canSave() says nothing about the file, so the error label is limited
    // to a list that was loaded and cannot be saved.
    const bool unreadable = m_model->isLoaded() && !m_model->canSave();
    if (unreadable)
        ui->loadErrorLabel->setText(
            tr("%1\nThe list is left as it is on disk and cannot be changed here until the file can be read.").arg(m_model->loadError()));
    ui->loadErrorLabel->setVisible(unreadable);

    // setCurrentIndex() emits currentIndexChanged for changes made by code too. Unblocked, showing
    // another server would run resourceIndexChanged() and write to the model as if the user had
    // chosen a policy.
    const QSignalBlocker blockCombo(ui->resourceComboBox);
    if (server) {
        ui->nameLine->setText(server->name);
        ui->addressLine->setText(server->address);
        // The policy's numeric value serves as the combo box index, so the entries must stay in
        // the order of the ServerResourcePolicy enumerators.
        ui->resourceComboBox->setCurrentIndex(int(server->resourcePolicy));
    } else {
        ui->nameLine->clear();
        ui->addressLine->clear();
        ui->resourceComboBox->setCurrentIndex(0);
    }
}

void ServersPage::currentChanged(const QModelIndex& current, const QModelIndex&)
{
    m_currentRow = current.isValid() ? current.row() : -1;
    updateState();
}

void ServersPage::rowsRemoved(const QModelIndex&, int first, int last)
{
    // Only a removal above the current row shifts it: with row 5 current and rows 1 to 2 removed,
    // 5 - (2 - 1 + 1) gives 3, the same server as before. The fields still show that server, so no
    // updateState() is needed.
    if (m_currentRow > last)
        m_currentRow -= last - first + 1;
}

void ServersPage::on_actionAdd_triggered()
{
    if (m_locked)
        return;
    if (m_model->isLoaded() && !m_model->canSave()) {
        // Shown and never saved, the new server would be gone at the next start.
        auto* box = CustomMessageBox::selectable(
            this, tr("Server list cannot be changed"),
            tr("No server can be added, renamed or edited while the server list cannot be read: saving would replace the file.\n%1")
                .arg(m_model->loadError()),
            QMessageBox::Warning);
        box->setAttribute(Qt::WA_DeleteOnClose);
        DialogRunner::open(box);
        return;
    }
    // The new server goes below the current one, for example to row 3 when row 2 is current. With
    // no selection, -1 + 1 puts it at row 0, the top. A negative result means that nothing was
    // inserted.
    const int row = m_model->insertNewServer(m_currentRow + 1);
    if (row < 0)
        return;
    ui->serversView->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_currentRow = row;
    updateState();
}

void ServersPage::on_actionRemove_triggered()
{
    const Server* server = m_model->at(m_currentRow);
    if (!server)
        return;
    QMessageBox* box = CustomMessageBox::selectable(this, tr("Confirm Removal"),
                                                    tr("You are about to remove \"%1\".\nThis is permanent and the server will be gone "
                                                       "from your list forever (A LONG TIME).\n\nAre you sure?")
                                                        .arg(server->name),
                                                    QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // The row asked about is held while the question is open: another may be current by the answer,
    // and a reload of the file drops the hold, so nothing is removed then.
    const QPersistentModelIndex asked = m_model->index(m_currentRow, 0);
    const int answer = DialogRunner::exec(box);
    box->deleteLater();
    // The lock is tested again because the game may have started while the question was open. The
    // row comes from the persistent index, which has followed any move; m_currentRow and the
    // server pointer may be out of date by now.
    if (answer == QMessageBox::Yes && asked.isValid() && !m_locked)
        m_model->removeServer(asked.row());
}

void ServersPage::on_actionMove_Up_triggered()
{
    // The index follows only when the model reports a move. With row 3 current it becomes 2, so
    // the edit fields keep writing to the server that was moved.
    if (m_model->moveServerUp(m_currentRow)) {
        m_currentRow--;
        updateState();
    }
}

void ServersPage::on_actionMove_Down_triggered()
{
    if (m_model->moveServerDown(m_currentRow)) {
        m_currentRow++;
        updateState();
    }
}

void ServersPage::on_actionJoin_triggered()
{
    // Row and shell services are both checked before use; if either is missing, the join is
    // dropped silently.
    const Server* server = m_model->at(m_currentRow);
    auto* shell = Tarvel::shellServices();
    if (!server || !shell)
        return;
    auto target = std::make_shared<MinecraftTarget>(MinecraftTarget::parse(server->address, false));
    shell->launch(m_instance, LaunchMode::Normal, target, nullptr, QString());
}

void ServersPage::on_actionCopy_Address_triggered()
{
    const Server* server = m_model->at(m_currentRow);
    if (!server)
        return;
    QApplication::clipboard()->setText(server->address);
    Toast::show(window(), tr("Server address copied to clipboard."));
}

void ServersPage::on_actionRefresh_triggered()
{
    m_model->queryServersStatus();
}

void ServersPage::runningStateChanged(bool running)
{
    // A repeated signal with the same state stops here, so the model is told only about real
    // changes and the fields are not refilled for nothing.
    if (running == m_locked)
        return;
    m_locked = running;
    m_model->setGameRunning(running);
    updateState();
}

void ServersPage::nameEdited(const QString& name)
{
    // updateState() enables the edit fields only for a selected server and without the lock, so
    // typing reaches the model with a valid row.
    m_model->setServerName(m_currentRow, name);
}

void ServersPage::addressEdited(const QString& address)
{
    m_model->setServerAddress(m_currentRow, address);
}

void ServersPage::resourceIndexChanged(int index)
{
    // The reverse of the cast in updateState(): the chosen index becomes the policy. Only the
    // user's choices arrive here, since the page's own change is made with signals blocked.
    m_model->setServerResourcePolicy(m_currentRow, ServerResourcePolicy(index));
}

void ServersPage::ShowContextMenu(const QPoint& pos)
{
    QMenu* menu = ui->toolBar->createContextMenu(this, tr("Context menu"), ui->serversView);
    // popup() returns at once, so the menu has to outlive this function and deletes itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(ui->serversView->mapToGlobal(pos));
}
