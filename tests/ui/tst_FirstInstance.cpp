/*
 * Runs the wizard's first instance page against a metadata server on this machine and checks the
 * instance it makes, the request to launch it afterwards, and what the user is told on failure.
 * init() builds the surroundings in order: temporary current folder, services, server, published
 * versions, factory and instance list. A test may then break part of these before it makes the
 * page. It calls validatePage(), which returns once the outcome is known, and reads the list,
 * playAfterSetup and, where failure or skipping is tested, the dialogs DialogAnswers recorded.
 */
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "DialogAnswers.h"
#include "GameInstanceFactory.h"
#include "InstanceFactory.h"
#include "InstanceList.h"
#include "ShellTestServices.h"
#include "TestHttpServer.h"
#include "TestMetadataRepo.h"
#include "dialogs/ProgressDialog.h"
#include "setupwizard/FirstInstanceWizardPage.h"

using Response = TestHttpServer::Response;

// The wizard's first instance, made from a local metadata server.
class FirstInstanceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Given m_list as a plain pointer, so a test that replaces the list must set instances again.
    std::unique_ptr<ShellTestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestMetadataRepo> m_repo;
    std::unique_ptr<InstanceList> m_list;
    // Installed by address, so cleanup() uninstalls it before this object can go.
    GameInstanceFactory m_factory;
    QString m_previousFolder;

