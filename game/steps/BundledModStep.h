#pragma once

#include <QString>
#include <QStringList>

#include "LaunchStep.h"

class MinecraftInstance;

// The common road of the mods the launcher adds to a game by itself (OptiFine, the launcher's
// overlay): when the global setting of the bundle is on, the bundle's files for the instance's
// game version and mod loader are copied into the mods folder, those already there left alone.
// Where the files come from is the subclass's bundledFiles(); without a source nothing is
// bundled, which is logged, and the launch goes on.
class BundledModStep : public LaunchStep {
    Q_OBJECT
public:
    ~BundledModStep() override = default;

protected:
    // settingKey: the global switch of the bundle; bundleName: what the log calls it.
    BundledModStep(LaunchTask* parent, MinecraftInstance* instance, const QString& settingKey, const QString& bundleName);

    // The files to put into the mods folder for that game version and mod loader uid (empty
    // without a loader); none when nothing is bundled for them.
    virtual QStringList bundledFiles(const QString& gameVersion, const QString& loaderUid) const;

    void executeTask() override;

private:
    MinecraftInstance* m_instance;
    QString m_settingKey;
    QString m_bundleName;
};
