/*
 * Takes one launch from the user's request to the end of the game: it settles the account, builds
 * an AuthSession and hands it to a LaunchTask. executeTask leads through decideAccount and
 * continueWithAccount to launchOnline, launchOffline or launchDemo, which meet in launchInstance;
 * from there the task's signals drive the profiler, the window watch and the ending. A question to
 * the user can run the event loop, so code that goes on after one first asks stillRunning with a
 * guard taken before it. The chosen account, the session and the launch task are members that
 * later steps read.
 */
#include "LaunchController.h"

#include <QDebug>
#include <QPointer>

#include "AccountList.h"
#include "ApplicationServices.h"
#include "BaseProfiler.h"
#include "LaunchInteraction.h"

namespace {

// Every game window shows within two minutes or is not waited for.
constexpr int kWindowCheckIntervalMs = 250;
// 120000 / 250 gives 480 checks; the tick after the last one stops the timer.
constexpr int kMaxWindowChecks = 120000 / kWindowCheckIntervalMs;
// A sign-in that keeps failing right after the user signed in again is not asked about for ever.
constexpr int kMaxReauthentications = 3;

// Gives the fallback when there is no settings object or the key was not registered in it. A
// registered key gives its own value, even an empty one.
QVariant settingOr(const SettingsObjectPtr& settings, const QString& key, const QVariant& fallback)
{
    if (!settings || !settings->getSetting(key))
        return fallback;
    return settings->get(key);
}

SettingsObjectPtr globalSettings()
{
    Tarvel::ApplicationServices* services = Tarvel::services();
    return services ? services->settings() : nullptr;
}

AccountList* accountList()
{
    Tarvel::ApplicationServices* services = Tarvel::services();
    return services ? services->accounts() : nullptr;
}

}  // namespace

LaunchController::LaunchController() : Task()
{
    m_windowTimer.setInterval(kWindowCheckIntervalMs);
    connect(&m_windowTimer, &QTimer::timeout, this, &LaunchController::checkGameWindow);
}

LaunchController::~LaunchController() = default;

LaunchInteraction* LaunchController::interaction() const
{
    return LaunchInteraction::current();
}

void LaunchController::executeTask()
{
    // Set by abort() while the task was still inactive; the abort is reported here, once the task
    // runs.
    if (m_abortRequested) {
        emitAborted();
        return;
    }
    if (!m_instance) {
        failVisibly(tr("No instance specified!"));
        return;
    }
    // Said before any question; asked again as the game's launch is made.
    if (refusedWhileUpdating())
        return;
    Q_EMIT preparingLaunch();

    // Taken before the question, because afterwards this object may be gone and only the guard can
    // tell.
    const QPointer<LaunchController> self(this);
    const QString jvmArgs = settingOr(m_instance->settings(), QStringLiteral("JvmArgs"), QString()).toString();
    const bool jvmArgsFine = interaction()->checkJvmArgs(jvmArgs, parentWidget());
    if (!stillRunning(self))
        return;
    if (!jvmArgsFine) {
        emitFailed(tr("Invalid Java arguments specified. Please fix this first."));
        return;
    }
    if (!decideAccount())
        return;
    continueWithAccount();
}

// Looks at the guard before anything else. On false the caller must return at once without
// touching a member, and without reporting an ending, since the launch has already ended or is
// destroyed.
bool LaunchController::stillRunning(const QPointer<LaunchController>& self)
{
    // A question's dialog runs the event loop: the launch may have been aborted meanwhile, and
    // its owner may even have destroyed it.
    if (!self)
        return false;
    if (self->isRunning())
        return true;
    qDebug() << "The launch ended while it waited for an answer; it goes no further";
    return false;
}

