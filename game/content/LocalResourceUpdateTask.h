#pragma once

#include <QDir>

#include "Task.h"
#include "modplatform/ModIndex.h"

// Records in a content folder's index folder that a resource now comes from a platform
// project and version, by writing its metadata file. The one road by which metadata files
// are written. Works synchronously: it has ended when start() returns.
class LocalResourceUpdateTask : public Task {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<LocalResourceUpdateTask>;

    LocalResourceUpdateTask(QDir index_dir, ModPlatform::IndexedPack& project, ModPlatform::IndexedVersion& version);

    bool canAbort() const override { return true; }
    bool abort() override;

Q_SIGNALS:
    // The display and file name of an older record of the same project in the folder, so
    // that whoever installs the new file can remove the old one.
    void hasOldResource(QString name, QString filename);

protected Q_SLOTS:
    void executeTask() override;

private:
    QDir m_index_dir;
    ModPlatform::IndexedPack m_project;
    ModPlatform::IndexedVersion m_version;
};
