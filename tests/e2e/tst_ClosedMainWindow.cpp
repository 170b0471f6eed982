#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "AccountList.h"
#include "Application.h"
#include "AuthEndpoints.h"
#include "EntryPoint.h"
#include "FakeIdentityServer.h"
#include "GameServers.h"
#include "InstanceList.h"
#include "LaunchController.h"
#include "LauncherSandbox.h"
#include "MinecraftAccount.h"
#include "ProgramRun.h"
#include "TestUtil.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/ProgressDialog.h"
#include "mainwindow/MainWindow.h"

// The main window may be closed while a launch or its game runs: the program goes on with the
// launch. Seen from inside the real program, started on a data folder of the test's own against
// servers on 127.0.0.1, each way a launch opens a dialog after that: the dialog comes without the
// closed window as its parent, which is gone by then.
namespace {

const QString kInstanceId = QStringLiteral("closing");

Application* app()
{
    return static_cast<Application*>(QCoreApplication::instance());
}

// A dialog that a launch opened, with the parent it was given.
struct Opened {
    QString title;
    const void* parent = nullptr;
};

}  // namespace

class ClosedMainWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_jars;
    GameServers m_servers;
    QList<Opened> m_opened;
    DialogRunner::Answerer m_previousAnswerer;
    QTimer m_progressWatch;

    BaseInstance::Ptr instance() const { return app()->instances()->getInstanceById(kInstanceId); }
    QString library() const
    {
        return QDir(app()->dataRoot()).filePath(QStringLiteral("libraries/") + QString::fromLatin1(GameServers::kLibraryPath));
    }

    // How the last launch ended; the application deletes its controller soon after.
    bool m_ended = false;
    bool m_succeeded = false;
    QString m_failReason;

    // Starts a launch and gives back its controller.
    QPointer<LaunchController> launch(LaunchMode mode, const MinecraftAccountPtr& account, const QString& offlineName)
    {
        m_ended = false;
        QPointer<LaunchController> started;
        const auto connection = connect(app(), &Application::instanceLaunchStarted, this, [this, &started](LaunchController* controller) {
            started = controller;
            connect(controller, &Task::finished, this, [this, controller] {
                m_ended = true;
                m_succeeded = controller->wasSuccessful();
                m_failReason = controller->failReason();
            });
        });
        app()->launch(instance(), mode, nullptr, account, offlineName);
        disconnect(connection);
        return started;
    }

    // The dialogs that opened: one with that title among them, and none on the closed window.
    void verifyOpened(const QString& title, const void* closed) const
    {
        QStringList titles;
        for (const Opened& opened : m_opened) {
            titles.append(opened.title);
            QVERIFY2(opened.parent != closed, qPrintable(opened.title));
        }
        QVERIFY2(titles.contains(title), qPrintable(titles.join(QStringLiteral(", "))));
    }

    bool waitForEnd(int timeout = 60000)
    {
        return QTest::qWaitFor([this] { return m_ended; }, timeout);
    }

    // Closes the main window as the user does and lets it be deleted at once, before anything
    // else of the launch runs.
    static const void* closeMainWindow()
    {
        QPointer<MainWindow> window = app()->mainWindow();
        const void* address = window.data();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window ? nullptr : address;
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* tool : {"java", "javac", "jar"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP("No JDK on this machine");
        }
        QString error;
        QVERIFY2(GameServers::build(m_jars.path(), &error), qPrintable(error));
        QVERIFY(m_servers.start(m_jars.path()));
        app()->settings()->set(QStringLiteral("MetaURLOverride"), m_servers.metaUrl());
        app()->settings()->set(QStringLiteral("ResourceURLOverride"), m_servers.resourceUrl());
        // The crash assistant is the box a failed game opens: the console stays shut.
        app()->settings()->set(QStringLiteral("ShowConsoleOnError"), false);
        // The launcher's log window keeps the program running while no main window is open.
        app()->showLogWindow();
        QTRY_VERIFY_WITH_TIMEOUT(instance(), 10000);

        // Every dialog a launch opens is answered and noted with its parent: a launch goes on where
        // it asks, except for signing in again.
        m_previousAnswerer = DialogRunner::setAnswerer([this](QDialog* dialog) {
            m_opened.append({dialog->windowTitle(), dialog->parentWidget()});
            auto* box = qobject_cast<QMessageBox*>(dialog);
            QAbstractButton* button = nullptr;
            if (box && dialog->windowTitle() != QLatin1String("Sign-in failed"))
                button = box->button(QMessageBox::Yes);
            if (box && !button)
                button = box->escapeButton();
            if (button) {
                button->click();
                return box->result();
            }
            dialog->reject();
            return int(QDialog::Rejected);
        });
        // A progress dialog runs for as long as its step: noted while it shows.
        m_progressWatch.setInterval(5);
        connect(&m_progressWatch, &QTimer::timeout, this, [this] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<ProgressDialog*>(window);
                if (progress && progress->isVisible() && progress->property("noted").isNull()) {
                    progress->setProperty("noted", true);
                    m_opened.append({QStringLiteral("progress"), progress->parentWidget()});
                }
            }
        });
        m_progressWatch.start();

        // A first launch with the main window open fetches the game and its files.
        const MinecraftAccountPtr account = MinecraftAccount::createOffline(QStringLiteral("Walker"));
        app()->accounts()->addAccount(account);
        qputenv("GAME_EXIT", "0");
        const QPointer<LaunchController> first = launch(LaunchMode::Normal, account, QString());
        QVERIFY(first);
        QVERIFY(waitForEnd());
        QVERIFY2(m_succeeded, qPrintable(m_failReason));
        QVERIFY(QFileInfo::exists(library()));
        if (const int row = app()->accounts()->findAccountByProfileId(account->profileId()); row >= 0)
            app()->accounts()->removeAccount(row);
    }

    void cleanupTestCase()
    {
        m_progressWatch.stop();
        DialogRunner::setAnswerer(std::move(m_previousAnswerer));
    }

    void init()
    {
        if (!app()->mainWindow())
            app()->showMainWindow();
        m_opened.clear();
        qputenv("GAME_EXIT", "0");
        qunsetenv("GAME_SLEEP_MS");
    }

    // The game fails, with the console not opened on errors: the crash assistant comes.
    void gameFailsAfterTheWindowClosed()
    {
        qputenv("GAME_EXIT", "1");
        qputenv("GAME_SLEEP_MS", "1500");
        const QPointer<LaunchController> controller = launch(LaunchMode::Offline, nullptr, QStringLiteral("Player"));
        QVERIFY(controller);
        QTRY_VERIFY_WITH_TIMEOUT(m_ended || (controller && controller->launchTask() && controller->launchTask()->pid() > 0), 60000);
        QVERIFY2(!m_ended, qPrintable(m_failReason));
        const void* closed = closeMainWindow();
        QVERIFY(closed);
        QVERIFY(waitForEnd());
        verifyOpened(QStringLiteral("Crash Assistant"), closed);
    }

    // Signing the account in again fails after the window closed: the launch asks about it.
    void signInFailsAfterTheWindowClosed()
    {
        FakeIdentityServer identity;
        QVERIFY(identity.start());
        const SettingsObjectPtr settings = app()->settings();
        settings->set(QStringLiteral("MSAClientIDOverride"), identity.clientId);
        settings->set(QString::fromLatin1(AuthEndpoints::kMsaAuthorityOverride), identity.msaBase());
        settings->set(QString::fromLatin1(AuthEndpoints::kXboxUserAuthOverride), identity.xboxUserBase());
        settings->set(QString::fromLatin1(AuthEndpoints::kXstsAuthOverride), identity.xstsBase());
        settings->set(QString::fromLatin1(AuthEndpoints::kMinecraftServicesOverride), identity.servicesBase());
        settings->set(QString::fromLatin1(AuthEndpoints::kSessionServerOverride), identity.sessionBase());
        // Stored tokens that have run out, with a refresh token the server no longer takes.
        MinecraftAccountPtr account(new MinecraftAccount());
        AccountData* data = account->accountData();
        data->type = AccountType::MSA;
        data->msaClientID = identity.clientId;
        data->msaToken.token = QStringLiteral("msa-old");
        data->msaToken.refreshToken = QStringLiteral("msa-refresh-revoked");
        data->msaToken.notAfter = QDateTime::currentDateTimeUtc().addDays(-1);
        data->yggdrasilToken.token = QStringLiteral("game-old");
        data->yggdrasilToken.notAfter = QDateTime::currentDateTimeUtc().addDays(-1);
        data->profile.id = identity.profileId;
        data->profile.name = identity.profileName;
        app()->accounts()->addAccount(account);

        const QPointer<LaunchController> controller = launch(LaunchMode::Normal, account, QString());
        QVERIFY(controller);
        const void* closed = closeMainWindow();
        QVERIFY(closed);
        QVERIFY(waitForEnd());
        if (const int row = app()->accounts()->findAccountByProfileId(identity.profileId); row >= 0)
            app()->accounts()->removeAccount(row);
        QVERIFY(!m_succeeded);
        verifyOpened(QStringLiteral("Sign-in failed"), closed);
    }

    // A file went missing: the offline launch downloads it under its progress dialog.
    void downloadStartsAfterTheWindowClosed()
    {
        QVERIFY(QFile::remove(library()));
        // Slow enough for the dialog to be seen while it shows.
        TestHttpServer::Response slow = TestHttpServer::Response::ok(TestUtil::readFile(m_jars.filePath(QStringLiteral("helper.jar"))));
        slow.delayMs = 300;
        m_servers.http()->route(QStringLiteral("/files/helper.jar"), slow);
        const QPointer<LaunchController> controller = launch(LaunchMode::Offline, nullptr, QStringLiteral("Player"));
        QVERIFY(controller);
        const void* closed = closeMainWindow();
        QVERIFY(closed);
        QVERIFY(waitForEnd());
        QVERIFY2(m_succeeded, qPrintable(m_failReason));
        QVERIFY(QFileInfo::exists(library()));
        verifyOpened(QStringLiteral("progress"), closed);
    }
};

