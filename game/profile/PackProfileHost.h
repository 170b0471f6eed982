#pragma once

#include <QString>

#include "versionfile/RuntimeContext.h"

class PackProfile;

// What a component list and the game-file update tasks need of the instance they belong to: its
// name, its folders, whether its game runs, the runtime that picks library files, and its list.
// The game instance implements it and owns the PackProfile. When the implementation is a QObject
// with a signal runningStatusChanged(bool), the list follows it to lock its check boxes.
class PackProfileHost {
public:
    virtual ~PackProfileHost() = default;

    virtual QString name() const = 0;
    // Absolute path of the instance folder.
    virtual QString instanceRoot() const = 0;
    virtual QString gameRoot() const = 0;
    // The game folder's "lib", where the old mod loader wants its support libraries.
    virtual QString libDir() const = 0;
    // Absolute path of the instance's "jarmods" folder.
    virtual QString jarModsDir() const = 0;
    // Absolute path of the instance's own "libraries" folder, for libraries marked local.
    virtual QString getLocalLibraryPath() const = 0;
    virtual bool isRunning() const = 0;
    virtual const RuntimeContext& runtimeContext() const = 0;
    virtual PackProfile* packProfile() const = 0;
};
