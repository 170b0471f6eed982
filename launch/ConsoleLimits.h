#pragma once

class SettingsObject;

// The two settings that bound every log model: how many lines it keeps ("ConsoleMaxLines") and
// whether it stops taking lines at that number ("ConsoleOverflowStop").

// The line limit; a value that is not a positive number gives the setting's default, with a warning.
int getConsoleMaxLines(const SettingsObject& settings);
bool shouldStopOnConsoleOverflow(const SettingsObject& settings);
