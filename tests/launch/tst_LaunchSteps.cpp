/*
 * Runs single launch steps inside real launch tasks and checks what they leave behind: folders on
 * disk, an account's use count, Java settings and log lines. Each test builds a task on a fresh
 * instance, appends the step under test, starts it, and then either waits for the end or holds the
 * launch open with a hanging step. Steps work asynchronously, so the tests keep the event loop
 * turning while they wait. Services, temporary folder and instance are rebuilt for each test row,
 * so no settings or accounts carry over between rows.
 */
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "AccountList.h"
#include "CheckJava.h"
#include "ClaimAccount.h"
#include "CreateGameFolders.h"
#include "LaunchTask.h"
#include "LaunchTestServices.h"
#include "TestLaunchInstance.h"
#include "TestLaunchSteps.h"

namespace {

// Returns a bool instead of asserting, because a failed QVERIFY only returns from the function it
// stands in; callers wrap the result in their own QVERIFY.
bool waitForEnd(Task& task)
{
    // Up to 3000 waits of 10 ms give a task about 30 seconds. qWait processes events meanwhile,
    // which a plain sleep would not do.
    for (int i = 0; i < 3000 && !task.isFinished(); ++i)
        QTest::qWait(10);
    return task.isFinished();
}

QStringList rows(LogModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.data(model.index(row)).toString());
    return result;
}

}  // namespace

class LaunchStepsTest : public QObject {
    Q_OBJECT

private:
    // Declared in dependency order: the instance uses the settings of the services and a path in
    // the folder. Members are destroyed in reverse, which matches cleanup().
    std::unique_ptr<LaunchTestServices> m_services;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TestLaunchInstance> m_instance;

    // Takes a plain function pointer, so the lambdas passed in must not capture anything. The task
    // has to exist first because the step's constructor needs it. The task gets only a raw
    // instance pointer, so it must be gone before m_instance is reset.
    LaunchTask::Ptr taskWith(LaunchStep* (*make)(LaunchTask*))
    {
        LaunchTask::Ptr task = LaunchTask::create(m_instance.get());
        task->appendStep(LaunchStep::Ptr(make(task.get())));
        return task;
    }

private Q_SLOTS:
    void init()
    {
        m_services = std::make_unique<LaunchTestServices>();
        m_folder = std::make_unique<QTemporaryDir>();
        m_instance = std::make_unique<TestLaunchInstance>(m_services->globalSettings(), m_folder->filePath(QStringLiteral("inst")));
        // The Java check stores its findings under these keys. They start out empty, so no earlier
        // signature can match on the first launch.
        for (const char* key : {"JavaVersion", "JavaArchitecture", "JavaRealArchitecture", "JavaVendor", "JavaSignature"})
            m_instance->settings()->registerSetting(QString::fromLatin1(key), QString());
    }

    void cleanup()
    {
        // Objects queued with deleteLater are destroyed now, while the instance and services they
        // may still refer to exist. Moving this below the resets could leave them with dangling
        // pointers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_instance.reset();
        m_folder.reset();
        m_services.reset();
    }

    void gameFolders_data()
    {
        QTest::addColumn<QString>("fileInTheWay");
        QTest::addColumn<QString>("reason");
        QTest::newRow("both made") << QString() << QString();
        QTest::newRow("game folder is a file") << "minecraft"
                                               << "Couldn't create the main game folder";
        QTest::newRow("packs folder is a file") << "minecraft/server-resource-packs"
                                                << "Couldn't create the 'server-resource-packs' folder";
    }

