#pragma once

#include "profiles/ProfileInstance.h"
#include "settings/SettingsObject.h"

class ProfileModList;

// An instance for the profile tests: given settings and a given mod list.
class TestProfileInstance : public ProfileInstance {
public:
    TestProfileInstance(SettingsObjectPtr settings, ProfileModList* mods) : m_settings(std::move(settings)), m_mods(mods) {}

    SettingsObjectPtr profileSettings() override { return m_settings; }
    ProfileModList* profileModList() override { return m_mods; }

private:
    SettingsObjectPtr m_settings;
    ProfileModList* m_mods;
};
