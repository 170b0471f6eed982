#pragma once

#include <QFuture>
#include <QFutureWatcher>

#include "FTBAppInstance.h"
#include "InstanceTask.h"

namespace FTBImportAPP {

// Copies one FTB App instance into the staging folder and writes its settings and components.
class PackInstallTask : public InstanceTask {
    Q_OBJECT

public:
    explicit PackInstallTask(Modpack pack) : m_pack(std::move(pack)) {}
    ~PackInstallTask() override;

protected:
    void executeTask() override;

private Q_SLOTS:
    void copySettings();

private:
    QFuture<bool> m_copyFuture;
    QFutureWatcher<bool> m_copyWatcher;
    Modpack m_pack;
};

}  // namespace FTBImportAPP
