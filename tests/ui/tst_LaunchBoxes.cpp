/*
 * Checks the message boxes UiLaunchInteraction shows around a launch: errors, the choice without
 * an account, and the crash assistant with its ways to the console and to a log upload.
 * DialogAnswers is set up before each call, because it answers the boxes in queue order while the
 * call is still running, and afterwards reports what was seen. Windows that would open are only
 * recorded by ShellTestServices, and uploads go to a local TestHttpServer whose requests can be
 * read back. Log lines reach a launch's model with a delay, so tests that need them wait for the
 * text first.
 */
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "DialogAnswers.h"
#include "LaunchTask.h"
#include "MemorySettingsObject.h"
#include "ShellTestServices.h"
#include "ShownText.h"
#include "TestHttpServer.h"
#include "TestInstanceKind.h"
#include "UiLaunchInteraction.h"
#include "UiShots.h"
#include "pages/instance/LogPage.h"
#include "widgets/LogView.h"

namespace {

// Clicks the button of that object name in the message box; its picture first, when asked.
DialogAnswers::Answer clickNamed(const QString& name, const QString& shot = {})
{
    // Name and shot are captured by value, since the answer runs later, when the arguments of this
    // call are gone. A dialog of another type or without that button is rejected, so a wrong box
    // ends the call and fails the comparisons that follow.
    return [name, shot](QDialog* dialog) -> int {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        auto* button = box ? box->findChild<QPushButton*>(name) : nullptr;
        if (!button)
            return QDialog::Rejected;
        if (!shot.isEmpty())
            UiShots::save(box, shot);
        button->click();
        return box->result();
    };
}

}  // namespace