    void gameFolders()
    {
        QFETCH(QString, fileInTheWay);
        QFETCH(QString, reason);
        // A plain file where a folder belongs makes creating that folder fail. For
        // "minecraft/server-resource-packs", mkpath first makes "minecraft" below the instance
        // root, then the file takes the last name, so only the second folder fails. The QFile
        // closes at the end of this block, before the launch starts.
        if (!fileInTheWay.isEmpty()) {
            const QString path = QDir(m_instance->instanceRoot()).filePath(fileInTheWay);
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const auto task = taskWith([](LaunchTask* t) -> LaunchStep* { return new CreateGameFolders(t); });
        task->start();
        QVERIFY(waitForEnd(*task));
        if (reason.isEmpty()) {
            QVERIFY(task->wasSuccessful());
            QVERIFY(QFileInfo(QDir(m_instance->gameRoot()).filePath(QStringLiteral("server-resource-packs"))).isDir());
        } else {
            QCOMPARE(task->getState(), Task::State::Failed);
            QCOMPARE(task->failReason(), reason);
        }
    }

    void onlineSessionClaimsItsAccountForTheLaunch()
    {
        const auto steve = MinecraftAccount::createOffline(QStringLiteral("Steve"));
        m_services->accounts()->addAccount(steve);
        // Created after the account is added, so signals from adding it are not counted.
        QSignalSpy activity(m_services->accounts(), &AccountList::listActivityChanged);

        auto session = std::make_shared<AuthSession>();
        session->playerName = QStringLiteral("Steve");
        session->launchMode = AuthSession::Online;
        const LaunchTask::Ptr task = LaunchTask::create(m_instance.get());
        auto* claim = new ClaimAccount(task.get(), session);
        task->appendStep(LaunchStep::Ptr(claim));
        // The hanging step keeps the launch alive, so the claim can be observed while it is held.
        auto* game = new ScriptedStep(task.get(), QStringLiteral("game"), ScriptedStep::Behaviour::Hang, nullptr);
        task->appendStep(LaunchStep::Ptr(game));
        task->start();
        QTRY_VERIFY(game->isRunning());
        QCOMPARE(claim->claimedAccount(), steve);
        QCOMPARE(steve->useCount(), 1);
        QVERIFY(activity.count() >= 1);
        // The claim has already raised the count, so the release must be measured against this
        // value and not against zero.
        const int before = activity.count();
        QVERIFY(task->abort());
        QCOMPARE(steve->useCount(), 0);
        QVERIFY(activity.count() > before);
    }

    void otherSessionsClaimNothing_data()
    {
        // The mode is passed as an int and cast back in the test, so the enum needs no metatype of
        // its own.
        QTest::addColumn<int>("mode");
        QTest::newRow("offline") << int(AuthSession::Offline);
        QTest::newRow("demo") << int(AuthSession::Demo);
    }

    void otherSessionsClaimNothing()
    {
        QFETCH(int, mode);
        const auto steve = MinecraftAccount::createOffline(QStringLiteral("Steve"));
        m_services->accounts()->addAccount(steve);
        auto session = std::make_shared<AuthSession>();
        session->playerName = QStringLiteral("Steve");
        session->launchMode = AuthSession::LaunchMode(mode);
        const LaunchTask::Ptr task = LaunchTask::create(m_instance.get());
        auto* claim = new ClaimAccount(task.get(), session);
        task->appendStep(LaunchStep::Ptr(claim));
        task->appendStep(LaunchStep::Ptr(new ScriptedStep(task.get(), QStringLiteral("game"), ScriptedStep::Behaviour::Hang, nullptr)));
        task->start();
        // By the time the launch can be aborted the claim step has had its turn, so a use count of
        // zero means it declined.
        QTRY_VERIFY(task->canAbort());
        QCOMPARE(steve->useCount(), 0);
        QVERIFY(!claim->claimedAccount());
        QVERIFY(task->abort());
    }

    // Covers a launch that is neither finished nor aborted: letting go of the last task pointer
    // must also release the account. launchMode is left at its default, so the wait for a count of
    // 1 relies on that default being a mode that claims.
    void claimGoesWithADroppedLaunch()
    {
        const auto steve = MinecraftAccount::createOffline(QStringLiteral("Steve"));
        m_services->accounts()->addAccount(steve);
        auto session = std::make_shared<AuthSession>();
        session->playerName = QStringLiteral("Steve");
        {
            const LaunchTask::Ptr task = LaunchTask::create(m_instance.get());
            task->appendStep(LaunchStep::Ptr(new ClaimAccount(task.get(), session)));
            task->appendStep(LaunchStep::Ptr(new ScriptedStep(task.get(), QStringLiteral("game"), ScriptedStep::Behaviour::Hang, nullptr)));
            task->start();
            QTRY_COMPARE(steve->useCount(), 1);
        }
        // Deferred deletions normally wait for the event loop, so they are forced here. The second
        // pass catches deletions still queued after the first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(steve->useCount(), 0);
    }

    void javaIsProbedOnceUntilItChanges()
    {
        const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
        if (java.isEmpty())
            QSKIP("No Java on this machine");
        if (m_services->getJarPath(QStringLiteral("Dornick.jar")).isEmpty())
            QSKIP("The probe program of this build is missing");
        // A bare command name, so the log check below also proves that it is resolved to an
        // absolute path.
        m_instance->settings()->set(QStringLiteral("JavaPath"), QStringLiteral("java"));

        const auto first = taskWith([](LaunchTask* t) -> LaunchStep* { return new CheckJava(t); });
        first->start();
        QVERIFY(waitForEnd(*first));
        QVERIFY2(first->wasSuccessful(), qPrintable(first->failReason()));
        const QStringList log = rows(*first->getLogModel());
        // value() yields an empty string when the log is too short, so the comparison fails
        // instead of reading out of range.
        QCOMPARE(log.value(0), QStringLiteral("Java path is:"));
        QCOMPARE(log.value(1), QStringLiteral("  ") + QFileInfo(java).absoluteFilePath());
        QVERIFY(log.contains(QStringLiteral("Checking Java version...")));
        const auto settings = m_instance->settings();
        QVERIFY(!settings->get(QStringLiteral("JavaVersion")).toString().isEmpty());
        QVERIFY(!settings->get(QStringLiteral("JavaRealArchitecture")).toString().isEmpty());
        QCOMPARE(settings->get(QStringLiteral("JavaSignature")).toString(), CheckJava::signatureOf(QFileInfo(java).absoluteFilePath()));

        // Same instance and same Java, so the stored signature still matches and the line
        // announcing the probe must not appear again.
        const auto second = taskWith([](LaunchTask* t) -> LaunchStep* { return new CheckJava(t); });
        second->start();
        QVERIFY(waitForEnd(*second));
        QVERIFY(second->wasSuccessful());
        QVERIFY(!rows(*second->getLogModel()).contains(QStringLiteral("Checking Java version...")));
    }

    void unusableJavaFailsTheLaunch_data()
    {
        QTest::addColumn<QString>("javaPath");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not set") << ""
                                 << "No Java is set";
        QTest::newRow("missing") << "/nonexistent/bin/java"
                                 << "could not be found";
        // FAKE is a marker: the data function runs before init() creates the folder, so the real
        // path can only be filled in by the test.
        QTest::newRow("not java") << "FAKE"
                                  << "Could not start java";
    }

    void unusableJavaFailsTheLaunch()
    {
        QFETCH(QString, javaPath);
        QFETCH(QString, reason);
        if (m_services->getJarPath(QStringLiteral("Dornick.jar")).isEmpty())
            QSKIP("The probe program of this build is missing");
        if (javaPath == QLatin1String("FAKE")) {
            javaPath = m_folder->filePath(QStringLiteral("fakejava"));
            QFile fake(javaPath);
            QVERIFY(fake.open(QIODevice::WriteOnly));
            fake.write("#!/bin/sh\necho 'not a java' >&2\nexit 1\n");
            // Closing flushes the script and releases the write handle; Linux refuses to execute a
            // file that is still open for writing.
            fake.close();
            QVERIFY(fake.setPermissions(fake.permissions() | QFileDevice::ExeOwner));
        }
        m_instance->settings()->set(QStringLiteral("JavaPath"), javaPath);
        const auto task = taskWith([](LaunchTask* t) -> LaunchStep* { return new CheckJava(t); });
        task->start();
        QVERIFY(waitForEnd(*task));
        QCOMPARE(task->getState(), Task::State::Failed);
        // The rows hold only fragments of the message, hence contains() and not equality.
        QVERIFY2(task->failReason().contains(reason), qPrintable(task->failReason()));
        // A failed check must not store a signature, or a later launch could take the unusable
        // Java as already checked.
        QVERIFY(m_instance->settings()->get(QStringLiteral("JavaSignature")).toString().isEmpty());
    }
};

// No GUI is needed, but the core application this creates supplies the event loop that the waits
// and deferred deletions depend on.
QTEST_GUILESS_MAIN(LaunchStepsTest)
#include "tst_LaunchSteps.moc"
