#pragma once

#include <QFuture>
#include <QFutureWatcher>

#include "FTBAppInstance.h"
#include "InstanceTask.h"

namespace FTBImportAPP {

// Copies one FTB App instance into the staging folder and writes its settings and components.
// Links are followed only while they stay inside the FTB App instance; those that leave it are
// not copied and are named in the task's warnings.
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
    // On the worker thread: copies the instance folder into the game folder.
    bool copyFolder(const QString& source, const QString& destination);

    QFuture<bool> m_copyFuture;
    QFutureWatcher<bool> m_copyWatcher;
    Modpack m_pack;
    // What the copy left out, written by the copy and read once it has ended.
    QStringList m_skipped;
};

}  // namespace FTBImportAPP
