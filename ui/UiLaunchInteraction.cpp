#include "UiLaunchInteraction.h"

#include "dialogs/DialogRunner.h"
#include "dialogs/ProfileSelectDialog.h"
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
