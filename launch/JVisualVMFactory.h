#pragma once

#include "BaseProfilerFactory.h"

// VisualVM, opened on the waiting game. Setting: "JVisualVMPath", the program, by default the
// "jvisualvm" or else the "visualvm" found on the search path.
class JVisualVMFactory : public BaseProfilerFactory {
public:
    QString name() const override;
    void registerSettings(SettingsObjectPtr settings) override;
    bool check(QString* error) override;
    BaseProfiler* createProfiler(BaseInstance* instance, QObject* parent = nullptr) override;

private:
    QString program() const;
};