private Q_SLOTS:
    // Points the system bus at a socket that is not there, before a test can connect to it, so
    // results do not depend on the machine's services.
    void initTestCase() { qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tarvel-test-bus"); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_previousFolder = QDir::currentPath();
        // The tests use the relative path instances, which must fall inside the temporary folder.
        QDir::setCurrent(m_dir->path());
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        auto settings = m_services->settings();
        settings->set(QStringLiteral("InstanceDir"), QStringLiteral("instances"));
        // Both downloads are off, as the local server has only metadata to give.
        settings->set(QStringLiteral("DownloadGameFilesDuringInstanceCreation"), false);
        settings->set(QStringLiteral("AutomaticJavaDownload"), false);
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_repo = std::make_unique<TestMetadataRepo>(*m_server);
        // A version that is not the recommended one, so that ending up with 1.20.1 shows a choice
        // was made.
        m_repo->addVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.19.4"));
        m_repo->addVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"), {}, true,
                           QStringLiteral("2023-06-12T13:25:51+00:00"));
        m_repo->publish();
        m_services->set(QStringLiteral("MetaURLOverride"), m_repo->baseUrl());
        InstanceFactory::install(&m_factory);
        m_list = std::make_unique<InstanceList>(settings, QStringLiteral("instances"), nullptr);
        m_list->loadList();
        m_services->instances = m_list.get();
    }
    void cleanup()
    {
        // The list goes before the factory and services it was made with, and the repo before the
        // server it refers to.
        m_list.reset();
        InstanceFactory::install(nullptr);
        m_repo.reset();
        m_server.reset();
        m_services.reset();
        // The current folder belongs to the whole process, so it is moved out of the temporary
        // folder before that is deleted.
        QDir::setCurrent(m_previousFolder);
        m_dir.reset();
    }

    void createsTheRecommendedVersion_data()
    {
        QTest::addColumn<bool>("launchAfter");
        QTest::newRow("launch after") << true;
        QTest::newRow("no launch") << false;
    }
    void createsTheRecommendedVersion()
    {
        QFETCH(bool, launchAfter);
        FirstInstanceWizardPage page;
        page.findChild<QCheckBox*>(QStringLiteral("launchAfterCheckBox"))->setChecked(launchAfter);
        // The order a wizard uses: initializePage() when the page is shown, validatePage() when
        // the user goes on.
        page.initializePage();
        QVERIFY(page.validatePage());
        QCOMPARE(m_list->count(), 1);
        const auto instance = m_list->at(0);
        QCOMPARE(instance->name(), QStringLiteral("1.20.1"));
        QVERIFY(instance->settings()->get(QStringLiteral("AutomaticMemory")).toBool());
        // playAfterSetup holds the id of the new instance when the box is checked, and stays empty
        // when it is not.
        QCOMPARE(m_services->playAfterSetup, launchAfter ? instance->id() : QString());
    }

    // No network, no recommended version, no room for the instance: the user is told, not left to wonder.
    void failureIsTold_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("launchAfter");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no network, open the game after") << "no network" << true << "The list of Minecraft versions could not be loaded: ";
        QTest::newRow("no network") << "no network" << false << "The list of Minecraft versions could not be loaded: ";
        QTest::newRow("empty version list") << "no recommended" << true << "The list of Minecraft versions names no recommended version.";
        // The reason is left open in this row: the test then checks the fixed opening and that
        // some reason follows it.
        QTest::newRow("instances folder is a file") << "instances folder" << true << QString();
    }
    void failureIsTold()
    {
        QFETCH(QString, fault);
        QFETCH(bool, launchAfter);
        QFETCH(QString, reason);
        if (fault == QLatin1String("no network")) {
            // Nothing listens on the metadata server's port any more.
            const QString url = m_repo->baseUrl();
            m_repo.reset();
            m_server.reset();
            m_services->set(QStringLiteral("MetaURLOverride"), url);
        } else if (fault == QLatin1String("no recommended")) {
            // A game list with no version at all.
            const QByteArray list = "{\"formatVersion\": 1, \"uid\": \"net.minecraft\", \"name\": \"Minecraft\", \"versions\": []}";
            m_server->route(QStringLiteral("/meta/net.minecraft/index.json"), Response::ok(list, "application/json"));
            // The index carries the hash of the changed list. With one that did not match, the
            // load could fail for that and not for the missing recommended version.
            const QByteArray index =
                "{\"formatVersion\": 1, \"packages\": [{\"uid\": \"net.minecraft\", \"name\": \"Minecraft\", "
                "\"sha256\": \"" +
                TestMetadataRepo::sha256(list).toLatin1() + "\"}]}";
            m_server->route(QStringLiteral("/meta/index.json"), Response::ok(index, "application/json"));
        } else {
            // The old list is dropped before its folder is swapped for a file of the same name. No
            // folder can be made beneath a file, so the instance has nowhere to go.
            m_list.reset();
            QVERIFY(QDir(QStringLiteral("instances")).removeRecursively());
            QFile file(QStringLiteral("instances"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            m_list = std::make_unique<InstanceList>(m_services->settings(), QStringLiteral("instances"), nullptr);
            m_services->instances = m_list.get();
        }
        FirstInstanceWizardPage page;
        page.findChild<QCheckBox*>(QStringLiteral("launchAfterCheckBox"))->setChecked(launchAfter);
        // Must exist before the page starts, so that the message is answered and recorded instead
        // of waiting for a user.
        DialogAnswers answers;
        page.initializePage();
        // True even on failure, so the wizard can go on without an instance.
        QVERIFY(page.validatePage());
        QCOMPARE(m_list->count(), 0);
        QVERIFY(m_services->playAfterSetup.isEmpty());
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("First instance"));
        const QString text = answers.seen().first().text;
        QVERIFY2(text.startsWith(QStringLiteral("Your first instance could not be made.\n\n") + reason), qPrintable(text));
        // With an empty reason, the opening's two newlines would meet the two here and make four
        // in a row, which the search for three below finds. A colon and space before a newline
        // would be a reason whose detail is missing.
        QVERIFY2(text.endsWith(QStringLiteral("\n\nYou can create one from the main window later.")), qPrintable(text));
        // Every fault comes with its reason, not an empty line.
        QVERIFY2(!text.contains(QStringLiteral("\n\n\n")) && !text.contains(QStringLiteral(": \n")), qPrintable(text));
    }

    void skippedLoadMakesNoInstance()
    {
        // A slow index, so that the user can skip its load.
        m_server->route(QStringLiteral("/meta/net.minecraft/index.json"), [](const TestHttpServer::Request&) {
            Response response = Response::ok("{}", "application/json");
            // Long enough for the 50 ms timer below to find the dialog and skip well before the
            // answer comes.
            response.delayMs = 5000;
            return response;
        });
        FirstInstanceWizardPage page;
        QTimer skip;
        // Fires inside validatePage(), which runs an event loop while the progress dialog is up.
        // It looks again at each tick, because the dialog is not there at first and its button may
        // not be enabled yet.
        connect(&skip, &QTimer::timeout, this, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<ProgressDialog*>(widget); dialog && dialog->isVisible()) {
                    auto* button = dialog->findChild<QPushButton*>(QStringLiteral("skipButton"));
                    if (button && button->isEnabled())
                        button->click();
                }
            }
        });
        skip.start(50);
        DialogAnswers answers;
        // initializePage() is not called in this test, so the load has to start from here.
        QVERIFY(page.validatePage());
        skip.stop();
        QCOMPARE(m_list->count(), 0);
        QVERIFY(m_services->playAfterSetup.isEmpty());
        // The user chose to skip: nothing more to tell.
        QCOMPARE(answers.seen().size(), 0);
    }
};

QTEST_MAIN(FirstInstanceTest)
#include "tst_FirstInstance.moc"
