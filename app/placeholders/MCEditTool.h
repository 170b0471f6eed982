#pragma once

#include <QVariant>
#include <memory>

#include "settings/SettingsObject.h"

// Placeholder for the MCEdit tool of the worlds page: it holds the settings and registers
// its path setting. The real tool replaces this file.
class MCEditTool {
public:
    explicit MCEditTool(std::shared_ptr<SettingsObject> settings) : m_settings(std::move(settings))
    {
        m_settings->registerSetting("MCEditPath", QVariant());
    }

private:
    std::shared_ptr<SettingsObject> m_settings;
};
