#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "Application.h"
#include "DialogAnswers.h"
#include "LauncherSandbox.h"
#include "ProgramRun.h"
#include "TestLaunchInstance.h"
#include "TestLaunchSteps.h"
#include "TestUtil.h"
#include "mainwindow/MainWindow.h"

// The main window that a game minimized comes back when the game ends, seen inside the real
// program: a game that crashes finds it back before its console and the Crash Assistant open.
class GameEndRestoresWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void crashedGameBringsTheWindowBackBeforeTheAssistant()
    {
        auto* app = static_cast<Application*>(QCoreApplication::instance());
        QTRY_VERIFY_WITH_TIMEOUT(app->mainWindow(), 10000);
        MainWindow* window = app->mainWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(!window->isMinimized());

        // A process that stands for the game while the launch reports it started.
        QProcess game;
        game.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(game.waitForStarted());

        QTemporaryDir folder;
        auto instance = std::make_shared<TestLaunchInstance>(app->settings(), folder.filePath(QStringLiteral("crashing")));
        instance->settings()->registerSetting(QStringLiteral("MinimizeOnGameStart"), true);
        QStringList journal;
        const qint64 pid = game.processId();
        instance->buildSteps = [&journal, pid](LaunchTask* task, const AuthSessionPtr&) {
            auto* step = new ScriptedStep(task, QStringLiteral("game"), ScriptedStep::Behaviour::Fail, &journal);
            step->gamePid = pid;
            step->failure = QStringLiteral("Game crashed.");
            task->appendStep(shared_qobject_ptr<LaunchStep>(step));
        };

        DialogAnswers answers;
        bool minimizedWhileAsked = true;
        answers.queue([&minimizedWhileAsked, window](QDialog* dialog) {
            minimizedWhileAsked = window->isMinimized();
            dialog->reject();
            return int(QDialog::Rejected);
        });
        bool minimizedForTheGame = false;
        // Connected after the program's own handler, which minimizes the window.
        const auto started =
            connect(app, &Application::instanceLaunchStarted, this, [&minimizedForTheGame, window](LaunchController* launch) {
                connect(launch, &LaunchController::gameProcessStarted, launch,
                        [&minimizedForTheGame, window] { minimizedForTheGame = window->isMinimized(); });
            });
        QVERIFY(app->launch(instance, LaunchMode::Offline, nullptr, nullptr, QStringLiteral("Steve")));
        QTRY_COMPARE_WITH_TIMEOUT(app->runningInstances(), 0u, 10000);
        disconnect(started);
        game.kill();
        game.waitForFinished();

        QCOMPARE(journal.first(), QStringLiteral("game:run"));
        QVERIFY(minimizedForTheGame);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Crash Assistant"));
        QVERIFY(!minimizedWhileAsked);
        QVERIFY(!window->isMinimized());
    }
};

int main(int argc, char** argv)
{
    QTemporaryDir sandbox;
    enterLauncherSandbox(sandbox.path());
    const QString data = sandbox.filePath(QStringLiteral("data"));
    // Settings that make the start-up go straight to the main window.
    TestUtil::writeFile(QDir(data).filePath(QStringLiteral("dorozozirivodu.cfg")), "[General]\nConfigVersion=1.3\nLanguage=en_US\n");
    return runTestInProgram<Application, GameEndRestoresWindowTest>(argc, argv, data);
}

#include "tst_GameEndRestoresWindow.moc"
