#pragma once

// Header only: usable by the tests that link the game layer.

#include <QDir>
#include <QList>
#include <QStringList>

#include "GameTestServices.h"
#include "HttpMetaCache.h"
#include "LaunchInteraction.h"
#include "TestServices.h"

// Answers the launch's yes-or-no questions with the answers queued by the test (No when none is
// left) and keeps what it was asked.
class TestLaunchQuestions : public LaunchInteraction {
public:
    bool askToLaunchAnyway(const QString& title, const QString& text) override
    {
        asked.append(title + QLatin1String(": ") + text);
        return answers.isEmpty() ? false : answers.takeFirst();
    }

    QList<bool> answers;
    QStringList asked;
};

// The services of the game's own launch steps: no authentication agent download unless the test
// sets agentUrl and agentSha256.
class LaunchStepTestServices : public TestServices {
public:
    explicit LaunchStepTestServices(const QString& dataFolder) : TestServices(dataFolder)
    {
        agentUrl.clear();
        agentSha256.clear();
    }
};
