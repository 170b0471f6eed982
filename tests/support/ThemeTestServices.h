/*
 * Registers six appearance keys with fixed defaults in the inherited settings each time an object
 * is constructed, then calls install().
 */
#pragma once

#include <QString>

#include "TestApplicationServices.h"

// Services with the appearance settings the themes, effects and windows read, at their defaults.
class ThemeTestServices : public TestApplicationServices {
public:
    ThemeTestServices()
    {
        m_settings->registerSetting(QStringLiteral("ApplicationTheme"), QStringLiteral("tarvel"));
        m_settings->registerSetting(QStringLiteral("IconTheme"), QStringLiteral("flat"));
        m_settings->registerSetting(QStringLiteral("AccentColor"), QStringLiteral("#7c3aed"));
        m_settings->registerSetting(QStringLiteral("BackgroundCat"), QStringLiteral("pemble"));
        m_settings->registerSetting(QStringLiteral("AnimatedUIEnabled"), true);
        m_settings->registerSetting(QStringLiteral("RoundedWindowCorners"), true);
        // Comes last so that the six keys are already registered when install() runs.
        install();
    }
};
