#pragma once

#include <QString>

#include "ApiHeaderProxy.h"
#include "NetJob.h"
#include "SequentialTask.h"
#include "modplatform/ModIndex.h"

class LocalResourceUpdateTask;
class ResourceFolderModel;

// Installs one version of a platform project into a content folder: downloads the file (checked by
// the platform's digest) into the folder, then records the project in the folder's metadata index,
// and finally removes the project's older file and, for shader packs, carries its settings file over.
// The metadata is written only once the file has arrived, so a failed download leaves the older file
// and its record as they were; once the file is in place an abort no longer stops the rest, so the
// folder never keeps the new file beside the older one. Used once; the folder model must outlive it.
class ResourceDownloadTask : public SequentialTask {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<ResourceDownloadTask>;

    // reason: "standalone", "dependency" or "update"; told to Modrinth's file host.
    ResourceDownloadTask(ModPlatform::IndexedPack::Ptr pack,
                         ModPlatform::IndexedVersion version,
                         ResourceFolderModel* packs,
                         bool is_indexed = true,
                         QString reason = QString());

    const QString& getFilename() const { return m_pack_version.fileName; }
    const QVariant& getVersionID() const { return m_pack_version.fileId; }
    const ModPlatform::IndexedVersion& getVersion() const { return m_pack_version; }
    const ModPlatform::IndexedPack::Ptr& getPack() const { return m_pack; }
    QString getName() const { return m_pack->name; }
    // What the download tells Modrinth's file host about itself.
    const Net::ModrinthDownloadMeta& downloadMeta() const { return m_downloadMeta; }

public Q_SLOTS:
    void hasOldResource(QString name, QString filename);
    bool abort() override;

protected Q_SLOTS:
    void executeTask() override;

private:
    void downloadSucceeded();
    void downloadFailed(QString reason);
    // Runs once the new record is written: the older file goes, its shader settings come along.
    void removeOldResource();
    // Runs what is left after the file arrived, at once, and ends the task as that ends.
    void finishInstalled();

    ModPlatform::IndexedPack::Ptr m_pack;
    ModPlatform::IndexedVersion m_pack_version;
    ResourceFolderModel* m_pack_model;

    NetJob::Ptr m_filesNetJob;
    shared_qobject_ptr<LocalResourceUpdateTask> m_update_task;
    Net::ModrinthDownloadMeta m_downloadMeta;
    QString m_problem;           // why the version cannot be installed; empty when it can
    bool m_fileInPlace = false;  // the download replaced or added the file in the folder

    QString m_resource_to_remove;
    QString m_resource_name_to_remove;
};
