#pragma once

#include <QString>
#include <memory>

#include "settings/SettingsObject.h"

class BaseInstance;
class BaseProfiler;
class QObject;

// One kind of profiler the launch menu offers. The application keeps one of each by name;
// registerSettings() runs once at start-up with the global settings, which the factory reads
// from then on.
class BaseProfilerFactory {
public:
    virtual ~BaseProfilerFactory() = default;

    virtual QString name() const = 0;
    virtual void registerSettings(SettingsObjectPtr settings);
    // Whether the profiler can be used now; otherwise why not, in error.
    virtual bool check(QString* error) = 0;
    // The profiler for one launch of the instance.
    virtual BaseProfiler* createProfiler(BaseInstance* instance, QObject* parent = nullptr) = 0;

protected:
    SettingsObjectPtr m_settings;
};

using BaseProfilerFactoryPtr = std::shared_ptr<BaseProfilerFactory>;