// The boxes a launch shows through the user interface when it ends before or after its game.
class LaunchBoxesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ShellTestServices> m_services;
    // Filled by crashedInstance() only; it keeps the launch and its log alive until cleanup()
    // releases it, ahead of the services.
    LaunchTask::Ptr m_launch;  // the instance keeps no hold of its launch

    // Logs go to the paste service of that type at that address.
    void usePasteService(int type, const QString& base)
    {
        // Settings have to be registered before they can be set. Keys that exist already are
        // skipped; the two values that matter are set below in either case, so the defaults here
        // need not match the arguments.
        for (const auto& [key, value] :
             {std::pair<const char*, QVariant>{"PastebinType", 3}, {"PastebinCustomAPIBase", QString()}, {"NumberOfManualRetries", 0}}) {
            if (!m_services->settings()->getSetting(QString::fromLatin1(key)))
                m_services->settings()->registerSetting(QString::fromLatin1(key), value);
        }
        m_services->set(QStringLiteral("PastebinType"), type);
        m_services->set(QStringLiteral("PastebinCustomAPIBase"), base);
    }

    // An instance whose launch logged a line, for the assistant to offer its upload.
    BaseInstance::Ptr crashedInstance()
    {
        BaseInstance::Ptr instance(new TestGameInstance(m_services->settings(), std::make_shared<MemorySettingsObject>(),
                                                        m_dir->filePath(QStringLiteral("inst"))));
        instance->setName(QStringLiteral("Alpha"));
        // The task is made for the instance and then set on it, so that instance->launchTask() and
        // m_launch are the same object.
        m_launch = LaunchTask::create(instance.get());
        instance->setLaunchTask(m_launch);
        // The home folder in the line carries a user name, which the upload tests look for in the
        // text that was sent.
        m_launch->onLogLine(QStringLiteral("Crashed in /home/alice/game"), MessageLevel::Error);
        return instance;
    }

    // The paste service of the console's uploads, on server: it takes a log and answers with the
    // link https://logs.example/crash.
    void usePasteServiceOn(TestHttpServer& server)
    {
        // The slashes in the answer are escaped as JSON allows, so the link comes out right only
        // if the reply is parsed as JSON.
        server.route(
            QStringLiteral("/1/log"),
            TestHttpServer::Response::ok("{\"success\": true, \"url\": \"https:\\/\\/logs.example\\/crash\"}", "application/json"));
        // The address ends in a slash, which is cut off because the base is joined with a path
        // such as "/1/log" that brings its own.
        usePasteService(3, server.url(QStringLiteral("/")).toString().chopped(1));
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
    }
    void cleanup()
    {
        m_launch.reset();
        m_services.reset();
        m_dir.reset();
    }

    void errorBoxTellsTheReason()
    {
        DialogAnswers answers;
        UiLaunchInteraction interaction;
        // Passed as the parent of the box; the other tests pass null, so both ways are covered.
        QWidget parent;
        interaction.showLaunchError(QStringLiteral("This account cannot play online: no game."), &parent);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Error"));
        QCOMPARE(answers.seen().first().text, QStringLiteral("This account cannot play online: no game."));
    }

    void withoutAccountTheBoxOffersTheWaysOn_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");
        using A = LaunchInteraction::NoAccountAnswer;
        QTest::newRow("accounts") << "manageAccountsButton" << int(A::ManageAccounts);
        QTest::newRow("offline") << "playOfflineButton" << int(A::PlayOffline);
        // The empty name queues no answer, which leads to Cancel.
        QTest::newRow("cancel") << "" << int(A::Cancel);
    }
    void withoutAccountTheBoxOffersTheWaysOn()
    {
        QFETCH(QString, button);
        QFETCH(int, answer);
        DialogAnswers answers;
        // No answer queued: the box is closed as with Escape.
        if (!button.isEmpty())
            answers.queue(
                clickNamed(button, button == QLatin1String("playOfflineButton") ? QStringLiteral("launch-no-account") : QString()));
        UiLaunchInteraction interaction;
        const QString reason = QStringLiteral("No account was chosen to launch with. Add an account, or launch offline.");
        // Compared as int, because the data column stores the enum value that way.
        QCOMPARE(int(interaction.askWithoutAccount(reason, nullptr)), answer);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Error"));
        QCOMPARE(answers.seen().first().text, reason);
    }

    // Instance names from packs, a custom authentication server's error texts and profile names
    // are outside text: each box shows them as written, with no link to follow.
    void outsideTextIsShownAsWritten_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("instanceName");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        // Would turn into a clickable link if a box took its text as rich text; the rows with <i>
        // would lose their tags in the same way.
        const QString link = QStringLiteral("<a href=\"smb://host/share\">x</a>");
        QTest::newRow("error, server's error text")
            << "error" << QString() << QStringLiteral("The account Steve could not be signed in: ") + link
            << QStringLiteral("The account Steve could not be signed in: ") + link;
        QTest::newRow("error, profile name") << "error" << QString() << "The account a <i>b</i> has no game profile."
                                             << "The account a <i>b</i> has no game profile.";
        QTest::newRow("no account, instance name") << "choose account" << QString() << "Select an account to launch a <i>b</i> with."
                                                   << "Select an account to launch a <i>b</i> with.";
        QTest::newRow("no account, server's error text")
            << "no account" << QString() << QStringLiteral("No account: ") + link << QStringLiteral("No account: ") + link;
        QTest::newRow("sign in again, server's error text")
            << "sign in again" << QString() << QStringLiteral("Forbidden: ") + link << QStringLiteral("Forbidden: ") + link;
        QTest::newRow("crash assistant, instance name") << "crash assistant"
                                                        << "a <i>b</i>"
                                                        << "Game exited with code 1."
                                                        << "a <i>b</i> stopped: Game exited with code 1.";
        QTest::newRow("crash assistant, reason") << "crash assistant"
                                                 << "Alpha" << link << QStringLiteral("Alpha stopped: ") + link;
    }
    void outsideTextIsShownAsWritten()
    {
        QFETCH(QString, box);
        QFETCH(QString, instanceName);
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        // Built for every row, though only the crash assistant takes it.
        BaseInstance::Ptr instance(new TestGameInstance(m_services->settings(), std::make_shared<MemorySettingsObject>(),
                                                        m_dir->filePath(QStringLiteral("inst"))));
        instance->setName(instanceName);
        DialogAnswers answers;
        QStringList texts;
        QStringList links;
        // Notes the texts and links while the box is open, so both lists are to be read only after
        // the call below has returned.
        answers.queue(ShownText::noteShown(texts, links));
        UiLaunchInteraction interaction;
        // The name in the row picks the call; whatever matches none of the four names goes to the
        // crash assistant, so a new kind of box needs its own branch here.
        if (box == QLatin1String("error"))
            interaction.showLaunchError(reason, nullptr);
        else if (box == QLatin1String("no account"))
            interaction.askWithoutAccount(reason, nullptr);
        else if (box == QLatin1String("choose account"))
            interaction.chooseAccount(reason, nullptr);
        else if (box == QLatin1String("sign in again"))
            interaction.askToSignInAgain(nullptr, reason, nullptr);
        else
            interaction.showCrashAssistant(instance, nullptr, reason, nullptr);
        QCOMPARE(answers.seen().size(), 1);
        // The text may stand in any part of the box, so one match among all noted texts is enough;
        // on failure they are printed joined with "|".
        QVERIFY2(ShownText::anyContains(texts, shown), qPrintable(texts.join(QLatin1Char('|'))));
        QCOMPARE(links, QStringList());
    }

    void accountsPageIsTheSettingsPage()
    {
        UiLaunchInteraction interaction;
        interaction.showAccounts(nullptr);
        // The page is only noted by its id, not opened.
        QCOMPARE(m_services->settingsShown, QStringList{"accounts"});
    }

    void crashAssistantPointsToTheConsole_data()
    {
        QTest::addColumn<bool>("openConsole");
        QTest::newRow("open the console") << true;
        QTest::newRow("close") << false;
    }
    void crashAssistantPointsToTheConsole()
    {
        QFETCH(bool, openConsole);
        BaseInstance::Ptr instance(new TestGameInstance(m_services->settings(), std::make_shared<MemorySettingsObject>(),
                                                        m_dir->filePath(QStringLiteral("inst"))));
        instance->setName(QStringLiteral("Alpha"));
        DialogAnswers answers;
        QString details;
        // The informative text has to be read inside the answer, as the box may be gone once the
        // call returns. The flag is copied, while details is written through a reference to the
        // local above.
        answers.queue([&details, openConsole](QDialog* dialog) -> int {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            details = box ? box->informativeText() : QString();
            if (openConsole)
                return clickNamed(QStringLiteral("openConsoleButton"), QStringLiteral("crash-assistant"))(dialog);
            return DialogAnswers::answerButton(QMessageBox::Close)(dialog);
        });
        UiLaunchInteraction interaction;
        interaction.showCrashAssistant(instance, nullptr, QStringLiteral("Game exited with code 1."), nullptr);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Crash Assistant"));
        QCOMPARE(answers.seen().first().text, QStringLiteral("Alpha stopped: Game exited with code 1."));
        QVERIFY2(details.contains(QStringLiteral("console")), qPrintable(details));
        // With the button pressed, exactly one window is noted, for this instance and its console
        // page; with Close there must be none.
        if (openConsole)
            QCOMPARE(m_services->instanceWindowsShown, (QList<QPair<BaseInstance*, QString>>{{instance.get(), QStringLiteral("console")}}));
        else
            QVERIFY(m_services->instanceWindowsShown.isEmpty());
    }

    // Two copies of the instance: the first failed while the second still plays. The console the
    // assistant sends the user to shows the first one's log, where its crash lines are, whether
    // the console opens for it or was open already.
    void consoleShowsTheLaunchItWasOpenedFor_data()
    {
        QTest::addColumn<bool>("consoleOpenBefore");
        QTest::newRow("console opened for the failure") << false;
        QTest::newRow("console open on the running copy") << true;
    }
    void consoleShowsTheLaunchItWasOpenedFor()
    {
        QFETCH(bool, consoleOpenBefore);
        BaseInstance::Ptr instance(new TestGameInstance(m_services->settings(), std::make_shared<MemorySettingsObject>(),
                                                        m_dir->filePath(QStringLiteral("inst"))));
        LaunchTask::Ptr failed = LaunchTask::create(instance.get());
        instance->setLaunchTask(failed);
        failed->onLogLine(QStringLiteral("first copy crashed"), MessageLevel::Error);
        LaunchTask::Ptr playing = LaunchTask::create(instance.get());
        // Replaces the first task on the instance, so from here on instance->launchTask() is the
        // running copy and the failed one is held by the local pointer alone.
        instance->setLaunchTask(playing);
        playing->onLogLine(QStringLiteral("second copy playing"), MessageLevel::Message);
        std::unique_ptr<LogPage> console;
        if (consoleOpenBefore) {
            console = std::make_unique<LogPage>(instance);
            // Confirms the starting point: a console opened now follows the newest launch, so the
            // assistant really has to switch it.
            QCOMPARE(console->logModel(), playing->getLogModel());
        }

        DialogAnswers answers;
        answers.queue(clickNamed(QStringLiteral("openConsoleButton")));
        UiLaunchInteraction interaction;
        interaction.showCrashAssistant(instance, failed, QStringLiteral("Game exited with code 1."), nullptr);
        QCOMPARE(m_services->instanceWindowsShown, (QList<QPair<BaseInstance*, QString>>{{instance.get(), QStringLiteral("console")}}));
        // The service only noted the request, so the page is created here as the window would do
        // it. It must pick the failed launch although the instance's current one is the running
        // copy.
        if (!console)
            console = std::make_unique<LogPage>(instance);
        QCOMPARE(console->logModel(), failed->getLogModel());
        // The model is right at once, but its text reaches the view later, hence the wait.
        QTRY_VERIFY(console->findChild<LogView*>(QStringLiteral("text"))->toPlainText().contains(QStringLiteral("first copy crashed")));

        // A later launch is what a console shows next.
        LaunchTask::Ptr next = LaunchTask::create(instance.get());
        instance->setLaunchTask(next);
        QCOMPARE(console->logModel(), next->getLogModel());
        // A page created afresh also shows the new launch, so the choice of the failed one does
        // not outlive it.
        QCOMPARE(LogPage(instance).logModel(), next->getLogModel());
    }

    // The assistant uploads the launch's log by the console's own road: the same confirmation,
    // the personal data taken out, the link put on the clipboard.
    void crashAssistantUploadsTheLog()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        usePasteServiceOn(server);
        const BaseInstance::Ptr instance = crashedInstance();
        // Uploading before the line has arrived would send a log without it.
        QTRY_VERIFY(instance->launchTask()->getLogModel()->toPlainText().contains(QStringLiteral("Crashed")));

        DialogAnswers answers;
        // One answer for each box, in the order they appear: the assistant, the confirmation and
        // the final notice. The titles compared below prove that order.
        answers.queue(clickNamed(QStringLiteral("uploadLogButton"), QStringLiteral("crash-assistant-upload")));
        answers.queueButton(QMessageBox::Yes);
        answers.queueButton(QMessageBox::Ok);
        UiLaunchInteraction interaction;
        interaction.showCrashAssistant(instance, m_launch, QStringLiteral("Game exited with code 1."), nullptr);
        QStringList titles;
        for (const auto& seen : answers.seen())
            titles.append(seen.title);
        QCOMPARE(titles, (QStringList{"Crash Assistant", "Confirm Upload", "Upload finished"}));
        QCOMPARE(server.requests().size(), 1);
        const QString sent = server.requests().first().formField(QStringLiteral("content"));
        // Both checks are needed: the line must have been sent, with the user name masked, and the
        // name must not occur anywhere else in the text.
        QVERIFY2(sent.contains(QStringLiteral("Crashed in /home/********/game")), qPrintable(sent));
        QVERIFY(!sent.contains(QStringLiteral("alice")));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("https://logs.example/crash"));
        // Uploading is a way of its own and must not open the console as well.
        QVERIFY(m_services->instanceWindowsShown.isEmpty());
    }

    // Two copies of one instance run and the first fails: the assistant uploads the log of the
    // launch that failed, whether the second copy still runs or has ended.
    void crashAssistantUploadsTheFailedLaunchsLog_data()
    {
        QTest::addColumn<bool>("secondRuns");
        QTest::newRow("the second copy runs") << true;
        QTest::newRow("the second copy has ended") << false;
    }
    void crashAssistantUploadsTheFailedLaunchsLog()
    {
        QFETCH(bool, secondRuns);
        TestHttpServer server;
        QVERIFY(server.listen());
        usePasteServiceOn(server);
        const BaseInstance::Ptr instance = crashedInstance();
        // Kept apart from the instance, whose own launch is replaced next. The assistant is given
        // this pointer and must not go by instance->launchTask().
        const LaunchTask::Ptr failed = m_launch;
        const LaunchTask::Ptr second = LaunchTask::create(instance.get());
        instance->setLaunchTask(second);
        second->onLogLine(QStringLiteral("The second copy plays on"), MessageLevel::Info);
        QTRY_VERIFY(failed->getLogModel()->toPlainText().contains(QStringLiteral("Crashed")));
        QTRY_VERIFY(second->getLogModel()->toPlainText().contains(QStringLiteral("plays on")));
        // The instance then has no launch at all, so a lookup through it would find nothing, where
        // in the other row it would find the wrong log.
        if (!secondRuns)
            instance->setLaunchTask(nullptr);

        DialogAnswers answers;
        answers.queue(clickNamed(QStringLiteral("uploadLogButton")));
        answers.queueButton(QMessageBox::Yes);
        answers.queueButton(QMessageBox::Ok);
        UiLaunchInteraction interaction;
        interaction.showCrashAssistant(instance, failed, QStringLiteral("Game exited with code 1."), nullptr);
        // The assistant, the confirmation and the outcome. Together with the single request below
        // this shows that one upload was made.
        QCOMPARE(answers.seen().size(), 3);
        QCOMPARE(server.requests().size(), 1);
        const QString sent = server.requests().first().formField(QStringLiteral("content"));
        QVERIFY2(sent.contains(QStringLiteral("Crashed in")), qPrintable(sent));
        // Lines of the second copy would mean that its log was sent instead of, or along with, the
        // failed one.
        QVERIFY2(!sent.contains(QStringLiteral("plays on")), qPrintable(sent));
    }

    // Without a window (a launch from a shortcut) nothing else keeps the program open: an upload
    // that fails says so in a box that waits for its answer.
    void crashAssistantUploadOutcomeWaitsWithoutAWindow_data()
    {
        // "service" selects how the upload goes wrong, while title and text describe the last box.
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << "refused"
                                 << "Failed to upload logs!"
                                 << "too big";
        QTest::newRow("no link") << "no link"
                                 << "Failed to upload logs!"
                                 << "The upload link is empty";
    }
    void crashAssistantUploadOutcomeWaitsWithoutAWindow()
    {
        QFETCH(QString, service);
        QFETCH(QString, title);
        QFETCH(QString, text);
        TestHttpServer server;
        QVERIFY(server.listen());
        const QString base = server.url(QStringLiteral("/")).toString().chopped(1);
        // The two ways differ in the kind of service. The first replies in JSON that it refuses
        // and gives a reason; the second replies with plain text that is only blanks, so the
        // request succeeds but yields no link.
        if (service == QLatin1String("refused")) {
            usePasteService(3, base);
            server.route(QStringLiteral("/1/log"),
                         TestHttpServer::Response::ok("{\"success\": false, \"error\": \"too big\"}", "application/json"));
        } else {
            usePasteService(0, base);
            server.route(QStringLiteral("/"), TestHttpServer::Response::ok(" \n", "text/plain"));
        }
        // The case holds only without an active window, so one left over from another test has to
        // be noticed here.
        QVERIFY(!QApplication::activeWindow());
        const BaseInstance::Ptr instance = crashedInstance();
        QTRY_VERIFY(instance->launchTask()->getLogModel()->toPlainText().contains(QStringLiteral("Crashed")));

        DialogAnswers answers;
        answers.queue(clickNamed(QStringLiteral("uploadLogButton")));
        answers.queueButton(QMessageBox::Yes);
        // Meant for the outcome box. It is used up only if that box really waits for an answer,
        // which the check for zero pending answers at the end confirms.
        answers.queueButton(QMessageBox::Ok);
        UiLaunchInteraction interaction;
        interaction.showCrashAssistant(instance, m_launch, QStringLiteral("Game exited with code 1."), nullptr);
        QStringList titles;
        for (const auto& seen : answers.seen())
            titles.append(seen.title);
        QCOMPARE(titles, (QStringList{"Crash Assistant", "Confirm Upload", title}));
        // Only part of the text is compared, so the box may say more around the reason.
        QVERIFY2(answers.seen().last().text.contains(text), qPrintable(answers.seen().last().text));
        QCOMPARE(answers.pending(), 0);
    }
};

// Runs the slots inside a QApplication, which the message boxes and the clipboard need.
QTEST_MAIN(LaunchBoxesTest)
#include "tst_LaunchBoxes.moc"
