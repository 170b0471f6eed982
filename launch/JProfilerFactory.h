#pragma once

#include "BaseProfilerFactory.h"

// JProfiler, attached to the waiting game with its "bin/jpenable" tool. Settings: "JProfilerPath"
// (the JProfiler folder) and "JProfilerPort" (42042).
class JProfilerFactory : public BaseProfilerFactory {
public:
    QString name() const override;
    void registerSettings(SettingsObjectPtr settings) override;
    bool check(QString* error) override;
    BaseProfiler* createProfiler(BaseInstance* instance, QObject* parent = nullptr) override;

private:
    QString enableTool() const;
};
