#include "AccountListPage.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include "AccountList.h"
#include "AccountTransfer.h"
#include "ApplicationServices.h"
#include "FileDialogs.h"
#include "dialogs/AuthlibLoginDialog.h"
#include "dialogs/ChooseOfflineNameDialog.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/MSALoginDialog.h"
#include "skins/SkinManageDialog.h"
#include "steps/CustomSkinServerStep.h"
#include "versionselect/VersionListView.h"
#include "widgets/WideBar.h"

namespace {

// A notice the user started: it does not block and goes away when closed.
void showNotice(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon)
{
    QMessageBox* box = CustomMessageBox::selectable(parent, title, text, icon);
    box->setAttribute(Qt::WA_DeleteOnClose);
    DialogRunner::open(box);
}

// The Flatpak id of the Corvane launcher, whose data folder may hold its accounts file.
constexpr const char* kCorvaneFlatpakId = "org.corvane.Corvane";

}  // namespace

AccountListPage::AccountListPage(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("AccountListPage"));
    resize(800, 600);
    m_accounts = Tarvel::services() ? Tarvel::services()->accounts() : nullptr;

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto* layout = new QHBoxLayout(central);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    m_listView = new VersionListView(central);
    m_listView->setObjectName(QStringLiteral("listView"));
    m_listView->setAlternatingRowColors(true);
    m_listView->setRootIsDecorated(false);
    m_listView->setItemsExpandable(false);
    m_listView->setAllColumnsShowFocus(true);
    m_listView->header()->setStretchLastSection(false);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_listView);
    setCentralWidget(central);

    m_toolBar = new WideBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    addToolBar(Qt::RightToolBarArea, m_toolBar);

    m_actionAddMicrosoft = makeAction("actionAddMicrosoft");
    m_actionAddOffline = makeAction("actionAddOffline");
    m_actionAddAuthlib = makeAction("actionAddAuthlib");
    m_actionRefresh = makeAction("actionRefresh");
    m_actionRemove = makeAction("actionRemove");
    m_actionSetDefault = makeAction("actionSetDefault");
    m_actionNoDefault = makeAction("actionNoDefault");
    m_actionNoDefault->setCheckable(true);
    m_actionMoveUp = makeAction("actionMoveUp");
    m_actionMoveDown = makeAction("actionMoveDown");
    m_toolBar->addSeparator();
    m_actionManageSkins = makeAction("actionManageSkins");
    m_toolBar->addSeparator();
    m_actionEditAlias = makeAction("actionEditAlias");
    m_actionSkinServerUrl = makeAction("actionSkinServerUrl");
    m_toolBar->addSeparator();
    m_actionExportAccounts = makeAction("actionExportAccounts");
    m_actionImportAccounts = makeAction("actionImportAccounts");

    retranslate();
    QMetaObject::connectSlotsByName(this);

    if (m_accounts) {
        m_listView->setModel(m_accounts);
        m_listView->header()->setSectionResizeMode(AccountList::NameColumn, QHeaderView::Stretch);
        m_listView->header()->setSectionResizeMode(AccountList::TypeColumn, QHeaderView::ResizeToContents);
        m_listView->header()->setSectionResizeMode(AccountList::StatusColumn, QHeaderView::ResizeToContents);
        connect(m_listView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &AccountListPage::updateButtonStates);
        connect(m_listView, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
            if (const MinecraftAccountPtr account = m_accounts->at(index.row()))
                m_accounts->setDefaultAccount(account);
        });
        connect(m_accounts, &AccountList::listChanged, this, &AccountListPage::listChanged);
        connect(m_accounts, &AccountList::listActivityChanged, this, &AccountListPage::listChanged);
        connect(m_accounts, &AccountList::defaultAccountChanged, this, &AccountListPage::listChanged);
    }
    connect(m_listView, &QWidget::customContextMenuRequested, this, &AccountListPage::ShowContextMenu);

    updateButtonStates();

    if (!Tarvel::services() || Tarvel::services()->getMSAClientID().isEmpty()) {
        m_actionAddMicrosoft->setVisible(false);
        m_actionAddMicrosoft->setToolTip(tr("No Microsoft Authentication client ID was set."));
    }
}

AccountListPage::~AccountListPage()
{
    // The check writes into the account's data: it must not outlive this page's hold on it.
    if (m_skinServerCheck) {
        disconnect(m_skinServerCheck.get(), nullptr, this, nullptr);
        m_skinServerCheck->abort();
    }
}

QAction* AccountListPage::makeAction(const char* name)
{
    auto* action = new QAction(this);
    action->setObjectName(QString::fromLatin1(name));
    m_toolBar->addAction(action);
    return action;
}

