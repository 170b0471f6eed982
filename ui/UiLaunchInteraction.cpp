/*
 * Puts a launch's questions to the player as dialogs and turns the outcome into plain return
 * values. Message boxes are heap objects that run through DialogRunner and are released with
 * deleteLater once the answer is read. What needs the application itself, such as the settings,
 * the console window or the state of a game window, goes through Tarvel::shellServices(), which
 * may be null and is checked at each use. Nothing is kept between calls.
 */
#include "UiLaunchInteraction.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QWidget>

#include "LaunchTask.h"
#include "ShellServices.h"
#include "Task.h"
#include "dialogs/AuthlibLoginDialog.h"
#include "dialogs/ChooseOfflineNameDialog.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/MSALoginDialog.h"
#include "dialogs/ProfileSelectDialog.h"
#include "dialogs/ProfileSetupDialog.h"
#include "dialogs/ProgressDialog.h"
#include "java/JavaCommon.h"
#include "pages/instance/LogUpload.h"

namespace {

QString tr(const char* text)
{
    // The context is LaunchController, not this class: translations are looked up by context and
    // text together, so another context here would leave these texts in English. Texts of the
    // UiLaunchInteraction context call translate directly instead.
    return QCoreApplication::translate("LaunchController", text);
}

int runBox(QWidget* parent,
           const QString& title,
           const QString& text,
           QMessageBox::Icon icon,
           QMessageBox::StandardButtons buttons,
           QMessageBox::StandardButton defaultButton)
{
    QMessageBox* box = CustomMessageBox::selectable(parent, title, text, icon, buttons, defaultButton);
    const int answer = DialogRunner::exec(box);
    // Deletion waits for the event loop, so events still queued for the box find it alive.
    box->deleteLater();
    return answer;
}

// A box needs a parent for its lifetime; without a window the active one serves.
QWidget* boxParent(QWidget* parent)
{
    return parent ? parent : QApplication::activeWindow();
}

}  // namespace

bool UiLaunchInteraction::checkJvmArgs(const QString& jvmArgs, QWidget* parent)
{
    return JavaCommon::checkJVMArgs(jvmArgs, boxParent(parent));
}

LaunchInteraction::AccountChoice UiLaunchInteraction::chooseAccount(const QString& message, QWidget* parent)
{
    ProfileSelectDialog dialog(message, ProfileSelectDialog::GlobalDefaultCheckbox, parent);
    // The result of the run is not looked at: the choice rests on selectedAccount alone, and a
    // null account means that none was chosen.
    DialogRunner::exec(&dialog);
    AccountChoice choice;
    choice.account = dialog.selectedAccount();
    // The default flag can only be true together with an account, so a caller never makes "no
    // account" the default.
    choice.useAsGlobalDefault = choice.account && dialog.useAsGlobalDefault();
    return choice;
}

MinecraftAccountPtr UiLaunchInteraction::signInAgain(const MinecraftAccountPtr& account, QWidget* parent)
{
    if (!account)
        return nullptr;
    // The account type picks the dialog. An offline account has no server to sign in to and falls
    // through to null, the same answer as a sign-in that was given up.
    switch (account->accountType()) {
        case AccountType::MSA:
            return MSALoginDialog::newAccount(parent);
        case AccountType::Authlib:
            // The known server address and profile name are filled in, which also puts the focus
            // on the password field. The result is a new account object; the one passed in is not
            // changed here.
            return AuthlibLoginDialog::newAccount(
                parent, QCoreApplication::translate("UiLaunchInteraction", "Reauthenticate %1").arg(account->profileName()),
                account->authServerUrl(), account->profileName());
        case AccountType::Offline:
            break;
    }
    return nullptr;
}

bool UiLaunchInteraction::setUpProfile(const MinecraftAccountPtr& account, QWidget* parent)
{
    ProfileSetupDialog dialog(account, parent);
    return DialogRunner::exec(&dialog) == QDialog::Accepted;
}

std::optional<QString> UiLaunchInteraction::chooseOfflineName(const QString& message, const QString& proposedName, QWidget* parent)
{
    ChooseOfflineNameDialog dialog(message, parent);
    dialog.setWindowTitle(QCoreApplication::translate("UiLaunchInteraction", "Player name"));
    dialog.setUsername(proposedName);
    // A cancelled dialog gives nullopt, which stays distinct from whatever text an accepted one
    // returns.
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.getUsername();
}

bool UiLaunchInteraction::askToSignInAgain(const MinecraftAccountPtr& account, const QString& reason, QWidget* parent)
{
    Q_UNUSED(account)
    const QString text = reason + QStringLiteral("\n\n") + tr("Do you want to sign in again?");
    // Only an explicit Yes counts; any other way out of the box means no.
    return runBox(boxParent(parent), tr("Sign-in failed"), text, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::Yes) == QMessageBox::Yes;
}

