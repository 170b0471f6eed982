#pragma once

// Header only: usable by the tests that link the launch layer.

#include <QDir>
#include <QProcessEnvironment>
#include <functional>
#include <memory>

#include "AuthSession.h"
#include "LaunchTask.h"
#include "MemorySettingsObject.h"
#include "TestInstanceKind.h"

// A game-like instance whose launch task is built by the test: the steps come from a function
// given the new task and the session, the way the game instance assembles its own. Its user
// commands get the system environment and the instance variables.
class TestLaunchInstance : public TestGameInstance {
public:
    using StepBuilder = std::function<void(LaunchTask* task, const AuthSessionPtr& session)>;

    TestLaunchInstance(SettingsObjectPtr globalSettings, const QString& rootDir)
        : TestGameInstance(globalSettings, std::make_shared<MemorySettingsObject>(), rootDir)
    {
        QDir().mkpath(rootDir);
    }

    QProcessEnvironment createEnvironment() override
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("INST_NAME"), name());
        environment.insert(QStringLiteral("INST_ID"), id());
        environment.insert(QStringLiteral("INST_DIR"), instanceRoot());
        environment.insert(QStringLiteral("INST_MC_DIR"), gameRoot());
        return environment;
    }
    QProcessEnvironment createLaunchEnvironment() override { return createEnvironment(); }

    shared_qobject_ptr<LaunchTask> createLaunchTask(AuthSessionPtr session, MinecraftTargetPtr target) override
    {
        lastSession = session;
        lastTarget = target;
        ++launchTasksMade;
        if (refuseLaunchTask)
            return nullptr;
        LaunchTask::Ptr task = LaunchTask::create(this);
        if (buildSteps)
            buildSteps(task.get(), session);
        QMap<QString, QString> censor;
        if (session->sessionId.trimmed() != QLatin1String("-") && !session->sessionId.trimmed().isEmpty())
            censor.insert(session->sessionId, QStringLiteral("<SESSION ID>"));
        if (session->accessToken.trimmed() != QLatin1String("0") && !session->accessToken.trimmed().isEmpty())
            censor.insert(session->accessToken, QStringLiteral("<ACCESS TOKEN>"));
        if (!session->profileId.trimmed().isEmpty())
            censor.insert(session->profileId, QStringLiteral("<PROFILE ID>"));
        task->setCensorFilter(censor);
        setLaunchTask(task);
        return task;
    }

    StepBuilder buildSteps;
    bool refuseLaunchTask = false;
    AuthSessionPtr lastSession;
    MinecraftTargetPtr lastTarget;
    int launchTasksMade = 0;
};