QIcon AccountListPage::icon() const
{
    QIcon icon = QIcon::fromTheme(QStringLiteral("accounts"));
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("noaccount"));
    return icon;
}

void AccountListPage::retranslate()
{
    m_actionAddMicrosoft->setText(tr("&Add Microsoft"));
    m_actionAddOffline->setText(tr("Add &Offline"));
    m_actionAddAuthlib->setText(tr("Add A&uthlib…"));
    m_actionAddAuthlib->setToolTip(
        tr("Add an account on a community/self-hosted auth server (e.g. LittleSkin, Ely.by, or your own Blessing Skin server)"));
    m_actionRefresh->setText(tr("&Refresh"));
    m_actionRefresh->setToolTip(tr("Refresh the account tokens"));
    m_actionRemove->setText(tr("Remo&ve"));
    m_actionSetDefault->setText(tr("&Set Default"));
    m_actionNoDefault->setText(tr("&No Default"));
    m_actionMoveUp->setText(tr("Move &Up"));
    m_actionMoveDown->setText(tr("Move &Down"));
    m_actionManageSkins->setText(tr("&Manage Skins"));
    m_actionManageSkins->setToolTip(tr("Manage Skins"));
    m_actionEditAlias->setText(tr("Edit &Alias"));
    m_actionEditAlias->setToolTip(tr("Set a display alias for this account"));
    m_actionSkinServerUrl->setText(tr("Skin &Server…"));
    m_actionSkinServerUrl->setToolTip(tr("Use a custom skin server (Blessing Skin / CustomSkinAPI) for this account"));
    m_actionExportAccounts->setText(tr("&Export Accounts…"));
    m_actionExportAccounts->setToolTip(tr("Export the account list to a reimportable file"));
    m_actionImportAccounts->setText(tr("&Import Accounts…"));
    m_actionImportAccounts->setToolTip(tr("Import accounts from a file (Tarvel, Corvane or Quorvik)"));
    // A build without a Microsoft client id has no Add Microsoft button to point to.
    const bool microsoft = Tarvel::services() && !Tarvel::services()->getMSAClientID().isEmpty();
    m_listView->setEmptyString(
        microsoft ? tr("Welcome!\nIf you're new here, you can select the \"Add Microsoft\" button to link your Microsoft account.")
                  : tr("Welcome!\nIf you're new here, you can select the \"Add Offline\" button to play with just a nickname, or "
                       "the \"Add Authlib\" button to use an account of a community authentication server."));
}

void AccountListPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}

QMenu* AccountListPage::createPopupMenu()
{
    QMenu* menu = QMainWindow::createPopupMenu();
    if (menu)
        menu->removeAction(m_toolBar->toggleViewAction());
    return menu;
}

