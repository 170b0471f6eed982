#pragma once

#include <QList>
#include <QString>

#include "BaseInstance.h"
#include "Task.h"
#include "settings/SettingsObject.h"

// How the instance layer reaches the instance kinds of the layers above it: the game layer
// installs one factory at start-up (tests install a small kind of their own). Without one,
// every instance folder loads as a NullInstance and nothing can be created from a version.
class InstanceFactory {
public:
    // One component of a new instance's component list.
    struct Component {
        QString uid;
        QString version;
        bool important = false;
    };

    virtual ~InstanceFactory() = default;

    // An instance of the kind named by the "InstanceType" value for that folder (the game
    // instance for "OneSix" and the empty value); null for a kind the factory does not know.
    virtual BaseInstance* createInstance(const QString& instanceType,
                                         SettingsObjectPtr globalSettings,
                                         SettingsObjectPtr settings,
                                         const QString& rootDir) = 0;

    // Gives a new game instance a component list built from scratch and writes it at once.
    // False when the instance is not a game instance or the list could not be written.
    virtual bool setNewComponents(BaseInstance& instance, const QList<Component>& components) = 0;

    // The version of a component in the instance's list; empty for none or no game instance.
    virtual QString componentVersion(BaseInstance& instance, const QString& uid) = 0;

    // The task that reloads the game instance's components online before its game files are
    // fetched; null when there is nothing to reload.
    virtual Task::Ptr createLoadAndCheckTask(BaseInstance& instance) = 0;

    // The factory in use, or null.
    static InstanceFactory* installed();
    // Not owned; the installer keeps it alive while it is installed.
    static void install(InstanceFactory* factory);
};
