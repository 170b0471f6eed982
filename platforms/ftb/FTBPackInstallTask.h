#pragma once

#include <QList>
#include <QString>

#include "InstanceTask.h"
#include "NetJob.h"
#include "QObjectPtr.h"
#include "ftb/FTBPackManifest.h"
#include "modplatform/BlockedMod.h"

class QWidget;

namespace Flame {
class FileResolvingTask;
}

namespace FTB {

// Installs one version of a pack of the FTB modpacks service into the staging folder: fetches the
// version's manifest, has CurseForge resolve the files named only by CurseForge ids, asks the user
// for the files CurseForge withholds, writes the instance and its components, then downloads every
// file (one at a time, each checked against its SHA-1) into ".minecraft" and copies in the
// supplied ones. Every destination is checked to stay inside ".minecraft" before anything lands.
class PackInstallTask : public InstanceTask {
    Q_OBJECT
public:
    // parent: the page that made the task; it parents the blocked-files dialog and must outlive
    // the task's run.
    PackInstallTask(Modpack pack, QString versionName, QWidget* parent = nullptr);
    ~PackInstallTask() override;

    bool abort() override;

    const Modpack& pack() const { return m_pack; }
    QString versionName() const { return m_versionName; }

protected:
    void executeTask() override;

private Q_SLOTS:
    void onManifestDownloadSucceeded(QByteArray* responsePtr);
    void onResolveModsSucceeded();
    void onCreateInstanceSucceeded();
    void onModDownloadSucceeded();

    void onManifestDownloadFailed(QString reason);
    void onResolveModsFailed(QString reason);
    void onCreateInstanceFailed(QString reason);
    void onModDownloadFailed(QString reason);

private:
    void resolveMods();
    void createInstance();
    void downloadPack();
    void copyBlockedMods();

    // A job or the resolver reported its own abort.
    void subtaskAborted();
    QString gameFolder() const;
    // The arbitrary-location failure for an entry whose destination leaves the game folder.
    void failOutside(const QString& entry);
    // The failure for a name from outside that the file name rule refuses.
    void failNotPlain(const QString& name);

    Modpack m_pack;
    QString m_versionName;
    QWidget* m_parentWidget;
    Version m_version;
    NetJob::Ptr m_netJob;
    shared_qobject_ptr<Flame::FileResolvingTask> m_resolverTask;
    QList<int> m_fileIdSlots;
    QList<BlockedMod> m_blockedFiles;
    bool m_aborting = false;
};

}  // namespace FTB