LaunchInteraction::NoAccountAnswer UiLaunchInteraction::askWithoutAccount(const QString& reason, QWidget* parent)
{
    QMessageBox* box = CustomMessageBox::selectable(boxParent(parent), tr("Error"), reason, QMessageBox::Warning, QMessageBox::Cancel,
                                                    QMessageBox::Cancel);
    // The two added buttons have no standard button value of their own, so the answer is read from
    // clickedButton and not from the result of the run.
    QPushButton* accounts = box->addButton(tr("Manage Accounts"), QMessageBox::AcceptRole);
    accounts->setObjectName(QStringLiteral("manageAccountsButton"));
    QPushButton* offline = box->addButton(tr("Play Offline"), QMessageBox::AcceptRole);
    offline->setObjectName(QStringLiteral("playOfflineButton"));
    // Replaces the Cancel default given above, so that Enter leads to the accounts.
    box->setDefaultButton(accounts);
    DialogRunner::exec(box);
    const QAbstractButton* clicked = box->clickedButton();
    box->deleteLater();
    if (clicked == accounts)
        return NoAccountAnswer::ManageAccounts;
    if (clicked == offline)
        return NoAccountAnswer::PlayOffline;
    // Reached by Cancel and also when the box was closed without a button, where clicked matches
    // neither pointer.
    return NoAccountAnswer::Cancel;
}

void UiLaunchInteraction::showAccounts(QWidget* parent)
{
    if (auto* shell = Tarvel::shellServices())
        shell->ShowGlobalSettings(boxParent(parent), QStringLiteral("accounts"));
}

void UiLaunchInteraction::showLaunchError(const QString& reason, QWidget* parent)
{
    runBox(boxParent(parent), tr("Error"), reason, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok);
}

void UiLaunchInteraction::showCrashAssistant(const BaseInstance::Ptr& instance,
                                             const shared_qobject_ptr<LaunchTask>& launch,
                                             const QString& reason,
                                             QWidget* parent)
{
    const QString name = instance ? instance->name() : QString();
    // Both values go in with one arg() call, which fills the places in a single pass: an instance
    // named "Pack %2" keeps its name instead of having the reason put into it.
    QMessageBox* box = CustomMessageBox::selectable(boxParent(parent), tr("Crash Assistant"), tr("%1 stopped: %2").arg(name, reason),
                                                    QMessageBox::Information, QMessageBox::Close, QMessageBox::Close);
    box->setInformativeText(
        tr("The console of the instance holds the whole log of the launch and of the game; the lines that explain the crash "
           "are usually near its end, in red. Upload the log when you ask for help."));
    // The log of the launch that failed, which its task still holds.
    const QString log = launch && launch->getLogModel() ? launch->getLogModel()->toPlainText() : QString();
    // Stays null when there is no log, so the box then offers only the console and Close.
    QPushButton* upload = nullptr;
    if (!log.isEmpty()) {
        upload = box->addButton(tr("Upload Log"), QMessageBox::ActionRole);
        upload->setObjectName(QStringLiteral("uploadLogButton"));
    }
    QPushButton* console = box->addButton(tr("Open Console"), QMessageBox::ActionRole);
    console->setObjectName(QStringLiteral("openConsoleButton"));
    box->setDefaultButton(console);
    DialogRunner::exec(box);
    const QAbstractButton* clicked = box->clickedButton();
    box->deleteLater();
    // The null check matters: with no log and a box closed without a button, upload and clicked
    // would both be null, compare equal and start an upload of nothing.
    if (upload && clicked == upload) {
        // The console's own road: the same confirmation, truncation question and censoring, and
        // the link on the clipboard.
        LogUpload::upload(tr("Minecraft Log"), log, boxParent(parent));
    } else if (clicked == console) {
        showConsole(instance, launch);
    }
}

bool UiLaunchInteraction::askToLaunchAnyway(const QString& title, const QString& text)
{
    // No is the default here, unlike in askToSignInAgain, so a hasty Enter does not launch. There
    // is no parent argument, hence the active window, if there is one.
    return runBox(boxParent(nullptr), title, text, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void UiLaunchInteraction::showProgress(Task* task, QWidget* parent)
{
    if (!task)
        return;
    ProgressDialog dialog(parent);
    dialog.execWithTask(task);
}

void UiLaunchInteraction::showConsole(const BaseInstance::Ptr& instance, const shared_qobject_ptr<LaunchTask>& launch)
{
    if (!instance)
        return;
    // The launch is set before the window is opened on its console page. A null launch leaves the
    // instance's setting alone and still opens the window.
    if (launch)
        instance->setConsoleLaunch(launch);
    if (auto* shell = Tarvel::shellServices())
        shell->showInstanceWindow(instance, QStringLiteral("console"));
}

void UiLaunchInteraction::hideLauncherWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The type must be exactly Qt::Window: dialogs, popups and tool tips are top-level widgets
        // too, but have other types and are left alone. Windows are minimised and not closed, so
        // the player can bring them back.
        if (window->isVisible() && !window->isMinimized() && window->windowType() == Qt::Window)
            window->showMinimized();
    }
}

std::optional<bool> UiLaunchInteraction::isGameWindowShown(qint64 pid)
{
    auto* shell = Tarvel::shellServices();
    // Without services the answer is "cannot be told", not "not shown"; callers must keep the two
    // apart.
    return shell ? shell->isGameWindowShown(pid) : std::nullopt;
}
