#pragma once

#include <QString>
#include <optional>

#include "BaseInstance.h"
#include "MinecraftAccount.h"

class QWidget;
class Task;

// What a launch asks the user and which windows it opens. The user interface installs its own
// (through the application services), also for a launch from the command line; without one (tools,
// tests) no dialog opens and each question gets the answer that needs nobody at the screen. The
// parent widget is the one the controller was given, possibly null.
class LaunchInteraction {
public:
    struct AccountChoice {
        MinecraftAccountPtr account;
        bool useAsGlobalDefault = false;
    };
    // What the user wants when there is no account to launch with.
    enum class NoAccountAnswer { Cancel, ManageAccounts, PlayOffline };

    virtual ~LaunchInteraction() = default;

    // Whether the JVM arguments may be used; false once the user was told what is wrong.
    virtual bool checkJvmArgs(const QString& jvmArgs, QWidget* parent);
    // The account to launch with, asked when nothing chose one; none ends the launch.
    virtual AccountChoice chooseAccount(const QString& message, QWidget* parent);
    // No account to launch with: the reason, and the ways on. Without anybody to ask, none.
    virtual NoAccountAnswer askWithoutAccount(const QString& reason, QWidget* parent);
    // Opens the accounts page. Where it is a dialog of its own, returns once it is closed.
    virtual void showAccounts(QWidget* parent);
    // A launch that ended before its game could start, for a reason the user has not been shown.
    virtual void showLaunchError(const QString& reason, QWidget* parent);
    // After a failed refresh: whether the user wants to sign the account in again.
    virtual bool askToSignInAgain(const MinecraftAccountPtr& account, const QString& reason, QWidget* parent);
    // The account signed in anew, or null.
    virtual MinecraftAccountPtr signInAgain(const MinecraftAccountPtr& account, QWidget* parent);
    // Lets the user make a game profile for an account without one; false cancels the launch.
    virtual bool setUpProfile(const MinecraftAccountPtr& account, QWidget* parent);
    // The player name of an offline or demo game; none cancels the launch.
    virtual std::optional<QString> chooseOfflineName(const QString& message, const QString& proposedName, QWidget* parent);
    // A yes-or-no question before the game starts, such as a warning about free memory: true
    // goes on with the launch. Without anybody to ask the launch goes on.
    virtual bool askToLaunchAnyway(const QString& title, const QString& text);
    virtual void showProgress(Task* task, QWidget* parent);
    // The instance's console, showing the log of the given launch: with two copies running, the
    // one this is shown for may not be the newest.
    virtual void showConsole(const BaseInstance::Ptr& instance, const shared_qobject_ptr<LaunchTask>& launch);
    // After a failed launch, with the crash assistant turned on. The launch is the one that failed:
    // the instance's newest may be another copy of it.
    virtual void showCrashAssistant(const BaseInstance::Ptr& instance,
                                    const shared_qobject_ptr<LaunchTask>& launch,
                                    const QString& reason,
                                    QWidget* parent);
    // The game's window showed and the launcher should get out of the way.
    virtual void hideLauncherWindows();
    // Whether a top-level window of that process is on the screen; none when this cannot be told.
    virtual std::optional<bool> isGameWindowShown(qint64 pid);

    // The warning for JVM arguments that set what the launcher sets itself (heap sizes,
    // PermGen) or ask for a Java version; empty when they are fine.
    static QString jvmArgsProblem(const QString& jvmArgs);

    // The installed interaction, or the one that asks nobody.
    static LaunchInteraction* current();
};
