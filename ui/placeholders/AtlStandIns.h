#pragma once

#include <QString>
#include <memory>

#include "InstanceTask.h"
#include "atlauncher/ATLUserInteractionSupport.h"

// Stands in for the ATLauncher pack install task until it lands: the same constructor and the
// same ownership of the question object. It installs nothing and says so. Delete this file when
// the real task is in and include its header instead.
namespace ATLauncher {

enum class InstallMode { Install, Reinstall, Update };

class PackInstallTask : public InstanceTask {
    Q_OBJECT

public:
    PackInstallTask(UserInteractionSupport* support, QString packName, QString version, InstallMode installMode)
        : m_support(support), m_packName(std::move(packName)), m_versionName(std::move(version)), m_installMode(installMode)
    {
    }

    bool canAbort() const override { return true; }

protected:
    void executeTask() override { emitFailed(tr("Installing ATLauncher packs is not available in this build.")); }

private:
    std::unique_ptr<UserInteractionSupport> m_support;
    QString m_packName;
    QString m_versionName;
    InstallMode m_installMode;
};

}  // namespace ATLauncher
