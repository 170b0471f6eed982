#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

class QMenu;
class MinecraftInstance;

// An instance's launch menu as plain data, so the game layer needs no widgets: the user
// interface turns the entries into menu actions and carries out what they ask for.
struct LaunchMenuEntry {
    enum class Kind {
        Launch,                // Application::launch in normal mode
        LaunchOffline,         // ... in offline mode
        LaunchDemo,            // ... in demo mode
        Separator,             // text is its title, if any
        NoProfiler,            // first of the exclusive profiler group; data is empty
        Profiler,              // data is the profiler's key: MinecraftInstance::setProfiler(data)
        LaunchProfiles,        // the submenu; its entries come from launchProfileMenuEntries() each time it shows
        DefaultLaunchProfile,  // first of the exclusive launch profile group: activate ""
        LaunchProfile,         // data is the profile's name: Tarvel::LaunchProfiles::activate(data)
    };

    Kind kind = Kind::Separator;
    QString text;  // translated, with its mnemonic
    QKeySequence shortcut;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    QString data;
    QString objectName;  // the submenu's, so that a menu filled again can drop the old one
};

// A profiler the application offers, as the launch menu lists it.
struct LaunchMenuProfiler {
    QString key;
    QString name;
    bool usable = false;
};

namespace LaunchMenu {

// Fills a menu with an instance's entries; the user interface installs one at start-up.
using Builder = std::function<void(QMenu* menu, MinecraftInstance& instance)>;

void setBuilder(Builder builder);
const Builder& builder();

}  // namespace LaunchMenu
