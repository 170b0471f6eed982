/*
 * Lets the user create an account through a sign-in dialog or from a typed nickname, then leaves
 * the page. Both button handlers return quietly when there is no account or no account list;
 * otherwise they add the account, make it the default and call moveOn. The validator on the
 * nickname field decides whether the offline button can be pressed, and the last accepted nickname
 * is kept in the settings.
 */
#include "LoginWizardPage.h"

#include <QRegularExpressionValidator>
#include <QWizard>

#include "AccountList.h"
#include "ApplicationServices.h"
#include "dialogs/MSALoginDialog.h"
#include "settings/SettingsObject.h"
#include "ui_LoginWizardPage.h"

LoginWizardPage::LoginWizardPage(QWidget* parent) : BaseWizardPage(parent), ui(new Ui::LoginWizardPage)
{
    setObjectName(QStringLiteral("LoginWizardPage"));
    ui->setupUi(this);
    ui->offlineNameEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[A-Za-z0-9_]{3,16}$")), ui->offlineNameEdit));
    ui->offlineNameEdit->setText(Tarvel::services()->settings()->get(QStringLiteral("LastOfflinePlayerName")).toString());
    connect(ui->offlineNameEdit, &QLineEdit::returnPressed, ui->offlinePushButton, &QPushButton::click);
    // Filling the field from code does not emit textEdited, so the button state is set by hand
    // once.
    on_offlineNameEdit_textEdited(ui->offlineNameEdit->text());
}

LoginWizardPage::~LoginWizardPage()
{
    delete ui;
}

void LoginWizardPage::retranslate()
{
    ui->retranslateUi(this);
}

void LoginWizardPage::on_offlineNameEdit_textEdited(const QString&)
{
    ui->offlinePushButton->setEnabled(ui->offlineNameEdit->hasAcceptableInput());
}

void LoginWizardPage::moveOn()
{
    if (!wizard())
        return;
    // On the last page next() has nowhere to go, so the wizard is finished instead.
    if (wizard()->currentId() == wizard()->pageIds().constLast())
        wizard()->accept();
    else
        wizard()->next();
}

void LoginWizardPage::on_pushButton_clicked()
{
    QWizard* host = wizard();
    // The wizard is shown again before the result is looked at, so a cancelled sign-in returns to
    // this page.
    if (host)
        host->hide();
    const MinecraftAccountPtr account = MSALoginDialog::newAccount(nullptr);
    if (host)
        host->show();
    AccountList* accounts = Tarvel::services()->accounts();
    if (!account || !accounts)
        return;
    accounts->addAccount(account);
    accounts->setDefaultAccount(account);
    moveOn();
}

void LoginWizardPage::on_offlinePushButton_clicked()
{
    const QString name = ui->offlineNameEdit->text();
    AccountList* accounts = Tarvel::services()->accounts();
    if (name.isEmpty() || !ui->offlineNameEdit->hasAcceptableInput() || !accounts)
        return;
    const MinecraftAccountPtr account = MinecraftAccount::createOffline(name);
    if (!account)
        return;
    // Offline sign-in only fills in the profile; it is not waited for.
    if (auto task = account->login())
        task->start();
    accounts->addAccount(account);
    accounts->setDefaultAccount(account);
    Tarvel::services()->settings()->set(QStringLiteral("LastOfflinePlayerName"), name);
    moveOn();
}