int main(int argc, char** argv)
{
    // Home, temporary and runtime folders of the test's own, as for a run of the program.
    QTemporaryDir sandbox;
    enterLauncherSandbox(sandbox.path());
    const QString data = sandbox.filePath(QStringLiteral("data"));
    TestUtil::writeFile(QDir(data).filePath(QStringLiteral("dorozozirivodu.cfg")), launcherSettingsFile());
    // The instance names the served game's version; its first launch fetches the rest.
    const QString folder = QDir(data).filePath(QStringLiteral("instances/") + kInstanceId);
    TestUtil::writeFile(QDir(folder).filePath(QStringLiteral("instance.cfg")), "[General]\nInstanceType=OneSix\nname=Closing\n");
    const QJsonObject component{{QStringLiteral("uid"), QStringLiteral("net.minecraft")},
                                {QStringLiteral("version"), QString::fromLatin1(GameServers::kVersion)},
                                {QStringLiteral("important"), true}};
    TestUtil::writeFile(
        QDir(folder).filePath(QStringLiteral("zvt-pack.json")),
        QJsonDocument(QJsonObject{{QStringLiteral("formatVersion"), 1}, {QStringLiteral("components"), QJsonArray{component}}}).toJson());

    return runTestInProgram<Application, ClosedMainWindowTest>(argc, argv, data);
}

#include "tst_ClosedMainWindow.moc"
