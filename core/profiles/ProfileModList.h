#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>
#include <functional>

// One mod as the mod profiles see it.
struct ProfileMod {
    // The file or folder name; a disabled mod's ends in ".disabled".
    QString fileName;
    bool enabled = false;
    // From the mod's metadata; empty when it has none.
    QString modId;
};

// An instance's mods folder as the launch and mod profiles see it. The mods folder model
// implements it; its rows are the mods, in the model's row order.
class ProfileModList {
public:
    virtual ~ProfileModList() = default;

    // Every row's mod, row i at index i.
    virtual QList<ProfileMod> profileMods() const = 0;
    // Flips the enabled state of the mods in these rows (by renaming their files, with the
    // model's own rules on dependent mods); true only when every switch succeeded.
    virtual bool toggleModsEnabled(const QList<int>& rows) = 0;
    // Starts a rescan of the folder; updateFinished follows once the rows are updated.
    virtual void rescan() = 0;
    // Whether any metadata parse task of the model is still running.
    virtual bool hasRunningParseTasks() const = 0;

    // Calls the handler on every updateFinished / parseFinished of the model, until the
    // connection is broken or the model is destroyed.
    virtual QMetaObject::Connection connectUpdateFinished(std::function<void()> handler) = 0;
    virtual QMetaObject::Connection connectParseFinished(std::function<void()> handler) = 0;
};
