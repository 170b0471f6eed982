/*
 * Registers JVisualVMPath with whatever executable the search path offers at that moment, trying
 * jvisualvm before visualvm.
 */
#pragma once

#include <QStandardPaths>

#include "placeholders/BaseProfilerFactory.h"
#include "settings/SettingsObject.h"

// Placeholder for the JVisualVM factory; it registers the real setting.
class JVisualVMFactory : public BaseProfilerFactory {
public:
    void registerSettings(std::shared_ptr<SettingsObject> settings) override
    {
        QString path = QStandardPaths::findExecutable(QStringLiteral("jvisualvm"));
        if (path.isEmpty())
            path = QStandardPaths::findExecutable(QStringLiteral("visualvm"));
        // The path is an empty string when neither name was found.
        settings->registerSetting("JVisualVMPath", path);
    }
};
