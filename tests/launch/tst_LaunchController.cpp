/*
 * Takes LaunchController through whole launches without windows or a real game, and checks which
 * account and session are used, what the user gets asked and how the launch ends. The user
 * interface is replaced by an object that notes its calls and returns prepared answers, and the
 * game by scripted steps that write into a journal. A test sets the answers and settings first,
 * starts a controller, and lets the event loop run until the task has ended. It then reads the
 * state, the noted calls, the journal, the number of launch tasks made and the last session from
 * the instance. These objects are renewed or reset before a test and taken down in a fixed order
 * after it.
 */
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "AccountList.h"
#include "AuthEndpoints.h"
#include "BaseProfiler.h"
#include "FakeIdentityServer.h"
#include "GenericProfilerFactory.h"
#include "JProfilerFactory.h"
#include "LaunchController.h"
#include "LaunchInteraction.h"
#include "LaunchTestServices.h"
#include "MessageCapture.h"
#include "TestLaunchInstance.h"
#include "TestLaunchSteps.h"

namespace {

// Answers the launch's questions as the test sets them, and notes every one.
class TestInteraction : public LaunchInteraction {
public:
    // Method names in the order of the calls. checkJvmArgs also adds its argument text, so empty
    // arguments leave an entry with a trailing space.
    QStringList calls;
    bool jvmArgsFine = true;
    // Left as constructed, it stands for a user who declines to choose an account.
    AccountChoice choice;
    bool wantsSignInAgain = false;
    // The account a repeated sign-in yields. It is handed out once; a further sign-in gets null.
    MinecraftAccountPtr signedInAgain;
    bool makesProfile = false;
    // Without a value the name question counts as cancelled, which is different from an empty
    // name.
    std::optional<QString> offlineName;
    // The name the controller suggested in its last question, kept so that tests can see where it
    // came from.
    QString proposedName;
    // Without a value the window cannot be watched and the output of the game has to do. False
    // means it can be watched but has not appeared yet.
    std::optional<bool> windowShown;
    LaunchTask::Ptr crashedLaunch;  // the launch the crash assistant was shown for
    LaunchTask::Ptr consoleLaunch;  // the launch the console was opened for
    // Runs inside showProgress(), at the very moment the controller shows the task.
    std::function<void(Task*)> onProgress;
    NoAccountAnswer noAccountAnswer = NoAccountAnswer::Cancel;
    // The reason last offered or shown in a box.
    QString shownReason;
    // Runs while the accounts page is open, as a page that waits for the user would.
    std::function<void()> whileAccountsShown;
    // Runs while a question is open, as the event loop of its dialog would.
    std::function<void()> whileAsking;

    // Runs the prepared callback inside the question, and only once: it is taken out of the member
    // first, so a second question, even one the callback itself leads to, finds nothing to run.
    // The callback may destroy the controller, but this object belongs to the test and outlives
    // it.
    void asking()
    {
        if (whileAsking)
            std::exchange(whileAsking, nullptr)();
    }

    bool checkJvmArgs(const QString& jvmArgs, QWidget*) override
    {
        calls.append(QStringLiteral("checkJvmArgs ") + jvmArgs);
        return jvmArgsFine;
    }
    AccountChoice chooseAccount(const QString&, QWidget*) override
    {
        calls.append(QStringLiteral("chooseAccount"));
        // The callback comes before the answer, as a user would click after other events were
        // handled. The controller gets the answer even when the launch has ended in between.
        asking();
        return choice;
    }
    NoAccountAnswer askWithoutAccount(const QString& reason, QWidget*) override
    {
        calls.append(QStringLiteral("askWithoutAccount"));
        // Stored before the callback runs, so the reason is there to read while the box is still
        // open.
        shownReason = reason;
        asking();
        return noAccountAnswer;
    }
    void showAccounts(QWidget*) override
    {
        calls.append(QStringLiteral("showAccounts"));
        // Emptied before the call, as in asking(), so a second visit to the page adds nothing
        // again.
        if (whileAccountsShown)
            std::exchange(whileAccountsShown, nullptr)();
    }
    void showLaunchError(const QString& reason, QWidget*) override
    {
        calls.append(QStringLiteral("showLaunchError"));
        shownReason = reason;
        asking();
    }
    bool askToSignInAgain(const MinecraftAccountPtr&, const QString&, QWidget*) override
    {
        calls.append(QStringLiteral("askToSignInAgain"));
        asking();
        return wantsSignInAgain;
    }
    MinecraftAccountPtr signInAgain(const MinecraftAccountPtr&, QWidget*) override
    {
        calls.append(QStringLiteral("signInAgain"));
        // Gives the prepared account away and leaves null behind, so one object cannot be used for
        // two sign-ins.
        return std::exchange(signedInAgain, nullptr);
    }
    bool setUpProfile(const MinecraftAccountPtr&, QWidget*) override
    {
        calls.append(QStringLiteral("setUpProfile"));
        return makesProfile;
    }
    std::optional<QString> chooseOfflineName(const QString&, const QString& proposed, QWidget*) override
    {
        calls.append(QStringLiteral("chooseOfflineName"));
        proposedName = proposed;
        asking();
        return offlineName;
    }
    void showProgress(Task* task, QWidget*) override
    {
        calls.append(QStringLiteral("showProgress"));
        if (onProgress)
            onProgress(task);
    }
    void showConsole(const BaseInstance::Ptr&, const LaunchTask::Ptr& launch) override
    {
        calls.append(QStringLiteral("showConsole"));
        consoleLaunch = launch;
    }
    void showCrashAssistant(const BaseInstance::Ptr&, const LaunchTask::Ptr& launch, const QString&, QWidget*) override
    {
        calls.append(QStringLiteral("showCrashAssistant"));
        crashedLaunch = launch;
    }
    void hideLauncherWindows() override { calls.append(QStringLiteral("hideLauncherWindows")); }
    // Not noted in calls, so the exact comparisons of that list are not disturbed by how often the
    // window is looked for.
    std::optional<bool> isGameWindowShown(qint64) override { return windowShown; }
};

// Asks for its progress to be shown, then starts its work, as the download steps do; done soon after.
class ProgressStep : public LaunchStep {
public:
    using LaunchStep::LaunchStep;
    // Tells whether executeTask() got past its progress request.
    bool workStarted = false;

protected:
    void executeTask() override
    {
        // The request goes out before the work begins. A receiver that opened a dialog directly
        // from this signal would see workStarted still false.
        Q_EMIT progressReportingRequest();
        workStarted = true;
        // The step ends later, from the event loop, which leaves time for the progress to be shown
        // while it is still running.
        QTimer::singleShot(50, this, [this] { emitSucceeded(); });
    }
};

// A profiler that passes its check and then runs a program that cannot start.
class UnstartableProfilerFactory : public BaseProfilerFactory {
public:
    QString name() const override { return QStringLiteral("Unstartable"); }
    // Passing the check moves the failure to the start of the tool, which comes at a later stage
    // of the launch.
    bool check(QString*) override { return true; }
    BaseProfiler* createProfiler(BaseInstance*, QObject* parent) override
    {
        // The path does not exist, so the process reports that it failed to start.
        return new BaseProfiler(name(), QStringLiteral("/nonexistent/profiler-tool"), {QStringLiteral("%PID%")}, parent);
    }
};

// A signed-in Microsoft account whose token is good for a day, so no refresh is due.
MinecraftAccountPtr onlineAccount(const QString& name, const QString& profileId, const QString& token)
{
    // The data is filled in directly instead of going through a sign-in, so no server is needed.
    // The name, id and token are chosen by the caller, which lets a test recognise them in the
    // session.
    MinecraftAccountPtr account(new MinecraftAccount());
    AccountData* data = account->accountData();
    data->type = AccountType::MSA;
    data->profile.id = profileId;
    data->profile.name = name;
    data->yggdrasilToken.token = token;
    data->yggdrasilToken.notAfter = QDateTime::currentDateTimeUtc().addDays(1);
    data->accountState = AccountState::Online;
    return account;
}

// Runs a flow of the account to its end.
bool runFlow(const AuthFlow::Ptr& flow)
{
    // Waits up to about 10 seconds (1000 waits of 10 ms) with events being processed, which the
    // network replies need. Callers check the result, so a sign-in that went wrong stops the test
    // early.
    flow->start();
    for (int i = 0; i < 1000 && !flow->isFinished(); ++i)
        QTest::qWait(10);
    return flow->wasSuccessful();
}

// Says that the task has ended, not how; callers look at the state next. A task that is already
// finished returns at once.
bool waitForEnd(Task& task)
{
    for (int i = 0; i < 1000 && !task.isFinished(); ++i)
        QTest::qWait(10);
    return task.isFinished();
}

}  // namespace

class LaunchControllerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LaunchTestServices> m_services;
    // A plain member, so its address stays the same for the whole run. The services hold a pointer
    // to it.
    TestInteraction m_interaction;
    std::unique_ptr<QTemporaryDir> m_folder;
    // Owns the instance; the raw pointer below refers to the same object under its test type and
    // is valid until cleanup() lets go of this one.
    BaseInstance::Ptr m_instancePtr;
    TestLaunchInstance* m_instance = nullptr;
    // The scripted steps write here through a pointer, so it has to outlive them. It is cleared
    // between tests and not replaced.
    QStringList m_journal;

    AccountList* accounts() { return m_services->accounts(); }

    // Prepares a controller without starting it, so that a test can still attach spies, set a
    // profiler or take the instance away. With the default empty name, an offline launch has to
    // find its name elsewhere or ask.
    std::unique_ptr<LaunchController> controller(LaunchMode mode = LaunchMode::Normal, const QString& offlineName = QString())
    {
        auto result = std::make_unique<LaunchController>();
        result->setInstance(m_instancePtr);
        result->setLaunchMode(mode);
        result->setOfflineName(offlineName);
        return result;
    }

    // The game step: the game process starts, writes a line and waits to be told to go on.
    void gameSteps(ScriptedStep::Behaviour behaviour = ScriptedStep::Behaviour::WaitForProceed)
    {
        // The function is stored here and runs when the instance makes a launch task. A test may
        // therefore call gameSteps() again with another behaviour before the start and so replace
        // the one set in init().
        m_instance->buildSteps = [this, behaviour](LaunchTask* task, const AuthSessionPtr&) {
            auto* game = new ScriptedStep(task, QStringLiteral("game"), behaviour, &m_journal);
            // A number that tests can find again, as the process id of the launch task and in the
            // log of the profiler.
            game->gamePid = 4711;
            game->outputLines = QStringList{QStringLiteral("game says hello")};
            task->appendStep(LaunchStep::Ptr(game));
        };
    }

