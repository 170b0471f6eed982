#pragma once

#include <QObject>
#include <QString>

#include "settings/SettingsObject.h"

namespace Technic {

// Turns a Technic pack extracted into the "minecraft" folder of a staging folder into an
// instance there: the settings file with name and icon, and the component list with the game,
// the mod loader and, for an old jar-patch pack, the pack jar as a jar mod. Holds nothing; its
// owner releases it after run().
class TechnicPackProcessor : public QObject {
    Q_OBJECT
public:
    TechnicPackProcessor() = default;

    // Synchronous: emits exactly one of the signals before it returns. minecraftVersion may be
    // empty (an imported archive), which only an old jar-patch pack cannot do without.
    void run(SettingsObjectPtr globalSettings,
             const QString& instanceName,
             const QString& iconKey,
             const QString& stagingPath,
             const QString& minecraftVersion);

Q_SIGNALS:
    void succeeded();
    void failed(QString reason);
};

}  // namespace Technic
