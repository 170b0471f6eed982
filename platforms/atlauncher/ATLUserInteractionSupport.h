#pragma once

#include <QList>
#include <QString>
#include <QVector>
#include <memory>
#include <optional>

#include "ATLPackManifest.h"

namespace Meta {
class VersionList;
}

namespace ATLauncher {

// What the ATLauncher install asks the user. Every call blocks until the user has answered.
class UserInteractionSupport {
public:
    virtual ~UserInteractionSupport() = default;

    // The names of the optional mods the user left ticked; empty optional when the user cancelled.
    virtual std::optional<QVector<QString>> chooseOptionalMods(const PackVersion& version, QVector<VersionMod> mods) = 0;
    // The descriptor of the chosen loader version; empty when none was chosen.
    virtual QString chooseVersion(std::shared_ptr<Meta::VersionList> vlist, QString minecraftVersion) = 0;
    virtual void displayMessage(QString message) = 0;
};

}  // namespace ATLauncher
