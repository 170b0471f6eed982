#pragma once

#include "BaseProfilerFactory.h"

// Any profiler the user attaches by hand: the launch only names the game's process.
class GenericProfilerFactory : public BaseProfilerFactory {
public:
    QString name() const override;
    // Has no settings of its own.
    void registerSettings(SettingsObjectPtr settings) override;
    bool check(QString* error) override;
    BaseProfiler* createProfiler(BaseInstance* instance, QObject* parent = nullptr) override;
};
