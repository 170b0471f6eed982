/*
 * Keeps the settings object that derived factories read later on.
 */
#include "BaseProfilerFactory.h"

void BaseProfilerFactory::registerSettings(SettingsObjectPtr settings)
{
    m_settings = std::move(settings);
}