// Returns false only when the launch ended during the question. True does not promise an account:
// m_accountToUse may still be null, which continueWithAccount handles.
bool LaunchController::decideAccount()
{
    if (m_accountToUse)
        return true;
    AccountList* accounts = accountList();
    if (!accounts)
        return true;

    // The instance's own account first, when it names one that still exists.
    const SettingsObjectPtr instanceSettings = m_instance->settings();
    if (settingOr(instanceSettings, QStringLiteral("UseAccountForInstance"), false).toBool()) {
        const QString profileId = settingOr(instanceSettings, QStringLiteral("InstanceAccountId"), QString()).toString();
        // An empty id counts as not found, so the choice falls through to the steps below instead
        // of matching an account that has no profile yet.
        const int row = profileId.isEmpty() ? -1 : accounts->findAccountByProfileId(profileId);
        if (row >= 0) {
            m_accountToUse = accounts->at(row);
            return true;
        }
    }

    // Takes the default account, or the sole account when no default is set. With two accounts and
    // no default the user is asked.
    if (settingOr(globalSettings(), QStringLiteral("AutoSelectAccount"), true).toBool()) {
        m_accountToUse = accounts->defaultAccount();
        if (!m_accountToUse && accounts->rowCount() == 1)
            m_accountToUse = accounts->at(0);
        if (m_accountToUse)
            return true;
    }

    if (accounts->rowCount() == 0)
        return true;
    const QPointer<LaunchController> self(this);
    const LaunchInteraction::AccountChoice choice =
        interaction()->chooseAccount(tr("Select an account to launch %1 with.").arg(m_instance->name()), parentWidget());
    if (!stillRunning(self))
        return false;
    // Remembered so that launchWithoutAccount does not follow one declined question with another.
    // An offline or demo launch still goes on without an account.
    if (!choice.account) {
        m_accountDeclined = true;
        return true;
    }
    m_accountToUse = choice.account;
    if (choice.useAsGlobalDefault) {
        // Looked up again: the question ran the event loop.
        if (AccountList* list = accountList())
            list->setDefaultAccount(choice.account);
    }
    return true;
}

// Picks the way to launch. The offline and demo modes are tested before the account, so they work
// without one and start no sign-in.
void LaunchController::continueWithAccount()
{
    if (!isRunning())
        return;
    if (m_launchMode == LaunchMode::Offline || m_instance->isForceOfflineSession()) {
        launchOffline(false);
        return;
    }
    if (m_launchMode == LaunchMode::Demo) {
        launchDemo();
        return;
    }
    if (!m_accountToUse) {
        launchWithoutAccount();
        return;
    }
    // An offline account has no online session to give; its game files come as any launch's.
    if (m_accountToUse->accountType() == AccountType::Offline) {
        launchOffline(true);
        return;
    }
    refreshAccount();
}

// Reached in a normal launch without an account. It ends the launch, turns it into an offline one,
// or goes back to continueWithAccount once an account exists.
void LaunchController::launchWithoutAccount()
{
    const QString reason = tr("No account was chosen to launch with. Add an account, or launch offline.");
    // Declining the choice is the user's own answer: nothing more to tell.
    if (m_accountDeclined) {
        emitFailed(reason);
        return;
    }
    const QPointer<LaunchController> self(this);
    const LaunchInteraction::NoAccountAnswer answer = interaction()->askWithoutAccount(reason, parentWidget());
    if (!stillRunning(self))
        return;
    switch (answer) {
        case LaunchInteraction::NoAccountAnswer::PlayOffline:
            // As with an offline account: the game files still come as any launch's.
            launchOffline(true);
            return;
        case LaunchInteraction::NoAccountAnswer::ManageAccounts:
            interaction()->showAccounts(parentWidget());
            if (!stillRunning(self))
                return;
            // Where the accounts page waited for the user, an account added there plays at once.
            if (!decideAccount())
                return;
            // Going on without an account would lead straight back to this question, so the launch
            // fails instead.
            if (m_accountToUse) {
                continueWithAccount();
                return;
            }
            emitFailed(reason);
            return;
        case LaunchInteraction::NoAccountAnswer::Cancel:
            break;
    }
    emitFailed(reason);
}

// Shows the reason first and fails afterwards. The dialog can outlive the launch, so callers must
// return after this call without using members.
void LaunchController::failVisibly(const QString& reason)
{
    const QPointer<LaunchController> self(this);
    interaction()->showLaunchError(reason, parentWidget());
    if (!stillRunning(self))
        return;
    emitFailed(reason);
}

