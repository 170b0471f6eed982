#include "UiLaunchInteraction.h"

#include <QCoreApplication>

#include "dialogs/AuthlibLoginDialog.h"
#include "dialogs/ChooseOfflineNameDialog.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/MSALoginDialog.h"
#include "dialogs/ProfileSelectDialog.h"
#include "dialogs/ProfileSetupDialog.h"
#include "java/JavaCommon.h"

bool UiLaunchInteraction::checkJvmArgs(const QString& jvmArgs, QWidget* parent)
{
    return JavaCommon::checkJVMArgs(jvmArgs, parent);
}

LaunchInteraction::AccountChoice UiLaunchInteraction::chooseAccount(const QString& message, QWidget* parent)
{
    ProfileSelectDialog dialog(message, ProfileSelectDialog::GlobalDefaultCheckbox, parent);
    DialogRunner::exec(&dialog);
    AccountChoice choice;
    choice.account = dialog.selectedAccount();
    choice.useAsGlobalDefault = choice.account && dialog.useAsGlobalDefault();
    return choice;
}

MinecraftAccountPtr UiLaunchInteraction::signInAgain(const MinecraftAccountPtr& account, QWidget* parent)
{
    if (!account)
        return nullptr;
    switch (account->accountType()) {
        case AccountType::MSA:
            return MSALoginDialog::newAccount(parent);
        case AccountType::Authlib:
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
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.getUsername();
}