int AccountListPage::selectedRow() const
{
    if (!m_accounts || !m_listView->selectionModel())
        return -1;
    const QModelIndexList selected = m_listView->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

MinecraftAccountPtr AccountListPage::selectedAccount() const
{
    const int row = selectedRow();
    if (row < 0)
        return nullptr;
    return m_accounts->index(row, 0).data(AccountList::PointerRole).value<MinecraftAccountPtr>();
}

void AccountListPage::listChanged()
{
    updateButtonStates();
}

void AccountListPage::updateButtonStates()
{
    const int row = selectedRow();
    const MinecraftAccountPtr account = selectedAccount();
    const bool selected = account != nullptr;
    const bool idle = selected && !account->isActive();
    const int count = m_accounts ? m_accounts->rowCount() : 0;

    m_actionRefresh->setEnabled(idle && account->accountType() != AccountType::Offline);
    m_actionRemove->setEnabled(idle);
    m_actionSetDefault->setEnabled(idle);
    m_actionManageSkins->setEnabled(idle);
    m_actionSkinServerUrl->setEnabled(idle);
    m_actionEditAlias->setEnabled(selected);
    m_actionMoveUp->setEnabled(selected && row > 0);
    m_actionMoveDown->setEnabled(selected && row < count - 1);
    m_actionExportAccounts->setEnabled(count > 0);

    const bool hasDefault = m_accounts && m_accounts->defaultAccount();
    m_actionNoDefault->setEnabled(hasDefault);
    m_actionNoDefault->setChecked(!hasDefault);
}

void AccountListPage::addNewAccount(const MinecraftAccountPtr& account)
{
    if (!account || !m_accounts)
        return;
    m_accounts->addAccount(account);
    if (m_accounts->rowCount() == 1)
        m_accounts->setDefaultAccount(account);
}

void AccountListPage::on_actionAddMicrosoft_triggered()
{
    addNewAccount(MSALoginDialog::newAccount(this));
}

void AccountListPage::on_actionAddOffline_triggered()
{
    ChooseOfflineNameDialog dialog(tr("Please enter your desired username to add your offline account."), this);
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    const MinecraftAccountPtr account = MinecraftAccount::createOffline(dialog.getUsername(), dialog.useStableUuid());
    // For an offline account the flow only fetches a skin from a custom skin server.
    const AuthFlow::Ptr flow = account->login();
    QMetaObject::invokeMethod(flow.get(), &Task::start, Qt::QueuedConnection);
    addNewAccount(account);
}

void AccountListPage::on_actionAddAuthlib_triggered()
{
    addNewAccount(AuthlibLoginDialog::newAccount(this, tr("Add an Authlib (custom auth server) account")));
}

void AccountListPage::on_actionRemove_triggered()
{
    // The account, not its row, is held through the question: the list may change meanwhile.
    const MinecraftAccountPtr asked = selectedAccount();
    if (!asked)
        return;
    QMessageBox* box = CustomMessageBox::selectable(this, tr("Remove account?"), tr("Do you really want to delete this account?"),
                                                    QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    const int answer = DialogRunner::exec(box);
    box->deleteLater();
    if (answer != QMessageBox::Yes)
        return;
    for (int row = 0; row < m_accounts->rowCount(); ++row) {
        if (m_accounts->at(row) == asked) {
            m_accounts->removeAccount(row);
            return;
        }
    }
}

void AccountListPage::on_actionRefresh_triggered()
{
    if (const MinecraftAccountPtr account = selectedAccount())
        m_accounts->requestRefresh(account->internalId());
}

void AccountListPage::on_actionSetDefault_triggered()
{
    if (const MinecraftAccountPtr account = selectedAccount())
        m_accounts->setDefaultAccount(account);
}

void AccountListPage::on_actionNoDefault_triggered()
{
    if (m_accounts)
        m_accounts->setDefaultAccount(nullptr);
}

void AccountListPage::on_actionManageSkins_triggered()
{
    const MinecraftAccountPtr account = selectedAccount();
    if (!account)
        return;
    SkinManageDialog dialog(this, account);
    DialogRunner::exec(&dialog);
    m_listView->viewport()->update();
}

void AccountListPage::on_actionMoveUp_triggered()
{
    const int row = selectedRow();
    if (row > 0)
        m_accounts->moveAccount(row, -1);
}

void AccountListPage::on_actionMoveDown_triggered()
{
    const int row = selectedRow();
    if (row >= 0 && row < m_accounts->rowCount() - 1)
        m_accounts->moveAccount(row, 1);
}

void AccountListPage::on_actionEditAlias_triggered()
{
    const MinecraftAccountPtr account = selectedAccount();
    if (!account)
        return;
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("Edit account alias"));
    dialog.setLabelText(tr("Display alias (leave empty to use the real username):"));
    dialog.setTextValue(account->alias());
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    account->setAlias(dialog.textValue().trimmed());
}

void AccountListPage::on_actionSkinServerUrl_triggered()
{
    const MinecraftAccountPtr account = selectedAccount();
    if (!account)
        return;
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("Custom skin server"));
    dialog.setLabelText(
        tr("Skin server URL (Blessing Skin / CustomSkinAPI). Leave empty to use the default source.\nThis affects the launcher preview "
           "only — in-game still needs a client mod (CustomSkinLoader) or authlib-injector."));
    dialog.setTextValue(account->skinServerUrl());
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    const QString address = dialog.textValue().trimmed();
    // The same rule as for sign-in servers: plain HTTP only to this machine.
    if (!address.isEmpty() && !AccountData::isSecureAuthServerUrl(QUrl(address))) {
        showNotice(this, tr("Skin server"), tr("The skin server address must start with https://."), QMessageBox::Warning);
        return;
    }
    if (address != account->skinServerUrl())
        account->setSkinServerUrl(address);
    if (address.isEmpty() || account->profileId().isEmpty() || m_skinServerCheck)
        return;
    m_skinServerAccount = account;
    m_skinServerCheck = std::make_shared<CustomSkinServerStep>(account->accountData(), true);
    connect(m_skinServerCheck.get(), &AuthStep::finished, this, &AccountListPage::skinServerCheckFinished, Qt::QueuedConnection);
    m_skinServerCheck->perform();
}