void LaunchController::refreshAccount()
{
    const MinecraftAccountPtr account = m_accountToUse;
    // A custom server's token is checked before every launch: the server may have ended it at any
    // time. An account that lacked the game is asked again, in case it has been bought since.
    const bool checkFirst = account->accountType() == AccountType::Authlib || account->accountState() == AccountState::NotOwned;
    // Goes straight to the result when the account has no refresh running and needs none. A
    // profile just set up forces a refresh, because the account does not know of it yet.
    if (!account->isActive() && !account->shouldRefresh() && !m_profileSetupDone && !checkFirst) {
        onAccountRefreshed();
        return;
    }
    setStatus(tr("Refreshing account..."));
    // The flow already running on the account, or a new one.
    m_refreshFlow = account->refresh();
    // Listens to finished and not to succeeded: onAccountRefreshed judges by the account's state,
    // whichever way the flow ended.
    connect(m_refreshFlow.get(), &Task::finished, this, &LaunchController::onAccountRefreshed);
    // A flow the account was already running is only joined; starting it again would run it twice.
    if (m_refreshFlow->getState() != Task::State::Running)
        m_refreshFlow->start();
}

// Runs after a refresh, or directly from refreshAccount when none was needed, so the flow may be
// null. The account must own the game, be online and have a profile, tested in that order, before
// launchOnline is called.
void LaunchController::onAccountRefreshed()
{
    if (m_refreshFlow) {
        m_refreshFlow->disconnect(this);
        m_refreshFlow.reset();
    }
    if (!isRunning())
        return;

    const MinecraftAccountPtr account = m_accountToUse;
    if (account->accountState() == AccountState::NotOwned) {
        // Signing in again would only say the same; the demo still plays when asked for.
        failVisibly(tr("This account cannot play online: %1").arg(account->lastError()));
        return;
    }
    if (account->accountState() != AccountState::Online) {
        const QString reason = account->lastError().isEmpty()
                                   ? tr("The account %1 could not be signed in.").arg(account->profileName())
                                   : tr("The account %1 could not be signed in: %2").arg(account->profileName(), account->lastError());
        const QPointer<LaunchController> self(this);
        // The count grows only when a new sign-in gave an account. After three of those, a further
        // failure is shown as an error without another question.
        if (m_reauthentications < kMaxReauthentications) {
            const bool again = interaction()->askToSignInAgain(account, reason, parentWidget());
            if (!stillRunning(self))
                return;
            const MinecraftAccountPtr fresh = again ? interaction()->signInAgain(account, parentWidget()) : nullptr;
            if (!stillRunning(self))
                return;
            if (fresh) {
                ++m_reauthentications;
                // The list is updated before the launch goes on, so the new account stands in for
                // the old one there too.
                replaceAccount(account, fresh);
                m_accountToUse = fresh;
                if (!decideAccount())
                    return;
                continueWithAccount();
                return;
            }
            // The user saw the reason in the question and declined, or gave up signing in.
            emitFailed(reason);
            return;
        }
        failVisibly(reason);
        return;
    }

    if (account->profileId().isEmpty()) {
        // Only the game's own services make profiles, for Microsoft accounts: the setup would hand
        // them a custom server's token.
        if (m_profileSetupDone || account->accountType() != AccountType::MSA) {
            // A profile still missing after the setup and its refresh ends the launch here;
            // offering the setup again could go on without end.
            failVisibly(tr("The account %1 has no game profile.").arg(account->profileName()));
            return;
        }
        const QPointer<LaunchController> self(this);
        const bool profileMade = interaction()->setUpProfile(account, parentWidget());
        if (!stillRunning(self))
            return;
        if (!profileMade) {
            qWarning() << "The launch of" << m_instance->id() << "needs a game profile for the account, and none was made.";
            emitAborted();
            return;
        }
        // Making the profile does not bring it into the account: a refresh does.
        m_profileSetupDone = true;
        refreshAccount();
        return;
    }
    launchOnline();
}

