#pragma once

#include <QList>
#include <functional>
#include <map>

#include "BaseProfilerFactory.h"
#include "LaunchMenu.h"

class QMenu;
class MinecraftInstance;

// Turns a game instance's launch menu entries into actions of the launch buttons' menus: launch
// normally, offline or as the demo, the profiler to attach and the launch profile to use. The
// application installs it at start-up; the instance calls it through LaunchMenu::builder().
namespace LaunchMenuBuilder {

// The profilers offered, asked anew each time a menu is filled.
using ProfilerSource = std::function<QList<LaunchMenuProfiler>()>;

void install(ProfilerSource profilers);
void uninstall();

// Fills the menu with the instance's entries. Launches go to the application through the shell
// services, which must know the instance by its id.
void fill(QMenu* menu, MinecraftInstance& instance, const QList<LaunchMenuProfiler>& profilers);

// The factories by key, each with its name and whether its check passes now.
QList<LaunchMenuProfiler> profilersOf(const std::map<QString, BaseProfilerFactoryPtr>& factories);

}  // namespace LaunchMenuBuilder
