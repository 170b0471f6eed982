#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstddef>
#include <type_traits>

#include "AuthSession.h"
#include "BaseInstance.h"
#include "BaseProfilerFactory.h"
#include "LaunchMode.h"
#include "LaunchTask.h"
#include "MinecraftAccount.h"
#include "Task.h"

class QWidget;
class BaseProfiler;
class LaunchInteraction;

// One launch of one instance, from the request to the end of the game: checks the JVM
// arguments, chooses the account, signs it in again when needed, decides between online,
// offline and demo play, builds the session, has the instance make its launch task and runs
// it. Made by the application, which sets its fields, starts it with a queued start() and
// destroys it (later) when it finished. Dialogs go through the installed LaunchInteraction;
// without one nobody is asked. GUI thread only.
class LaunchController : public Task {
    Q_OBJECT
public:
    LaunchController();
    ~LaunchController() override;

    void setInstance(BaseInstance::Ptr instance) { m_instance = std::move(instance); }
    BaseInstance::Ptr instance() const { return m_instance; }
    void setLaunchMode(LaunchMode mode) { m_launchMode = mode; }
    LaunchMode launchMode() const { return m_launchMode; }
    void setProfiler(BaseProfilerFactoryPtr profiler) { m_profiler = std::move(profiler); }
    void setOfflineName(const QString& name) { m_offlineName = name; }
    void setAccountToUse(MinecraftAccountPtr account) { m_accountToUse = std::move(account); }
    void setTargetToJoin(MinecraftTargetPtr target) { m_targetToJoin = std::move(target); }
    // For the dialogs of the launch; the application moves it when windows open and close. The
    // window may still be closed and deleted while the launch runs: it is held guarded, and its
    // dialogs then get no parent. A template only because this layer cannot see QWidget: the
    // caller, which can, converts it.
    template <typename Widget>
    void setParentWidget(Widget* widget)
    {
        static_assert(std::is_base_of_v<QObject, Widget>, "the parent of a launch's dialogs is a widget");
        m_parentWidget = widget;
        m_parentGuard = widget;
    }
    void setParentWidget(std::nullptr_t)
    {
        m_parentWidget = nullptr;
        m_parentGuard.clear();
    }
    QWidget* parentWidget() const { return m_parentGuard ? m_parentWidget : nullptr; }

    LaunchTask::Ptr launchTask() const { return m_launcher; }
    // The session the launch was given, once it is decided.
    AuthSessionPtr session() const { return m_session; }
    MinecraftAccountPtr account() const { return m_accountToUse; }

    bool canAbort() const override;

Q_SIGNALS:
    // The launch is being prepared (may come more than once).
    void preparingLaunch();
    // The game process started; the launch task holds its process id.
    void gameProcessStarted();
    // The game's window was seen (or, where windows cannot be watched, its first output).
    void gameWindowReady();
    // The launch task (and with it the game) has ended; comes before anything about the end is shown or asked.
    void launchTaskEnded();

public Q_SLOTS:
    bool abort() override;

protected:
    void executeTask() override;

private:
    LaunchInteraction* interaction() const;
    // False when the launch ended (or its controller went away) while a question was open.
    static bool stillRunning(const QPointer<LaunchController>& self);
    // False when the launch ended during the account question; nothing more may be done then.
    bool decideAccount();
    void continueWithAccount();
    void launchWithoutAccount();
    // Ends the launch failed, first showing the user why (the box runs the event loop).
    void failVisibly(const QString& reason);
    void refreshAccount();
    void onAccountRefreshed();
    bool replaceAccount(const MinecraftAccountPtr& oldAccount, const MinecraftAccountPtr& newAccount);
    void launchOnline();
    void launchOffline(bool onlineGameFiles);
    void launchDemo();
    std::optional<QString> askPlayerName(const QString& proposed);
    void launchInstance();
    // Ends the launch, saying why, while an update moves the instance's files.
    bool refusedWhileUpdating();

    void onReadyForLaunch();
    // The profiler could not be started: the user is told why, and the launch ends.
    void abortForProfiler(const QString& reason);
    void onLaunchSucceeded();
    void onLaunchFailed(const QString& reason);
    void onLaunchAborted();
    void onGameProcessStarted();
    void checkGameWindow();
    void markGameWindowReady();

    BaseInstance::Ptr m_instance;
    LaunchMode m_launchMode = LaunchMode::Normal;
    BaseProfilerFactoryPtr m_profiler;
    QString m_offlineName;
    MinecraftAccountPtr m_accountToUse;
    MinecraftTargetPtr m_targetToJoin;
    // Only read while the guard still holds the same widget.
    QWidget* m_parentWidget = nullptr;
    QPointer<QObject> m_parentGuard;

    AuthSessionPtr m_session;
    LaunchTask::Ptr m_launcher;
    AuthFlow::Ptr m_refreshFlow;
    QTimer m_windowTimer;
    int m_windowChecks = 0;
    bool m_windowWatched = false;
    bool m_windowReady = false;
    bool m_profileSetupDone = false;
    // The user was asked to choose an account and chose none.
    bool m_accountDeclined = false;
    bool m_abortRequested = false;
    int m_reauthentications = 0;
};