// Puts the new account in the old one's place in the list and hands on its role as default.
// Returns false only when there is no list.
bool LaunchController::replaceAccount(const MinecraftAccountPtr& oldAccount, const MinecraftAccountPtr& newAccount)
{
    AccountList* accounts = accountList();
    if (!accounts)
        return false;
    // Asked before the removal, since the old account cannot be relied on to be the default once
    // it has left the list.
    const bool wasDefault = accounts->defaultAccount() == oldAccount;
    int row = -1;
    for (int i = 0; i < accounts->rowCount(); ++i) {
        if (accounts->at(i) == oldAccount) {
            row = i;
            break;
        }
    }
    // The list may hold another object for the same account, so the profile id is tried when the
    // pointer is not found. An empty id is skipped, as it identifies nobody.
    if (row < 0 && !oldAccount->profileId().isEmpty())
        row = accounts->findAccountByProfileId(oldAccount->profileId());
    if (row >= 0)
        accounts->removeAccount(row);
    accounts->addAccount(newAccount);
    if (wasDefault)
        accounts->setDefaultAccount(newAccount);
    return true;
}

void LaunchController::launchOnline()
{
    m_session = std::make_shared<AuthSession>();
    m_accountToUse->fillSession(m_session);
    // Set after fillSession, so the mode chosen here is the one that counts.
    m_session->launchMode = AuthSession::Online;
    launchInstance();
}

// Gives no name when the user declined, when the name is only spaces, or when the launch ended
// meanwhile. Callers tell these apart with a guard of their own before they report an abort.
std::optional<QString> LaunchController::askPlayerName(const QString& proposed)
{
    const QPointer<LaunchController> self(this);
    const std::optional<QString> chosen =
        interaction()->chooseOfflineName(tr("Choose your offline mode player name."), proposed, parentWidget());
    // The caller looks again whether the launch still runs; nothing of it is touched here.
    if (!stillRunning(self) || !chosen || chosen->trimmed().isEmpty())
        return std::nullopt;
    if (const SettingsObjectPtr settings = globalSettings(); settings && settings->getSetting(QStringLiteral("LastOfflinePlayerName")))
        settings->set(QStringLiteral("LastOfflinePlayerName"), *chosen);
    return chosen;
}

// The name comes from the preset offline name, else from an offline account, else from the user.
// An online account's name only serves as a proposal when no earlier offline name is stored.
// onlineGameFiles is passed on in the session.
void LaunchController::launchOffline(bool onlineGameFiles)
{
    const bool offlineAccount = m_accountToUse && m_accountToUse->accountType() == AccountType::Offline;
    const QString accountName = m_accountToUse ? m_accountToUse->profile().name : QString();

    QString name;
    if (!m_offlineName.isEmpty()) {
        name = m_offlineName;
    } else if (offlineAccount && !accountName.isEmpty()) {
        name = accountName;
    } else {
        QString proposed = settingOr(globalSettings(), QStringLiteral("LastOfflinePlayerName"), QString()).toString();
        if (proposed.isEmpty())
            proposed = accountName;
        const QPointer<LaunchController> self(this);
        const std::optional<QString> chosen = askPlayerName(proposed);
        if (!stillRunning(self))
            return;
        if (!chosen) {
            qWarning() << "The offline launch of" << m_instance->id() << "got no player name.";
            emitAborted();
            return;
        }
        name = *chosen;
    }

    // Never the online account's tokens: an offline game gets none.
    m_session = std::make_shared<AuthSession>();
    m_session->playerName = name;
    // The account's id goes only with the account's own name. If an offline account is called Alex
    // but the preset name is Sam, the id is derived from Sam.
    m_session->profileId = offlineAccount && accountName == name ? m_accountToUse->profileId() : MinecraftAccount::uuidFromUsername(name);
    m_session->userType = QStringLiteral("legacy");
    m_session->launchMode = AuthSession::Offline;
    m_session->onlineGameFiles = onlineGameFiles;
    launchInstance();
}

// Uses the account's session when it has a player name. Otherwise it makes an identity from the
// preset name or one the user gives, with an id derived from that name.
void LaunchController::launchDemo()
{
    m_session = std::make_shared<AuthSession>();
    if (m_accountToUse)
        m_accountToUse->fillSession(m_session);
    // Also true without an account, as the new session was then not filled.
    if (m_session->playerName.isEmpty()) {
        QString name = m_offlineName;
        if (name.isEmpty()) {
            const QPointer<LaunchController> self(this);
            const std::optional<QString> chosen =
                askPlayerName(settingOr(globalSettings(), QStringLiteral("LastOfflinePlayerName"), QString()).toString());
            if (!stillRunning(self))
                return;
            if (!chosen) {
                qWarning() << "The demo launch of" << m_instance->id() << "got no player name.";
                emitAborted();
                return;
            }
            name = *chosen;
        }
        m_session->playerName = name;
        m_session->profileId = MinecraftAccount::uuidFromUsername(name);
        m_session->userType = QStringLiteral("legacy");
    }
    // Set last for both ways of filling the session, so an account's session becomes a demo one
    // too.
    m_session->launchMode = AuthSession::Demo;
    launchInstance();
}

