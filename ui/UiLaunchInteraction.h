/*
 * Declares the dialog-based side of LaunchInteraction. The class has no fields, so one call leaves
 * nothing behind for the next, and answers travel only through return values. A null parent is
 * allowed for the message boxes, which then use the active window.
 */
#pragma once

#include "LaunchInteraction.h"

// The user interface's one answer to a launch's questions, with or without a main window: a
// launch started from the command line asks through dialogs of its own.
class UiLaunchInteraction : public LaunchInteraction {
public:
    bool checkJvmArgs(const QString& jvmArgs, QWidget* parent) override;
    AccountChoice chooseAccount(const QString& message, QWidget* parent) override;
    // Null when the account is null or offline, or when no new sign-in came about.
    MinecraftAccountPtr signInAgain(const MinecraftAccountPtr& account, QWidget* parent) override;
    bool setUpProfile(const MinecraftAccountPtr& account, QWidget* parent) override;
    // nullopt when the dialog was cancelled.
    std::optional<QString> chooseOfflineName(const QString& message, const QString& proposedName, QWidget* parent) override;
    bool askToSignInAgain(const MinecraftAccountPtr& account, const QString& reason, QWidget* parent) override;
    NoAccountAnswer askWithoutAccount(const QString& reason, QWidget* parent) override;
    void showAccounts(QWidget* parent) override;
    void showLaunchError(const QString& reason, QWidget* parent) override;
    void showCrashAssistant(const BaseInstance::Ptr& instance,
                            const shared_qobject_ptr<LaunchTask>& launch,
                            const QString& reason,
                            QWidget* parent) override;
    bool askToLaunchAnyway(const QString& title, const QString& text) override;
    void showProgress(Task* task, QWidget* parent) override;
    // Does nothing without an instance; the launch may be null.
    void showConsole(const BaseInstance::Ptr& instance, const shared_qobject_ptr<LaunchTask>& launch) override;
    void hideLauncherWindows() override;
    // nullopt also when no shell services are installed.
    std::optional<bool> isGameWindowShown(qint64 pid) override;
};
