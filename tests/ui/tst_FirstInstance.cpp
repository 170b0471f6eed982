#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
    std::unique_ptr<ShellTestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestMetadataRepo> m_repo;
    std::unique_ptr<InstanceList> m_list;
    GameInstanceFactory m_factory;
    QString m_previousFolder;

private Q_SLOTS:
    void initTestCase() { qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tarvel-test-bus"); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_previousFolder = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        auto settings = m_services->settings();
        settings->set(QStringLiteral("InstanceDir"), QStringLiteral("instances"));
        settings->set(QStringLiteral("DownloadGameFilesDuringInstanceCreation"), false);
        settings->set(QStringLiteral("AutomaticJavaDownload"), false);
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_repo = std::make_unique<TestMetadataRepo>(*m_server);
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
        m_list.reset();
        InstanceFactory::install(nullptr);
        m_repo.reset();
        m_server.reset();
        m_services.reset();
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
        page.initializePage();
        QVERIFY(page.validatePage());
        QCOMPARE(m_list->count(), 1);
        const auto instance = m_list->at(0);
        QCOMPARE(instance->name(), QStringLiteral("1.20.1"));
        QVERIFY(instance->settings()->get(QStringLiteral("AutomaticMemory")).toBool());
        QCOMPARE(m_services->playAfterSetup, launchAfter ? instance->id() : QString());
    }

    void skippedLoadMakesNoInstance()
    {
        // A slow index, so that the user can skip its load.
        m_server->route(QStringLiteral("/meta/net.minecraft/index.json"), [](const TestHttpServer::Request&) {
            Response response = Response::ok("{}", "application/json");
            response.delayMs = 5000;
            return response;
        });
        FirstInstanceWizardPage page;
        QTimer skip;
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
        QVERIFY(page.validatePage());
        skip.stop();
        QCOMPARE(m_list->count(), 0);
        QVERIFY(m_services->playAfterSetup.isEmpty());
    }
};

QTEST_MAIN(FirstInstanceTest)
#include "tst_FirstInstance.moc"
