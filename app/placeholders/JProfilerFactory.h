#pragma once

#include <QVariant>

#include "placeholders/BaseProfilerFactory.h"
#include "settings/SettingsObject.h"

// Placeholder for the JProfiler factory; it registers the real settings.
class JProfilerFactory : public BaseProfilerFactory {
public:
    void registerSettings(std::shared_ptr<SettingsObject> settings) override
    {
        settings->registerSetting("JProfilerPath", QVariant());
        settings->registerSetting("JProfilerPort", 42042);
    }
};
