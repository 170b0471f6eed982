#pragma once

// Once the real task is in the tree it is used, and this file can go. The stand-in has no meta
// object of its own, so that its moc code cannot clash with the real task's.
#if __has_include("atlauncher/ATLPackInstallTask.h")
#include "atlauncher/ATLPackInstallTask.h"
#else

#include <QCoreApplication>
#include <QString>
#include <memory>

#include "InstanceTask.h"
#include "atlauncher/ATLUserInteractionSupport.h"

// Stands in for the ATLauncher pack install task until it lands; same constructor, same
// ownership of the question object. It installs nothing and says so.
namespace ATLauncher {

enum class InstallMode { Install, Reinstall, Update };

class PackInstallTask : public InstanceTask {
public:
    PackInstallTask(UserInteractionSupport* support, QString packName, QString version, InstallMode installMode)
        : m_support(support), m_packName(std::move(packName)), m_versionName(std::move(version)), m_installMode(installMode)
    {
    }

    bool canAbort() const override { return true; }

protected:
    void executeTask() override
    {
        emitFailed(
            QCoreApplication::translate("ATLauncher::PackInstallTask", "Installing ATLauncher packs is not available in this build."));
    }

private:
    std::unique_ptr<UserInteractionSupport> m_support;
    QString m_packName;
    QString m_versionName;
    InstallMode m_installMode;
};

}  // namespace ATLauncher

#endif
