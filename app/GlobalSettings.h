#pragma once

#include "settings/GlobalSettings.h"

class LogModel;

// The parts of the global settings that need the running program: the machine as it sees it
// and the launcher's own log model.
namespace GlobalSettings {

// The machine as the running program sees it (needs a GUI application for the font).
Machine currentMachine();

// Sizes the launcher's log model (may be null) from the console settings.
void configureLogModel(SettingsObject& settings, LogModel* model);

// Registers the whole block of global keys, runs the migrations and configures the log model.
void registerAll(SettingsObject& settings, const Machine& machine, LogModel* logModel);

}  // namespace GlobalSettings
