#pragma once

#include "placeholders/BaseProfilerFactory.h"

// Placeholder for the generic profiler factory, which has no settings.
class GenericProfilerFactory : public BaseProfilerFactory {
public:
    void registerSettings(std::shared_ptr<SettingsObject> settings) override { Q_UNUSED(settings) }
};
