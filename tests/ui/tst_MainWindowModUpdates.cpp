/*
 * Drives the main window's background mod update check and its update dialog flow against an
 * instance list kept in a temporary folder. Each test writes an instance folder and the settings
 * first and builds the window last, because building it also loads the list, and the check decides
 * from what it finds then. The checks are started by method name and observed through the window's
 * running state and the stored time of the last check. Dialogs are answered and recorded by a
 * helper that has to exist before the code that opens them runs. The shared fixture is rebuilt for
 * every test and taken down in dependency order.
 */
#include <QDateTime>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "DialogAnswers.h"
#include "FileSystem.h"
#include "GameInstanceFactory.h"
#include "InstanceList.h"
#include "MinecraftInstance.h"
#include "ScopedEnvironmentVariable.h"
#include "ShellTestServices.h"
#include "TestInstanceKind.h"
#include "mainwindow/MainWindow.h"

// The background check and the update flow over real game instances without mods, so that
// nothing is asked of the platforms.
class MainWindowModUpdatesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Holds plain pointers into this fixture, the instance list among them, so what it points at
    // must be cleared here before it is destroyed.
    std::unique_ptr<ShellTestServices> m_services;
    // Built on the settings object of the services, so it has to be destroyed before them.
    std::unique_ptr<InstanceList> m_instances;
    // One factory serves all tests of the class; it is installed in init and taken out in cleanup,
    // so it outlives every list that uses it.
    GameInstanceFactory m_gameKind;
    // Optional so that its lifetime can start in init and end in cleanup instead of lasting as
    // long as the test object.
    std::optional<ScopedEnvironmentVariable> m_dataHome;

    QString instancesPath() const { return m_dir->filePath(QStringLiteral("instances")); }

    // The list is read from disk before the window exists, so instances written after this call
    // stay unknown until someone calls loadList again.
    std::unique_ptr<MainWindow> makeWindow()
    {
        m_instances->loadList();
        auto window = std::make_unique<MainWindow>();
        window->resize(900, 600);
        return window;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        InstanceFactory::install(&m_gameKind);
        // Both platform addresses point at the local machine, so even a request made by mistake
        // would not leave it.
        m_services->modrinthBase = QStringLiteral("http://127.0.0.1:1");
        m_services->flameBase = QStringLiteral("http://127.0.0.1:1");
        // The folder is made before the list is constructed on it.
        QDir().mkpath(instancesPath());
        m_instances = std::make_unique<InstanceList>(m_services->settings(), instancesPath(), nullptr);
        m_services->instances = m_instances.get();
        m_dataHome.emplace("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("data")));
    }

    void cleanup()
    {
        // Takes the fixture down against the order of init: the services forget the list before it
        // is deleted, the list goes before the settings it was built on, and the folder goes last
        // because deleting QTemporaryDir removes the files the others may still use.
        m_dataHome.reset();
        m_services->instances = nullptr;
        m_instances.reset();
        InstanceFactory::install(nullptr);
        m_services.reset();
        m_dir.reset();
    }

    void checkModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("last");
        // Whether a check must be running directly after the window was told to consider one.
        QTest::addColumn<bool>("checks");
        // An hour ago: recent enough for "daily", and never the time a check just recorded.
        const QString recent = QDateTime::currentDateTime().addSecs(-3600).toString(Qt::ISODate);
        QTest::newRow("off") << "off" << QString() << false;
        QTest::newRow("startup") << "startup" << recent << true;
        // A day is 86400 seconds: 23 hours are 82800, still inside it, and the row below has
        // 90000, just past it. The two rows enclose the limit without depending on the exact
        // second.
        QTest::newRow("daily, 23 hours ago") << "daily" << QDateTime::currentDateTime().addSecs(-23 * 3600).toString(Qt::ISODate) << false;
        QTest::newRow("daily, 25 hours ago") << "daily" << QDateTime::currentDateTime().addSecs(-25 * 3600).toString(Qt::ISODate) << true;
        QTest::newRow("daily, never") << "daily" << QString() << true;
        // Text that is no ISO date gives no valid time, and is expected to count like a check that
        // was never made.
        QTest::newRow("daily, unreadable") << "daily"
                                           << "yesterday" << true;
        // The mode is matched with its exact case. With "daily" a check an hour ago would hold
        // back the next one; with a capital D it does not.
        QTest::newRow("Daily checks every time") << "Daily" << recent << true;
    }

    void checkModes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, last);
        QFETCH(bool, checks);
        QVERIFY(writeTestInstance(QDir(instancesPath()).filePath(QStringLiteral("game")), "InstanceType=OneSix\nname=Game\n"));
        m_services->set(QStringLiteral("ModUpdateCheckMode"), mode);
        m_services->set(QStringLiteral("LastModUpdateCheck"), last);
        auto window = makeWindow();
        // Proves that the factory made a real game instance. Without one no check would run in any
        // mode, and the rows expecting none would pass for the wrong reason.
        QVERIFY(dynamic_cast<MinecraftInstance*>(m_instances->at(0).get()));
        // invokeMethod returns false when no invokable method has this name, so a rename shows up
        // here. On the same thread the call is direct, which lets the next line read the result at
        // once.
        QVERIFY(QMetaObject::invokeMethod(window.get(), "maybeStartModUpdateCheck"));
        QCOMPARE(window->modUpdateCheckRunning(), checks);
        if (checks) {
            // Finishing by itself records the time.
            QTRY_VERIFY_WITH_TIMEOUT(!window->modUpdateCheckRunning(), 20000);
            QVERIFY(m_services->settings()->get(QStringLiteral("LastModUpdateCheck")).toString() != last);
        } else {
            // A check that was not due leaves the stored time exactly as it was, so skipped starts
            // do not push the next daily check further away.
            QCOMPARE(m_services->settings()->get(QStringLiteral("LastModUpdateCheck")).toString(), last);
        }
    }

    void abortedCheckIsNotRecorded_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a game starts") << "launch";
        QTest::newRow("the window closes") << "close";
    }
    void abortedCheckIsNotRecorded()
    {
        QFETCH(QString, how);
        QVERIFY(writeTestInstance(QDir(instancesPath()).filePath(QStringLiteral("game")), "InstanceType=OneSix\nname=Game\n"));
        m_services->set(QStringLiteral("ModUpdateCheckMode"), QStringLiteral("daily"));
        m_services->set(QStringLiteral("LastModUpdateCheck"), QString());
        auto window = makeWindow();
        QVERIFY(QMetaObject::invokeMethod(window.get(), "maybeStartModUpdateCheck"));
        // The check has to be under way first, or the abort below would have nothing to stop and
        // the empty time would prove nothing.
        QVERIFY(window->modUpdateCheckRunning());
        if (how == QLatin1String("launch"))
            Q_EMIT m_services->events.updateAllowedChanged(false);
        else
            window->close();
        // The abort may take some turns of the event loop to finish, so the state is polled.
        QTRY_VERIFY(!window->modUpdateCheckRunning());
        // Not done, so the next start checks again even in "daily" mode.
        QVERIFY(m_services->settings()->get(QStringLiteral("LastModUpdateCheck")).toString().isEmpty());
        // The signal reaches the window before emit returns, and the check is running again
        // straight away. The test then ends with it still running, so the window is also destroyed
        // in the middle of a check.
        Q_EMIT m_services->events.updateAllowedChanged(true);
        QVERIFY(window->modUpdateCheckRunning());
    }

    void noGameInstanceNoCheck()
    {
        TestInstanceFactory factory;
        // The guard brings the game factory back even when a QVERIFY fails, since that returns
        // from the function early. The window is declared later and so is destroyed before the
        // guard runs.
        const auto restore = qScopeGuard([this] { InstanceFactory::install(&m_gameKind); });
        QVERIFY(writeTestInstance(QDir(instancesPath()).filePath(QStringLiteral("other")), "InstanceType=OneSix\nname=Other\n"));
        // In this mode a check starts whatever the stored time is, so only the kind of the
        // instance can be the reason that none starts here.
        m_services->set(QStringLiteral("ModUpdateCheckMode"), QStringLiteral("startup"));
        auto window = makeWindow();
        QVERIFY(QMetaObject::invokeMethod(window.get(), "maybeStartModUpdateCheck"));
        QVERIFY(!window->modUpdateCheckRunning());
        QVERIFY(m_services->settings()->get(QStringLiteral("LastModUpdateCheck")).toString().isEmpty());
    }

    void updateFlowAnswers_data()
    {
        QTest::addColumn<bool>("metadataDisabled");
        // Whether the message has already been shown when the call that opens the flow returns.
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("metadata off") << true << true << "Error"
                                      << "Mod updates are unavailable when metadata is disabled!";
        // The answer waits for the rescan of the mods folder, which the window does not wait for.
        QTest::newRow("no mods") << false << false << "Update checker"
                                 << "This instance has no managed mods to update.";
    }

    void updateFlowAnswers()
    {
        QFETCH(bool, metadataDisabled);
        QFETCH(bool, atOnce);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QVERIFY(writeTestInstance(QDir(instancesPath()).filePath(QStringLiteral("game")), "InstanceType=OneSix\nname=Game\n"));
        m_services->set(QStringLiteral("ModMetadataDisabled"), metadataDisabled);
        auto window = makeWindow();
        // Created before the flow starts, because the metadata message appears during the call
        // itself.
        DialogAnswers answers;
        window->openModUpdateDialogFor(m_instances->at(0).get());
        // With metadata off the count is 1 here and the wait below passes immediately; without
        // mods it is 0 here and reaches 1 only once the event loop has run.
        QCOMPARE(answers.seen().size(), atOnce ? 1 : 0);
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, title);
        QCOMPARE(answers.seen().first().text, text);
    }

    // The flow asks while the folder may be rescanned: the instance its questions are about lives
    // on until they are answered, and is let go after.
    void theFlowKeepsItsInstanceWhileItAsks()
    {
        QVERIFY(writeTestInstance(QDir(instancesPath()).filePath(QStringLiteral("game")), "InstanceType=OneSix\nname=Game\n"));
        auto window = makeWindow();
        // A weak pointer, so that the test does not itself keep the instance alive and spoil both
        // the check while asking and the one at the end.
        std::weak_ptr<BaseInstance> game = m_instances->at(0);
        bool aliveWhileAsked = false;
        DialogAnswers answers;
        // Runs while the message is open. It removes the folder and rescans, so the list drops its
        // reference, and the instance can then be alive only if the flow holds one.
        answers.queue([&](QDialog*) {
            // When the folder cannot be deleted the list still counts 1, aliveWhileAsked stays
            // false and the test fails instead of passing by accident.
            if (FS::deletePath(QDir(instancesPath()).filePath(QStringLiteral("game"))))
                m_instances->loadList();
            aliveWhileAsked = m_instances->count() == 0 && !game.expired();
            return int(QMessageBox::Ok);
        });
        // The locked pointer is a temporary that ends with this statement, so by the time the
        // message comes it no longer keeps the instance alive.
        window->openModUpdateDialogFor(game.lock().get());
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().text, QStringLiteral("This instance has no managed mods to update."));
        QVERIFY(aliveWhileAsked);
        // The flow may release its reference a little after the answer, hence the wait.
        QTRY_VERIFY(game.expired());
    }

    void contextMenuOffersModUpdates()
    {
        QVERIFY(writeTestInstance(QDir(instancesPath()).filePath(QStringLiteral("game")), "InstanceType=OneSix\nname=Game\n"));
        // Selecting the instance gives the list view a current row, which is where the menu is
        // asked for below.
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("game"));
        auto window = makeWindow();
        window->show();
        // The view needs a shown window for its rows to have real positions.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QListView* view = window->findChild<QListView*>(QStringLiteral("instanceSidebarList"));
        QVERIFY(view);
        // The centre of the current row is passed, so the menu is built for that instance. The
        // caller owns the returned menu.
        std::unique_ptr<QMenu> menu(window->createInstanceContextMenu(view->visualRect(view->currentIndex()).center()));
        QStringList texts;
        for (QAction* action : menu->actions())
            texts.append(action->text());
        // The ampersand marks the mnemonic and is part of the action's text, so it must be in the
        // string compared.
        QVERIFY2(texts.contains(QStringLiteral("Check for mod &updates")), qPrintable(texts.join(',')));
    }
};

QTEST_MAIN(MainWindowModUpdatesTest)
#include "tst_MainWindowModUpdates.moc"
