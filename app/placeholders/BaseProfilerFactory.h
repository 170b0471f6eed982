#pragma once

#include <memory>

class SettingsObject;

// Placeholder for the launch layer's profiler factory base: a factory registers its global
// settings; making profilers comes with the real class, which replaces this file.
class BaseProfilerFactory {
public:
    virtual ~BaseProfilerFactory() = default;
    virtual void registerSettings(std::shared_ptr<SettingsObject> settings) = 0;
};

using BaseProfilerFactoryPtr = std::shared_ptr<BaseProfilerFactory>;