void AccountListPage::skinServerCheckFinished()
{
    const bool replaced = m_skinServerCheck && m_skinServerCheck->skinReplaced();
    m_skinServerCheck.reset();
    const MinecraftAccountPtr account = std::move(m_skinServerAccount);
    // The account's changed() saves the list and tells the views.
    if (account)
        Q_EMIT account->changed();
    m_listView->viewport()->update();
    if (replaced)
        showNotice(this, tr("Skin server"), tr("Fetched the skin from the custom skin server."), QMessageBox::Information);
    else
        showNotice(this, tr("Skin server"), tr("Could not fetch a skin from the server. The current skin was kept."), QMessageBox::Warning);
}

void AccountListPage::ShowContextMenu(const QPoint& pos)
{
    QMenu* menu = m_toolBar->createContextMenu(this, tr("Context menu"), m_listView);
    menu->exec(m_listView->mapToGlobal(pos));
    delete menu;
}

void AccountListPage::on_actionExportAccounts_triggered()
{
    if (!m_accounts || m_accounts->rowCount() == 0)
        return;
    QMessageBox* box = CustomMessageBox::selectable(this, tr("Export accounts"), tr("How should the accounts be exported?"),
                                                    QMessageBox::Question, QMessageBox::Cancel);
    box->setInformativeText(
        tr("Exported files can contain access and refresh tokens that let someone log in as you. Exporting without tokens is safe to "
           "back up or move to another launcher; Microsoft accounts will simply need to sign in again at the destination. Including "
           "tokens copies live credentials, so keep that file private."));
    QPushButton* withoutTokens = box->addButton(tr("Export without tokens (recommended)"), QMessageBox::AcceptRole);
    QPushButton* withTokens = box->addButton(tr("Include tokens…"), QMessageBox::DestructiveRole);
    box->setDefaultButton(withoutTokens);
    DialogRunner::exec(box);
    QAbstractButton* clicked = box->clickedButton();
    box->deleteLater();
    if (clicked != withoutTokens && clicked != withTokens)
        return;
    const bool includeTokens = clicked == withTokens;
    if (includeTokens) {
        QMessageBox* warning = CustomMessageBox::selectable(
            this, tr("Include sensitive tokens?"),
            tr("The exported file will contain live login tokens. Anyone who gets this file can access your accounts. Only continue if "
               "you will store it somewhere private.\n\nContinue?"),
            QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        const int answer = DialogRunner::exec(warning);
        warning->deleteLater();
        if (answer != QMessageBox::Yes)
            return;
    }
    QString path = FileDialogs::saveFile(this, tr("Export accounts"), QDir::home().filePath(QStringLiteral("tarvel-accounts.json")),
                                         tr("JSON files (*.json)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        path += QLatin1String(".json");
    const QString error = AccountTransfer::exportToFile(*m_accounts, path, includeTokens);
    if (!error.isEmpty()) {
        showNotice(this, tr("Export failed"), error, QMessageBox::Critical);
        return;
    }
    showNotice(this, tr("Accounts exported"), tr("%n account(s) exported.", nullptr, m_accounts->rowCount()), QMessageBox::Information);
}

void AccountListPage::on_actionImportAccounts_triggered()
{
    if (!m_accounts)
        return;
    const QDir home = QDir::home();
    QString folder = home.path();
    for (const QString& candidate : {QStringLiteral(".local/share/DudivezAravozuv"),
                                     QStringLiteral(".var/app/%1/data/DudivezAravozuv").arg(QLatin1String(kCorvaneFlatpakId)),
                                     QStringLiteral(".local/share/Trelwick"), QStringLiteral(".local/share/quorvik")}) {
        if (QFileInfo(home.filePath(candidate + QStringLiteral("/accounts.json"))).isFile()) {
            folder = home.filePath(candidate);
            break;
        }
    }
    const QString path = FileDialogs::openFile(this, tr("Import accounts"), folder, tr("JSON files (*.json)"));
    if (path.isEmpty())
        return;
    const AccountTransfer::ImportResult result = AccountTransfer::importFromFile(*m_accounts, path);
    if (!result.error.isEmpty()) {
        showNotice(this, tr("Import failed"), result.error, QMessageBox::Warning);
        return;
    }
    QStringList lines{tr("%n new account(s) imported.", nullptr, result.merged.added)};
    if (result.merged.updated > 0)
        lines.append(tr("%n existing account(s) updated.", nullptr, result.merged.updated));
    if (result.merged.kept > 0)
        lines.append(tr("%n already-signed-in account(s) kept as-is (the file had no tokens for them).", nullptr, result.merged.kept));
    if (result.merged.failed > 0)
        lines.append(tr("%n entry(ies) could not be read.", nullptr, result.merged.failed));
    showNotice(this, tr("Accounts imported"), lines.join(QLatin1Char('\n')), QMessageBox::Information);
}