private Q_SLOTS:
    // Qt Test calls this before a test function and, for the functions with data, before each row.
    // Accounts, settings and counters therefore start afresh.
    void init()
    {
        m_services = std::make_unique<LaunchTestServices>();
        // The object is reset by assignment, so answers and noted calls of the last test are gone
        // while its address is kept.
        m_interaction = TestInteraction();
        m_services->interaction = &m_interaction;
        m_folder = std::make_unique<QTemporaryDir>();
        m_instance = new TestLaunchInstance(m_services->globalSettings(), m_folder->filePath(QStringLiteral("inst")));
        // From here the shared pointer owns the instance, and m_instance must not be deleted by
        // hand.
        m_instancePtr = BaseInstance::Ptr(m_instance);
        // Settings have to be registered before they can be set or read with a default. These
        // defaults mean no account of its own and a launcher that stays open.
        m_instance->settings()->registerSetting(QStringLiteral("UseAccountForInstance"), false);
        m_instance->settings()->registerSetting(QStringLiteral("InstanceAccountId"), QString());
        m_instance->settings()->registerSetting(QStringLiteral("CloseAfterLaunch"), false);
        m_journal.clear();
        gameSteps();
    }

    void cleanup()
    {
        // Objects given to deleteLater() are deleted now, while the instance and the services they
        // may use still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_instancePtr.reset();
        // Letting the instance go may have posted further deletions, so they are carried out
        // before the folder and the services disappear. The services come last because the
        // instance was built on their settings.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_folder.reset();
        m_services.reset();
    }

    void offlineLaunchWithANameNeedsNoAccount()
    {
        auto launch = controller(LaunchMode::Offline, QStringLiteral("Player"));
        // The spies are connected before start(), since signals may already be sent from within
        // it.
        QSignalSpy preparing(launch.get(), &LaunchController::preparingLaunch);
        QSignalSpy started(launch.get(), &LaunchController::gameProcessStarted);
        QSignalSpy window(launch.get(), &LaunchController::gameWindowReady);
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QCOMPARE(launch->getState(), Task::State::Succeeded);
        QCOMPARE(preparing.count(), 1);
        QCOMPARE(started.count(), 1);
        QCOMPARE(window.count(), 1);
        QCOMPARE(launch->launchTask()->pid(), qint64(4711));
        // The game step was let go without anyone asking.
        QCOMPARE(m_journal, (QStringList{"game:run", "game:proceed", "game:finalize"}));

        const AuthSessionPtr session = m_instance->lastSession;
        QCOMPARE(session->launchMode, AuthSession::Offline);
        QCOMPARE(session->playerName, QStringLiteral("Player"));
        // The id is computed from the name, so the same player keeps the same id from one offline
        // launch to the next.
        QCOMPARE(session->profileId, MinecraftAccount::uuidFromUsername(QStringLiteral("Player")));
        // Without an online sign-in the session carries the fixed values "0" and "-" in place of a
        // token and a session id.
        QCOMPARE(session->accessToken, QStringLiteral("0"));
        QCOMPARE(session->sessionId, QStringLiteral("-"));
        // Asked for by the user: only what is on disk is used.
        QVERIFY(session->localFilesOnly());
        QVERIFY(!m_interaction.calls.contains(QStringLiteral("chooseOfflineName")));
        // The full list is compared, so this also proves that no account was asked for and no box,
        // console or progress was shown. The entry ends in a space because the JVM arguments are
        // empty.
        QCOMPARE(m_interaction.calls, QStringList{"checkJvmArgs "});
    }

    void offlineNameIsAskedAndRemembered()
    {
        m_interaction.offlineName = QStringLiteral("Alex");
        auto launch = controller(LaunchMode::Offline);
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QVERIFY(launch->wasSuccessful());
        // Nothing has been remembered yet, so the first suggestion is empty.
        QCOMPARE(m_interaction.proposedName, QString());
        QCOMPARE(m_instance->lastSession->playerName, QStringLiteral("Alex"));
        QCOMPARE(m_services->globalSettings()->get(QStringLiteral("LastOfflinePlayerName")).toString(), QStringLiteral("Alex"));

        // The next time the last name is proposed; cancelling ends the launch before any task.
        m_interaction.offlineName.reset();
        auto again = controller(LaunchMode::Offline);
        again->start();
        QVERIFY(waitForEnd(*again));
        QCOMPARE(m_interaction.proposedName, QStringLiteral("Alex"));
        QCOMPARE(again->getState(), Task::State::AbortedByUser);
        // The count still stands at one from the first launch: the cancelled one did not reach the
        // making of a task.
        QCOMPARE(m_instance->launchTasksMade, 1);
    }

    void forcedOfflineNeverHandsOutTheOnlineToken()
    {
        // The controller below runs in normal mode, so it is this setting of the instance that
        // turns the launch into an offline one.
        m_instance->settings()->set(QStringLiteral("ForceOfflineSession"), true);
        // The account is valid and online with values that are easy to recognise, so a leak into
        // the offline session would show.
        const auto account = onlineAccount(QStringLiteral("Steve"), QStringLiteral("P1d"), QStringLiteral("T0k3n"));
        accounts()->addAccount(account);
        m_interaction.offlineName = QStringLiteral("Steve");
        auto launch = controller();
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QVERIFY(launch->wasSuccessful());
        const AuthSessionPtr session = m_instance->lastSession;
        QCOMPARE(session->launchMode, AuthSession::Offline);
        // The name of the account serves as a suggestion, while its token and profile id stay out
        // of the session.
        QCOMPARE(m_interaction.proposedName, QStringLiteral("Steve"));
        QCOMPARE(session->accessToken, QStringLiteral("0"));
        QCOMPARE(session->sessionId, QStringLiteral("-"));
        QVERIFY(session->profileId != QStringLiteral("P1d"));
    }

    void offlineAccountPlaysUnderItsOwnName()
    {
        // An offline account brings its own name and id, so the session takes both from it and no
        // name question is needed.
        const auto account = MinecraftAccount::createOffline(QStringLiteral("Notch"));
        accounts()->addAccount(account);
        auto launch = controller();
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QVERIFY(launch->wasSuccessful());
        QCOMPARE(m_instance->lastSession->launchMode, AuthSession::Offline);
        QCOMPARE(m_instance->lastSession->playerName, QStringLiteral("Notch"));
        QCOMPARE(m_instance->lastSession->profileId, account->profileId());
        QVERIFY(!m_interaction.calls.contains(QStringLiteral("chooseOfflineName")));
        // The account is a way to sign in, not a network mode: the game files come as online.
        QVERIFY(m_instance->lastSession->onlineGameFiles);
        QVERIFY(!m_instance->lastSession->localFilesOnly());

        // The offline launch the user asks for keeps to the local files, also with this account.
        auto offline = controller(LaunchMode::Offline);
        offline->start();
        QVERIFY(waitForEnd(*offline));
        QVERIFY(offline->wasSuccessful());
        QCOMPARE(m_instance->lastSession->playerName, QStringLiteral("Notch"));
        QVERIFY(m_instance->lastSession->localFilesOnly());
    }

    // Each question appears twice: once the launch is aborted while the question is open, and once
    // the controller is destroyed there as well. The first shows that the late answer is ignored,
    // the second that the controller does not touch itself after the question returns.
    void abortWhileAQuestionIsOpen_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("player name") << "chooseOfflineName" << false;
        QTest::newRow("player name, controller gone") << "chooseOfflineName" << true;
        QTest::newRow("account choice") << "chooseAccount" << false;
        QTest::newRow("account choice, controller gone") << "chooseAccount" << true;
        QTest::newRow("sign in again") << "askToSignInAgain" << false;
        QTest::newRow("sign in again, controller gone") << "askToSignInAgain" << true;
        QTest::newRow("no account") << "askWithoutAccount" << false;
        QTest::newRow("no account, controller gone") << "askWithoutAccount" << true;
        QTest::newRow("error box") << "showLaunchError" << false;
        QTest::newRow("error box, controller gone") << "showLaunchError" << true;
    }
    void abortWhileAQuestionIsOpen()
    {
        QFETCH(QString, question);
        QFETCH(bool, destroyed);

        // The branches bring about the state in which the controller asks the question of the row.
        // An offline launch without a name leads to the name question, and an empty account list
        // in normal mode to askWithoutAccount.
        LaunchMode mode = LaunchMode::Normal;
        if (question == QLatin1String("chooseOfflineName")) {
            mode = LaunchMode::Offline;
        } else if (question == QLatin1String("askWithoutAccount")) {
            m_interaction.noAccountAnswer = LaunchInteraction::NoAccountAnswer::PlayOffline;
        } else if (question == QLatin1String("showLaunchError")) {
            // A launch without an instance says so in a box.
        } else if (question == QLatin1String("chooseAccount")) {
            // With automatic selection off and two accounts to choose from, the controller has to
            // ask which one to use.
            m_services->globalSettings()->set(QStringLiteral("AutoSelectAccount"), false);
            accounts()->addAccount(onlineAccount(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("ta")));
            accounts()->addAccount(onlineAccount(QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("tb")));
        } else {
            auto stale = onlineAccount(QStringLiteral("Steve"), QStringLiteral("P1d"), QStringLiteral("old"));
            // The expired state is what leads to the question, although the token itself is dated
            // to last another day.
            stale->accountData()->accountState = AccountState::Expired;
            accounts()->addAccount(stale);
        }
        // The user would answer, had the launch not ended meanwhile.
        m_interaction.offlineName = QStringLiteral("Player");
        // The list is empty in some rows, and at(0) is reached only when there is an account. The
        // second value asks to make the choice the default, so an answer that was acted upon would
        // show in the default account checked below.
        m_interaction.choice = {accounts()->rowCount() ? accounts()->at(0) : nullptr, true};
        m_interaction.wantsSignInAgain = true;
        m_interaction.signedInAgain = onlineAccount(QStringLiteral("Steve"), QStringLiteral("P1d"), QStringLiteral("new"));

        auto launch = controller(mode);
        // This has to happen before the start, because the controller looks at its instance during
        // the launch.
        if (question == QLatin1String("showLaunchError"))
            launch->setInstance(nullptr);
        QSignalSpy ended(launch.get(), &Task::finished);
        QSignalSpy aborted(launch.get(), &Task::aborted);
        bool abortAccepted = false;
        // The callback refers to local variables, which is fine because it runs inside start(),
        // while this function is still active. The result of the abort is stored before the
        // controller may be destroyed.
        m_interaction.whileAsking = [&] {
            abortAccepted = launch->abort();
            // Its owner destroys a finished launch; the dialog's event loop may let that happen.
            if (destroyed)
                launch.reset();
        };
        // In the rows that destroy the controller, it is gone before its own start() has returned.
        // What runs after the question must therefore first find out whether it still exists.
        launch->start();
        // Gives work that was queued behind the answer a chance to run, so that a late step would
        // be seen by the checks below.
        QCoreApplication::processEvents();
        QVERIFY(m_interaction.calls.contains(question));
        QVERIFY(abortAccepted);
        QCOMPARE(m_instance->launchTasksMade, 0);
        // Nothing after the answer: no account made default, nobody signed in again.
        QVERIFY(!m_interaction.calls.contains(QStringLiteral("signInAgain")));
        QVERIFY(!accounts()->defaultAccount());
        // When destroyed is set, launch is null and cannot be asked for its state. Otherwise the
        // counts of one show that the late answer did not end the task a second time.
        if (!destroyed) {
            QCOMPARE(launch->getState(), Task::State::AbortedByUser);
            QCOMPARE(ended.count(), 1);
            QCOMPARE(aborted.count(), 1);
        }
    }

    // Signs in through a local server whose answers say that the game is not owned, then tries a
    // normal and a demo launch with that account.
    void accountWithoutTheGame()
    {
        FakeIdentityServer server;
        QVERIFY(server.start());
        // The overrides must be registered before they can be set. They point the sign-in, Xbox,
        // game services and session addresses at the local server, so the flow does not go out to
        // the real ones.
        AuthEndpoints::registerSettings(*m_services->globalSettings());
        m_services->globalSettings()->set(QString::fromLatin1(AuthEndpoints::kMsaAuthorityOverride), server.msaBase());
        m_services->globalSettings()->set(QString::fromLatin1(AuthEndpoints::kXboxUserAuthOverride), server.xboxUserBase());
        m_services->globalSettings()->set(QString::fromLatin1(AuthEndpoints::kXstsAuthOverride), server.xstsBase());
        m_services->globalSettings()->set(QString::fromLatin1(AuthEndpoints::kMinecraftServicesOverride), server.servicesBase());
        m_services->globalSettings()->set(QString::fromLatin1(AuthEndpoints::kSessionServerOverride), server.sessionBase());
        m_services->msaClientId = server.clientId;
        server.pendingPolls = 0;
        // These two answers together make the sign-in itself succeed and the account end up as
        // NotOwned, which the next checks rely on.
        server.ownsGame = false;
        server.profileMissing = true;

        auto account = makeShared<MinecraftAccount>();
        QVERIFY(runFlow(makeShared<AuthFlow>(account->accountData(), AuthFlow::Action::DeviceCode)));
        QCOMPARE(account->accountState(), AccountState::NotOwned);
        accounts()->addAccount(account);

        // Online it fails with the reason, before any launch task, and asks for no profile.
        auto launch = controller();
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QCOMPARE(launch->getState(), Task::State::Failed);
        QVERIFY2(launch->failReason().contains(QStringLiteral("does not own Minecraft")), qPrintable(launch->failReason()));
        QCOMPARE(m_instance->launchTasksMade, 0);
        QVERIFY(m_interaction.calls.contains(QStringLiteral("showLaunchError")));
        // The box must show the very reason the task failed with, so the user and the caller are
        // told the same.
        QCOMPARE(m_interaction.shownReason, launch->failReason());
        QVERIFY(!m_interaction.calls.contains(QStringLiteral("setUpProfile")));
        QVERIFY(!m_interaction.calls.contains(QStringLiteral("askToSignInAgain")));
        // It was asked again first: the game may have been bought since.
        QCOMPARE(server.http().hits(QStringLiteral("/mc/entitlements/license")), 2);

        // The demo the user asks for still plays.
        m_interaction.offlineName = QStringLiteral("Visitor");
        auto demo = controller(LaunchMode::Demo);
        demo->start();
        QVERIFY(waitForEnd(*demo));
        QVERIFY2(demo->wasSuccessful(), qPrintable(demo->failReason()));
        QCOMPARE(m_instance->lastSession->launchMode, AuthSession::Demo);
    }

    void customServerSessionIsValidatedBeforeTheLaunch()
    {
        FakeIdentityServer server;
        QVERIFY(server.start());
        // The account is made with the address as a user would give it. The session checked
        // further down has to carry the address the server really works under.
        auto account = MinecraftAccount::createAuthlib(server.authlibGivenRoot());
        QVERIFY(runFlow(account->loginAuthlib(server.authlibUser, server.authlibPassword)));
        QCOMPARE(account->accountState(), AccountState::Online);
        accounts()->addAccount(account);
        // Kept to tell the first token from the one a refresh brings.
        const QString token = account->accessToken();

        // Signed in a moment ago, and still the server is asked whether the token holds.
        auto launch = controller();
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QVERIFY2(launch->wasSuccessful(), qPrintable(launch->failReason()));
        QCOMPARE(server.http().hits(QStringLiteral("/api/yggdrasil/authserver/validate")), 1);
        // The token holds, so validating it is enough and no new one is fetched.
        QCOMPARE(server.http().hits(QStringLiteral("/api/yggdrasil/authserver/refresh")), 0);
        const AuthSessionPtr session = m_instance->lastSession;
        QCOMPARE(session->accessToken, token);
        QVERIFY(session->usesCustomAuthServer);
        QCOMPARE(session->authServerUrl, server.authlibRealRoot());
        // Both sides are compared as JSON objects, so spacing and the order of the keys in the
        // stored bytes do not matter.
        QCOMPARE(QJsonDocument::fromJson(session->authServerMetadata).object(), server.authlibMetadata);

        // A token the server ended is refreshed...
        server.authlibTokenInvalid = true;
        auto refreshed = controller();
        refreshed->start();
        QVERIFY(waitForEnd(*refreshed));
        QVERIFY2(refreshed->wasSuccessful(), qPrintable(refreshed->failReason()));
        // The server counts from its start, so one hit here is the single refresh of this second
        // launch.
        QCOMPARE(server.http().hits(QStringLiteral("/api/yggdrasil/authserver/refresh")), 1);
        // The session must hold the new token; the one that was validated and turned down may not
        // be used any more.
        QCOMPARE(m_instance->lastSession->accessToken, server.authlibAccessToken);
        QVERIFY(server.authlibAccessToken != token);

        // ...and one that cannot be refreshed asks to sign in again.
        server.authlibAccessToken = QStringLiteral("ended-elsewhere");
        auto refused = controller();
        refused->start();
        QVERIFY(waitForEnd(*refused));
        QCOMPARE(refused->getState(), Task::State::Failed);
        QVERIFY(m_interaction.calls.contains(QStringLiteral("askToSignInAgain")));
        // The two tasks belong to the first and the refreshed launch. The refused one ended before
        // making its own.
        QCOMPARE(m_instance->launchTasksMade, 2);
    }

    // Profiles are made at the game's own services, with the account's token: never with a custom
    // server's token, which would go to them.
    void customServerAccountWithoutProfileIsNotSetUpAtTheGameServices()
    {
        FakeIdentityServer server;
        QVERIFY(server.start());
        // With the id cleared, the sign-in still succeeds and the account counts as online, but it
        // has no profile. That is the state which, for a Microsoft account, leads to the profile
        // setup.
        server.profileId.clear();
        auto account = MinecraftAccount::createAuthlib(server.authlibGivenRoot());
        QVERIFY(runFlow(account->loginAuthlib(server.authlibUser, server.authlibPassword)));
        QCOMPARE(account->accountState(), AccountState::Online);
        QVERIFY(account->profileId().isEmpty());
        accounts()->addAccount(account);

        auto launch = controller();
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QCOMPARE(launch->getState(), Task::State::Failed);
        QVERIFY2(launch->failReason().contains(QStringLiteral("has no game profile")), qPrintable(launch->failReason()));
        // Both checks are needed: the setup must stay away, and the user must still learn why
        // nothing starts.
        QVERIFY(!m_interaction.calls.contains(QStringLiteral("setUpProfile")));
        QVERIFY(m_interaction.calls.contains(QStringLiteral("showLaunchError")));
        QCOMPARE(m_instance->launchTasksMade, 0);
    }

    // The plain case for a signed-in account: it is the only one in the list, so it is taken
    // without a question, and its name, id and token go into the session as they are. The user
    // type tells the game which kind of account it is.
    void onlineSessionComesFromTheAccount()
    {
        const auto account = onlineAccount(QStringLiteral("Steve"), QStringLiteral("P1d"), QStringLiteral("T0k3n"));
        accounts()->addAccount(account);
        auto launch = controller();
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QVERIFY(launch->wasSuccessful());
        const AuthSessionPtr session = m_instance->lastSession;
        QCOMPARE(session->launchMode, AuthSession::Online);
        QCOMPARE(session->playerName, QStringLiteral("Steve"));
        QCOMPARE(session->accessToken, QStringLiteral("T0k3n"));
        QCOMPARE(session->profileId, QStringLiteral("P1d"));
        QCOMPARE(session->userType, QStringLiteral("msa"));
        // The controller also keeps the account it used, and it is the same object as in the list.
        QCOMPARE(launch->account(), account);
    }

    // The two row columns for the default and the instance use -1 for "not set". usedRow is the
    // account that must end up in the session; where the user is asked it is the last one, because
    // that is the prepared answer.
    void accountChoice_data()
    {
        QTest::addColumn<int>("accountCount");
        QTest::addColumn<int>("defaultRow");
        QTest::addColumn<bool>("autoSelect");
        QTest::addColumn<int>("instanceRow");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("usedRow");

        QTest::newRow("the default") << 2 << 1 << true << -1 << false << 1;
        QTest::newRow("the only account") << 1 << -1 << true << -1 << false << 0;
        QTest::newRow("two without default") << 2 << -1 << true << -1 << true << 1;
        // There is a default account, row 0, yet the question comes, and the answer, row 1, is
        // used.
        QTest::newRow("auto select off") << 2 << 0 << false << -1 << true << 1;
        // The account of the instance goes before the default: row 0 is the default, row 1 is
        // played, and nobody is asked.
        QTest::newRow("the instance's own") << 2 << 0 << true << 1 << false << 1;
    }

    void accountChoice()
    {
        QFETCH(int, accountCount);
        QFETCH(int, defaultRow);
        QFETCH(bool, autoSelect);
        QFETCH(int, instanceRow);
        QFETCH(bool, asked);
        QFETCH(int, usedRow);

        QList<MinecraftAccountPtr> all;
        for (int i = 0; i < accountCount; ++i) {
            // The number in the name, id and token ties a session to its row, as in "Player1" with
            // "id1".
            all.append(onlineAccount(QStringLiteral("Player%1").arg(i), QStringLiteral("id%1").arg(i), QStringLiteral("token%1").arg(i)));
            accounts()->addAccount(all.last());
        }
        if (defaultRow >= 0)
            accounts()->setDefaultAccount(all.at(defaultRow));
        m_services->globalSettings()->set(QStringLiteral("AutoSelectAccount"), autoSelect);
        if (instanceRow >= 0) {
            // Both settings are needed: the switch that says the instance has an account of its
            // own, and the profile id by which it is found.
            m_instance->settings()->set(QStringLiteral("UseAccountForInstance"), true);
            m_instance->settings()->set(QStringLiteral("InstanceAccountId"), all.at(instanceRow)->profileId());
        }
        // Prepared for the rows without a question too. There the check of the noted calls proves
        // that it was not used.
        m_interaction.choice = {all.last(), true};

        auto launch = controller();
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QVERIFY(launch->wasSuccessful());
        QCOMPARE(m_interaction.calls.contains(QStringLiteral("chooseAccount")), asked);
        // In the row with automatic selection off, Player0 is the default and Player1 is the
        // answer: the session must name Player1, and the check below then finds Player1 as the new
        // default.
        QCOMPARE(m_instance->lastSession->playerName, all.at(usedRow)->profile().name);
        // "Use as default?" makes the chosen account the default.
        if (asked)
            QCOMPARE(accounts()->defaultAccount(), all.last());
    }

    // Covers two ways of ending up without an account: an empty list, and a choice that is
    // declined. Both fail before a launch task is made, but they differ in what the user is shown.
    void noAccountChosenEndsTheLaunch()
    {
        auto launch = controller();
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QCOMPARE(launch->getState(), Task::State::Failed);
        QCOMPARE(m_instance->launchTasksMade, 0);
        // Without any account the user is told, and offered the ways on.
        QCOMPARE(m_interaction.calls.count(QStringLiteral("askWithoutAccount")), 1);
        QCOMPARE(m_interaction.shownReason, launch->failReason());
        // Cleared because the second half checks that askWithoutAccount is missing, and the first
        // half has just noted it.
        m_interaction.calls.clear();

        // Two accounts and no default make the controller ask. The prepared choice is still the
        // empty one, which counts as declining.
        accounts()->addAccount(onlineAccount(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("ta")));
        accounts()->addAccount(onlineAccount(QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("tb")));
        auto declined = controller();
        declined->start();
        QVERIFY(waitForEnd(*declined));
        QCOMPARE(declined->getState(), Task::State::Failed);
        QVERIFY(m_interaction.calls.contains(QStringLiteral("chooseAccount")));
        QCOMPARE(m_instance->launchTasksMade, 0);
        // Declining the choice was the answer: no box follows it.
        QVERIFY(!m_interaction.calls.contains(QStringLiteral("askWithoutAccount")));
        QVERIFY(!m_interaction.calls.contains(QStringLiteral("showLaunchError")));
    }

    void withoutAccountTheUserChoosesTheWayOn_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("accountAddedMeanwhile");
        QTest::addColumn<int>("launchMode");  // of the session, -1: no launch

        using A = LaunchInteraction::NoAccountAnswer;
        QTest::newRow("cancel") << int(A::Cancel) << false << -1;
        QTest::newRow("play offline") << int(A::PlayOffline) << false << int(AuthSession::Offline);
        // Coming back from the accounts page with an empty list ends the launch just as cancelling
        // does.
        QTest::newRow("accounts page, none added") << int(A::ManageAccounts) << false << -1;
        QTest::newRow("accounts page, one added") << int(A::ManageAccounts) << true << int(AuthSession::Online);
    }
    void withoutAccountTheUserChoosesTheWayOn()
    {
        QFETCH(int, answer);
        QFETCH(bool, accountAddedMeanwhile);
        QFETCH(int, launchMode);

        // The answer travels through the data table as an int and becomes the enumeration again
        // here.
        m_interaction.noAccountAnswer = LaunchInteraction::NoAccountAnswer(answer);
        m_interaction.offlineName = QStringLiteral("Drifter");
        if (accountAddedMeanwhile) {
            // The account appears while the page is open, so the launch works only if the
            // controller looks at the list again after the page has closed.
            m_interaction.whileAccountsShown = [this] {
                accounts()->addAccount(onlineAccount(QStringLiteral("Steve"), QStringLiteral("P1d"), QStringLiteral("T0k3n")));
            };
        }
        auto launch = controller();
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QCOMPARE(m_interaction.calls.contains(QStringLiteral("showAccounts")),
                 answer == int(LaunchInteraction::NoAccountAnswer::ManageAccounts));
        if (launchMode < 0) {
            QCOMPARE(launch->getState(), Task::State::Failed);
            QCOMPARE(m_instance->launchTasksMade, 0);
            // No launch was made, so there is no session to look into.
            return;
        }
        QVERIFY2(launch->wasSuccessful(), qPrintable(launch->failReason()));
        QCOMPARE(int(m_instance->lastSession->launchMode), launchMode);
        if (launchMode == int(AuthSession::Offline)) {
            QCOMPARE(m_instance->lastSession->playerName, QStringLiteral("Drifter"));
            // Playing without an account is not playing without the network.
            QVERIFY(!m_instance->lastSession->localFilesOnly());
        } else {
            QCOMPARE(m_instance->lastSession->accessToken, QStringLiteral("T0k3n"));
        }
    }

    void badJvmArgumentsStopEverything()
    {
        m_instance->settings()->set(QStringLiteral("JvmArgs"), QStringLiteral("-Xmx4G"));
        // The arguments themselves are not judged in this test: the prepared answer says no, and
        // the controller has to obey it.
        m_interaction.jvmArgsFine = false;
        auto launch = controller(LaunchMode::Offline, QStringLiteral("Player"));
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QCOMPARE(launch->getState(), Task::State::Failed);
        // The exact list shows that the arguments are checked ahead of the other questions, and
        // that no error box follows the refusal.
        QCOMPARE(m_interaction.calls, QStringList{"checkJvmArgs -Xmx4G"});
        QCOMPARE(m_instance->launchTasksMade, 0);
    }

    void jvmArgsRules_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("Xmx") << "-Xmx4G"
                             << "memory";
        // The option is found inside another word as well, so the rule looks at the whole text and
        // not at separate arguments.
        QTest::newRow("Xms inside a word") << "-Dfoo-Xms512m"
                                           << "memory";
        QTest::newRow("PermSize") << "-XX:PermSize=256m"
                                  << "memory";
        QTest::newRow("MaxHeapSize with a colon") << "-XX:MaxHeapSize=4G"
                                                  << "memory";
        // Even the spelling with a hyphen in place of the colon is matched by the option name.
        QTest::newRow("MaxHeapSize with a hyphen") << "-XX-MaxHeapSize"
                                                   << "memory";
        QTest::newRow("InitialHeapSize") << "-XX:InitialHeapSize=1G"
                                         << "memory";
        QTest::newRow("version") << "-version:1.8"
                                 << "version";
        // Both rules apply here, and the memory warning is the one that must be given.
        QTest::newRow("version and memory") << "-version:1.8 -Xmx1G"
                                            << "memory";
        QTest::newRow("harmless") << "-XX:+UseG1GC -Dfoo=bar"
                                  << "";
    }

    void jvmArgsRules()
    {
        QFETCH(QString, args);
        QFETCH(QString, problem);
        const QString text = LaunchInteraction::jvmArgsProblem(args);
        if (problem.isEmpty())
            QVERIFY(text.isEmpty());
        else if (problem == QLatin1String("memory"))
            QVERIFY(text.startsWith(QStringLiteral("You tried to manually set a JVM memory option")));
        else
            QVERIFY(text.startsWith(QStringLiteral("You tried to pass required Java version argument to the JVM")));

        // Without a user interface the warning goes to the log and the launch stops.
        m_services->interaction = nullptr;
        // Created before the call, so that its warning is caught. A warning must appear exactly
        // when there is a problem, and none for harmless arguments.
        MessageCapture capture;
        QCOMPARE(LaunchInteraction::current()->checkJvmArgs(args, nullptr), problem.isEmpty());
        QCOMPARE(capture.count(QtWarningMsg) > 0, !problem.isEmpty());
    }

    void expiredAccountIsSignedInAgainOrTheLaunchFails()
    {
        auto stale = onlineAccount(QStringLiteral("Steve"), QStringLiteral("P1d"), QStringLiteral("old"));
        stale->accountData()->accountState = AccountState::Expired;
        // A second account goes in ahead of the expired one, so that replacing the wrong row or
        // merely adding the new account would be noticed.
        accounts()->addAccount(onlineAccount(QStringLiteral("Other"), QStringLiteral("other"), QStringLiteral("x")));
        accounts()->addAccount(stale);
        accounts()->setDefaultAccount(stale);

        auto refused = controller();
        refused->start();
        QVERIFY(waitForEnd(*refused));
        // wantsSignInAgain is false by default, so the first launch ends with the declined
        // question.
        QCOMPARE(refused->getState(), Task::State::Failed);
        QVERIFY(m_interaction.calls.contains(QStringLiteral("askToSignInAgain")));
        QCOMPARE(m_instance->launchTasksMade, 0);
        // The question showed the reason; declining it needs no second box.
        QVERIFY(!m_interaction.calls.contains(QStringLiteral("showLaunchError")));

        // The new account has the same profile id as the expired one but another token. The id is
        // what marks it as a replacement, and the token shows which of the two was used.
        const auto fresh = onlineAccount(QStringLiteral("Steve"), QStringLiteral("P1d"), QStringLiteral("new"));
        m_interaction.wantsSignInAgain = true;
        m_interaction.signedInAgain = fresh;
        auto launch = controller();
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QVERIFY(launch->wasSuccessful());
        QCOMPARE(m_instance->lastSession->accessToken, QStringLiteral("new"));
        // There are still two accounts, so the new one took the place of the old. It must also
        // have taken over the role of default and be found under the shared id.
        QCOMPARE(accounts()->rowCount(), 2);
        QCOMPARE(accounts()->defaultAccount(), fresh);
        QCOMPARE(accounts()->at(accounts()->findAccountByProfileId(QStringLiteral("P1d"))), fresh);
    }

    void accountWithoutProfileAsksForOne()
    {
        // An account with a valid token but neither name nor profile id. The profile setup is
        // offered for it, and since the prepared answer makes none, the launch ends as aborted by
        // the user and not as failed.
        auto account = onlineAccount(QString(), QString(), QStringLiteral("tok"));
        accounts()->addAccount(account);
        auto launch = controller();
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QVERIFY(m_interaction.calls.contains(QStringLiteral("setUpProfile")));
        QCOMPARE(launch->getState(), Task::State::AbortedByUser);
        QCOMPARE(m_instance->launchTasksMade, 0);
    }

    // A demo can borrow the name of an account or go without one. With an account its name is used
    // straight away; without one the name is asked for and the token is "0", as in an offline
    // session.
    void demoSession()
    {
        accounts()->addAccount(onlineAccount(QStringLiteral("Steve"), QStringLiteral("P1d"), QStringLiteral("T0k3n")));
        auto launch = controller(LaunchMode::Demo);
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QVERIFY(launch->wasSuccessful());
        QCOMPARE(m_instance->lastSession->launchMode, AuthSession::Demo);
        QCOMPARE(m_instance->lastSession->playerName, QStringLiteral("Steve"));

        // Without an account the demo needs a name.
        accounts()->removeAccount(0);
        m_interaction.offlineName = QStringLiteral("Visitor");
        auto anonymous = controller(LaunchMode::Demo);
        anonymous->start();
        QVERIFY(waitForEnd(*anonymous));
        QVERIFY(anonymous->wasSuccessful());
        QCOMPARE(m_instance->lastSession->launchMode, AuthSession::Demo);
        QCOMPARE(m_instance->lastSession->playerName, QStringLiteral("Visitor"));
        QCOMPARE(m_instance->lastSession->accessToken, QStringLiteral("0"));
    }

    void abortBeforeTheStartLaunchesNothing()
    {
        auto launch = controller(LaunchMode::Offline, QStringLiteral("Player"));
        QVERIFY(launch->canAbort());
        // An abort is accepted before the start and has to be remembered by it. The state is read
        // directly after start(), without waiting, so the launch must end within that call.
        QVERIFY(launch->abort());
        launch->start();
        QCOMPARE(launch->getState(), Task::State::AbortedByUser);
        QCOMPARE(m_instance->launchTasksMade, 0);
    }

    void killDuringTheGame()
    {
        // This step keeps running until it is aborted, which gives the test a game to kill. The
        // steps are replaced before the start, because the instance reads them when the launch
        // task is made.
        gameSteps(ScriptedStep::Behaviour::Hang);
        auto launch = controller(LaunchMode::Offline, QStringLiteral("Player"));
        launch->start();
        // launchTask() is null until the task has been made, so it is tested first. A process id
        // above zero then means that the game is running.
        QTRY_VERIFY(launch->launchTask() && launch->launchTask()->pid() > 0);
        QCOMPARE(m_instance->runningCount(), 1);
        QVERIFY(launch->abort());
        // Accepting the abort is not yet the end: the step has to stop first, which brings the
        // running count back to zero.
        QVERIFY(waitForEnd(*launch));
        QCOMPARE(launch->getState(), Task::State::AbortedByUser);
        QCOMPARE(m_instance->runningCount(), 0);
        QVERIFY(m_journal.contains(QStringLiteral("game:abort")));
    }

    void failedLaunchShowsConsoleAndAssistant()
    {
        // The step gets no journal, since nothing of its course is checked, and it fails as soon
        // as it runs.
        m_instance->buildSteps = [](LaunchTask* task, const AuthSessionPtr&) {
            task->appendStep(LaunchStep::Ptr(new ScriptedStep(task, QStringLiteral("broken"), ScriptedStep::Behaviour::Fail, nullptr)));
        };
        auto launch = controller(LaunchMode::Offline, QStringLiteral("Player"));
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QCOMPARE(launch->getState(), Task::State::Failed);
        QCOMPARE(launch->failReason(), QStringLiteral("step failed"));
        QVERIFY(m_interaction.calls.contains(QStringLiteral("showConsole")));
        QVERIFY(m_interaction.calls.contains(QStringLiteral("showCrashAssistant")));
        QVERIFY(m_interaction.crashedLaunch);
        // The console and the assistant must both be given the task that failed, because its log
        // is what the user wants to look at.
        QCOMPARE(m_interaction.crashedLaunch, launch->launchTask());
        QCOMPARE(m_interaction.consoleLaunch, launch->launchTask());
        QVERIFY(m_instance->hasCrashed());
    }

    void gameWindowFromTheProbeAndTheLauncherHides()
    {
        m_instance->settings()->set(QStringLiteral("CloseAfterLaunch"), true);
        // The instance follows its own console setting only with the override switched on, so both
        // are set.
        m_instance->settings()->set(QStringLiteral("OverrideConsole"), true);
        m_instance->settings()->set(QStringLiteral("ShowConsole"), true);
        gameSteps(ScriptedStep::Behaviour::Hang);
        // False, unlike no value, says that windows can be watched and that none has appeared so
        // far.
        m_interaction.windowShown = false;
        auto launch = controller(LaunchMode::Offline, QStringLiteral("Player"));
        QSignalSpy window(launch.get(), &LaunchController::gameWindowReady);
        launch->start();
        QTRY_VERIFY(launch->launchTask() && launch->launchTask()->pid() > 0);
        QVERIFY(m_interaction.calls.contains(QStringLiteral("showConsole")));
        // The game's output alone does not count while windows can be watched.
        QTest::qWait(300);
        QCOMPARE(window.count(), 0);
        // Changing the answer while the game runs only helps if the controller keeps asking, so
        // the signal that follows proves that it does.
        m_interaction.windowShown = true;
        QTRY_COMPARE(window.count(), 1);
        QVERIFY(m_interaction.calls.contains(QStringLiteral("hideLauncherWindows")));
        QVERIFY(launch->abort());
        QVERIFY(waitForEnd(*launch));
        // Ending the game must not announce the window again.
        QCOMPARE(window.count(), 1);
    }

    void profilerIsHookedBetweenReadyAndLaunch()
    {
        auto profiler = std::make_shared<GenericProfilerFactory>();
        // The settings of the profiler are registered before the launch, which may read them.
        profiler->registerSettings(m_services->globalSettings());
        auto launch = controller(LaunchMode::Offline, QStringLiteral("Player"));
        launch->setProfiler(profiler);
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QVERIFY(launch->wasSuccessful());
        // The game is let go although a profiler is set, so the controller has to proceed once the
        // profiler is ready.
        QVERIFY(m_journal.contains(QStringLiteral("game:proceed")));
        // The log names the process id of the scripted step, which shows that the profiler was
        // pointed at the game of this launch.
        QVERIFY(launch->launchTask()->getLogModel()->toPlainText().contains(QStringLiteral("4711")));
    }

    // A profiler that cannot start ends the launch, and the user is told why.
    void failedProfilerIsShown_data()
    {
        QTest::addColumn<QString>("profilerKind");
        QTest::addColumn<QString>("reason");
        // This one stops at its check, because its folder setting is empty, and a prefix is put in
        // front of the message of the check.
        QTest::newRow("check fails") << "jprofiler"
                                     << "Couldn't start the profiler: No JProfiler folder is set.";
        // This one passes its check and fails when the tool is started, so the reason comes from
        // the profiler itself and has no prefix.
        QTest::newRow("tool cannot start") << "unstartable"
                                           << "Unstartable could not be started (/nonexistent/profiler-tool).";
    }
    void failedProfilerIsShown()
    {
        QFETCH(QString, profilerKind);
        QFETCH(QString, reason);
        BaseProfilerFactoryPtr profiler;
        if (profilerKind == QLatin1String("jprofiler"))
            profiler = std::make_shared<JProfilerFactory>();
        else
            profiler = std::make_shared<UnstartableProfilerFactory>();
        profiler->registerSettings(m_services->globalSettings());
        auto launch = controller(LaunchMode::Offline, QStringLiteral("Player"));
        launch->setProfiler(profiler);
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QCOMPARE(launch->getState(), Task::State::AbortedByUser);
        // The game was started but waits for its go-ahead. With the profiler missing it must not
        // get it, and the launch is aborted instead.
        QVERIFY(!m_journal.contains(QStringLiteral("game:proceed")));
        // Exactly one box: the end of the launch that follows the failure must not bring a second
        // one. The same reason must also be found in the log.
        QCOMPARE(m_interaction.calls.count(QStringLiteral("showLaunchError")), 1);
        QCOMPARE(m_interaction.shownReason, reason);
        QVERIFY(launch->launchTask()->getLogModel()->toPlainText().contains(reason));
    }

    void progressIsShownOnceTheStepHasStarted()
    {
        // Filled in when the instance builds the steps, which happens during the launch, so the
        // callback below sees it set. Both lambdas hold references to locals and run before this
        // function returns.
        ProgressStep* step = nullptr;
        m_instance->buildSteps = [&step](LaunchTask* task, const AuthSessionPtr&) {
            step = new ProgressStep(task);
            task->appendStep(LaunchStep::Ptr(step));
        };
        // A progress dialog runs its own event loop: shown from within the step's request, it
        // would keep the step from ever starting its work.
        std::optional<bool> startedWhenShown;
        m_interaction.onProgress = [&](Task* task) { startedWhenShown = task == step && step->workStarted; };
        auto launch = controller(LaunchMode::Offline, QStringLiteral("Player"));
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QVERIFY2(launch->wasSuccessful(), qPrintable(launch->failReason()));
        // The optional tells three cases apart: no value if the progress was not shown, false if
        // it was shown too early or for another task, and true for the wanted order.
        QCOMPARE(startedWhenShown, std::optional<bool>(true));
    }

    // While an update moves the instance's files no launch starts, whether the update began before
    // the launch or while it asked its questions; it says why. Once the update has ended the launch goes.
    void launchWhileTheInstanceIsUpdatedIsRefused_data()
    {
        QTest::addColumn<bool>("whileAsking");
        QTest::newRow("update under way") << false;
        QTest::newRow("update begun while the launch asks") << true;
    }

    void launchWhileTheInstanceIsUpdatedIsRefused()
    {
        QFETCH(bool, whileAsking);
        // The step needs no go-ahead here, as the course of the game does not matter to this test.
        gameSteps(ScriptedStep::Behaviour::Succeed);
        m_interaction.offlineName = QStringLiteral("Alex");
        if (whileAsking)
            m_interaction.whileAsking = [this] { m_instance->setUpdating(true); };
        else
            m_instance->setUpdating(true);
        // In the second case the update has not begun yet, so the instance may still be launched,
        // and the expected value equals whileAsking: false when the update is under way, true when
        // it starts during the question.
        QCOMPARE(m_instance->canLaunch(), whileAsking);
        auto launch = controller(LaunchMode::Offline);
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QCOMPARE(launch->getState(), Task::State::Failed);
        QVERIFY2(launch->failReason().contains(QStringLiteral("is being updated")), qPrintable(launch->failReason()));
        QCOMPARE(m_interaction.calls.count(QStringLiteral("showLaunchError")), 1);
        QCOMPARE(m_interaction.shownReason, launch->failReason());
        QCOMPARE(m_instance->launchTasksMade, 0);
        QCOMPARE(m_instance->runningCount(), 0);
        // An update that is already running is noticed before the name is asked for. The one that
        // starts during the question can only be found by looking again after the answer.
        QCOMPARE(m_interaction.calls.contains(QStringLiteral("chooseOfflineName")), whileAsking);

        m_instance->setUpdating(false);
        QVERIFY(m_instance->canLaunch());
        // The callback was used up by the first launch, so the name question of this one does not
        // start another update.
        auto again = controller(LaunchMode::Offline);
        again->start();
        QVERIFY(waitForEnd(*again));
        QVERIFY2(again->wasSuccessful(), qPrintable(again->failReason()));
        // Zero tasks came from the refused launch and one from this.
        QCOMPARE(m_instance->launchTasksMade, 1);
    }

    void instanceWithoutLaunchTask()
    {
        // The instance now gives back no launch task. This happens after the arguments and the
        // session are settled, so the controller has to handle it as a failure of its own, with
        // one box showing the same reason.
        m_instance->refuseLaunchTask = true;
        auto launch = controller(LaunchMode::Offline, QStringLiteral("Player"));
        launch->start();
        QVERIFY(waitForEnd(*launch));
        QCOMPARE(launch->getState(), Task::State::Failed);
        QCOMPARE(launch->failReason(), QStringLiteral("Couldn't instantiate a launcher."));
        QCOMPARE(m_interaction.calls.count(QStringLiteral("showLaunchError")), 1);
        QCOMPARE(m_interaction.shownReason, launch->failReason());
    }
};

// Runs with a QCoreApplication and thus without a GUI, so no widget may be created here; the
// prepared interaction ignores the QWidget parents it is given.
QTEST_GUILESS_MAIN(LaunchControllerTest)
#include "tst_LaunchController.moc"
