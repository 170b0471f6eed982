#pragma once

// Header only: usable by the tests that link the game layer.

#include <QDir>
#include <memory>

#include "GameTestServices.h"
#include "HttpMetaCache.h"
#include "LaunchInteraction.h"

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

// The application services of the game's own launch steps: those of the game instance tests,
// plus the bundle switches, an HTTP cache that also has the authentication agent's folder, the
// agent's download and checksum chosen by the test, and an optional launch interaction.
class LaunchStepTestServices : public GameTestServices {
public:
    explicit LaunchStepTestServices(const QString& dataFolder) : GameTestServices(dataFolder)
    {
        settings()->registerSetting(QStringLiteral("BundleOptiFine"), true);
        settings()->registerSetting(QStringLiteral("BundleTarvelOverlay"), true);
        m_cache = std::make_shared<HttpMetaCache>(path(QStringLiteral("metacache")));
        m_cache->addBase(QStringLiteral("authlib_injector"), path(QStringLiteral("cache/authlib-injector")));
        m_cache->Load();
    }
    ~LaunchStepTestServices() override { m_cache.reset(); }

    std::shared_ptr<HttpMetaCache> metacache() override { return m_cache; }
    QString authlibInjectorUrl() const override { return agentUrl; }
    QString authlibInjectorSha256() const override { return agentSha256; }
    LaunchInteraction* launchInteraction() override { return interaction; }

    QString agentUrl;
    QString agentSha256;
    LaunchInteraction* interaction = nullptr;

private:
    std::shared_ptr<HttpMetaCache> m_cache;
};