// True means the launch was refused and already ended through failVisibly, so the caller must
// return and leave the members alone.
bool LaunchController::refusedWhileUpdating()
{
    if (!m_instance->isUpdating())
        return false;
    failVisibly(tr("The instance %1 is being updated: its files are being moved. Launch it again once the update has ended.")
                    .arg(m_instance->name()));
    return true;
}

void LaunchController::launchInstance()
{
    // Every launch passes here, after its questions, which an update may have begun during.
    if (refusedWhileUpdating())
        return;
    setStatus(tr("Launching..."));
    // Kept in a member because the window check, the profiler and abort() all need the task after
    // this method has returned.
    m_launcher = m_instance->createLaunchTask(m_session, m_targetToJoin);
    if (!m_launcher) {
        failVisibly(tr("Couldn't instantiate a launcher."));
        return;
    }
    LaunchTask* task = m_launcher.get();
    // Connected before start(), so a signal sent while the task starts is not lost.
    connect(task, &LaunchTask::readyForLaunch, this, &LaunchController::onReadyForLaunch);
    connect(task, &Task::succeeded, this, &LaunchController::onLaunchSucceeded);
    connect(task, &Task::failed, this, &LaunchController::onLaunchFailed);
    connect(task, &Task::aborted, this, &LaunchController::onLaunchAborted);
    connect(task, &LaunchTask::requestProgress, this, [this](Task* step) {
        // A step asks before it starts its work; a progress dialog opened right here would run its
        // own event loop inside the request and keep the step from ever starting.
        const QPointer<Task> guarded(step);
        QMetaObject::invokeMethod(
            this,
            [this, guarded] {
                // The queued call runs later, when the step may be finished or destroyed; no
                // dialog is opened for it then.
                if (guarded && guarded->isRunning())
                    interaction()->showProgress(guarded, parentWidget());
            },
            Qt::QueuedConnection);
    });
    connect(task, &LaunchTask::gameProcessStarted, this, &LaunchController::onGameProcessStarted);
    // Stands in for the window check: where the window cannot be watched, the first output counts
    // as the game being ready.
    connect(task, &LaunchTask::firstGameOutput, this, [this] {
        if (!m_windowWatched)
            markGameWindowReady();
    });
    propagateFromOther(task);
    task->start();
}

// The launch task waits here until proceed() is called. Without a profiler that happens at once;
// with one, its readyToLaunch signal decides.
void LaunchController::onReadyForLaunch()
{
    if (!m_profiler) {
        m_launcher->proceed();
        return;
    }
    QString error;
    if (!m_profiler->check(&error)) {
        abortForProfiler(tr("Couldn't start the profiler: %1").arg(error));
        return;
    }
    BaseProfiler* profiler = m_profiler->createProfiler(m_instance.get(), this);
    // Both handlers are connected before beginProfiling, which sends its signal before it returns.
    // They use deleteLater because the profiler is still in the middle of sending that signal.
    connect(profiler, &BaseProfiler::readyToLaunch, this, [this, profiler](const QString& message) {
        profiler->deleteLater();
        if (!m_launcher)
            return;
        m_launcher->onLogLine(message, MessageLevel::Launcher);
        m_launcher->proceed();
    });
    connect(profiler, &BaseProfiler::abortLaunch, this, [this, profiler](const QString& message) {
        profiler->deleteLater();
        if (!m_launcher)
            return;
        abortForProfiler(message);
    });
    profiler->beginProfiling(m_launcher.get());
}

// Logs and shows the reason, then aborts the launch task. This launch's own ending is not reported
// here: it comes through onLaunchAborted when the task says it was aborted.
void LaunchController::abortForProfiler(const QString& reason)
{
    m_launcher->onLogLine(reason, MessageLevel::Error);
    // The game waits for the profiler meanwhile; the user asked for one and learns why it is missing.
    const QPointer<LaunchController> self(this);
    interaction()->showLaunchError(reason, parentWidget());
    if (!stillRunning(self) || !m_launcher)
        return;
    m_launcher->abort();
}

void LaunchController::onGameProcessStarted()
{
    Q_EMIT gameProcessStarted();
    if (settingOr(m_instance->settings(), QStringLiteral("ShowConsole"), false).toBool())
        interaction()->showConsole(m_instance, m_launcher);

    const qint64 pid = m_launcher ? m_launcher->pid() : -1;
    // Asked once to learn whether there is an answer at all; the answer itself is left to the
    // timer. Without one the timer does not start, and the first game output is used instead.
    if (pid > 0 && interaction()->isGameWindowShown(pid).has_value()) {
        m_windowWatched = true;
        m_windowChecks = 0;
        m_windowTimer.start();
    }
}

void LaunchController::checkGameWindow()
{
    const qint64 pid = m_launcher ? m_launcher->pid() : -1;
    // Also stops when the task no longer has a process id. Running out of checks ends the watch
    // without sending gameWindowReady.
    if (pid <= 0 || ++m_windowChecks > kMaxWindowChecks) {
        m_windowTimer.stop();
        return;
    }
    const std::optional<bool> shown = interaction()->isGameWindowShown(pid);
    // No answer counts as not shown yet, so the next tick asks again.
    if (shown.value_or(false))
        markGameWindowReady();
}

void LaunchController::markGameWindowReady()
{
    m_windowTimer.stop();
    // The timer and the first output can both lead here; the flag lets the signal and the hiding
    // of the windows happen once.
    if (m_windowReady)
        return;
    m_windowReady = true;
    Q_EMIT gameWindowReady();
    if (m_instance && settingOr(m_instance->settings(), QStringLiteral("CloseAfterLaunch"), false).toBool())
        interaction()->hideLauncherWindows();
}

void LaunchController::onLaunchSucceeded()
{
    m_windowTimer.stop();
    Q_EMIT launchTaskEnded();
    emitSucceeded();
}

// Shows the console and the crash assistant before failing, so the launch still counts as running
// meanwhile. Slots and dialogs can end or destroy it, hence the check after each of them.
void LaunchController::onLaunchFailed(const QString& reason)
{
    m_windowTimer.stop();
    const QPointer<LaunchController> self(this);
    Q_EMIT launchTaskEnded();
    if (!stillRunning(self))
        return;
    if (settingOr(m_instance->settings(), QStringLiteral("ShowConsoleOnError"), true).toBool())
        interaction()->showConsole(m_instance, m_launcher);
    if (!stillRunning(self))
        return;
    if (settingOr(globalSettings(), QStringLiteral("CrashAssistantEnabled"), true).toBool())
        interaction()->showCrashAssistant(m_instance, m_launcher, reason, parentWidget());
    if (!stillRunning(self))
        return;
    emitFailed(reason);
}

void LaunchController::onLaunchAborted()
{
    m_windowTimer.stop();
    Q_EMIT launchTaskEnded();
    emitAborted();
}

// Follows the same cases as abort(): a launch not yet started or still waiting for its account can
// be aborted, while a running launch task decides for itself.
bool LaunchController::canAbort() const
{
    if (getState() == State::Inactive)
        return true;
    if (!isRunning())
        return false;
    if (m_launcher && m_launcher->isRunning())
        return m_launcher->canAbort();
    return true;
}

bool LaunchController::abort()
{
    // Not started yet: the queued start ends at once.
    if (getState() == State::Inactive) {
        // The task has not begun, so no ending can be reported yet; executeTask reads the flag and
        // reports it.
        m_abortRequested = true;
        return true;
    }
    if (!isRunning())
        return false;
    // The ending is not reported here: the launch task's own signal brings it through
    // onLaunchAborted.
    if (m_launcher && m_launcher->isRunning())
        return m_launcher->abort();
    // Before the launch task exists the launch only waits for the account.
    if (m_refreshFlow) {
        // The flow is let go, not aborted, since it may be one the account was already running.
        // Disconnecting keeps its end from calling onAccountRefreshed later.
        m_refreshFlow->disconnect(this);
        m_refreshFlow.reset();
    }
    emitAborted();
    return true;
}
