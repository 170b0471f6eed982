#pragma once

#include <QDir>
#include <QMap>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

#include "Task.h"
#include "content/Resource.h"

// One scan of a content folder and of its index folder: the folder's resources by internal
// id, each paired with its metadata record. Created by the folder model for every scan and
// run on the global thread pool; it never fails.
class ResourceFolderLoadTask : public Task {
    Q_OBJECT
public:
    struct Result {
        QMap<QString, Resource::Ptr> resources;
    };
    using ResultPtr = std::shared_ptr<Result>;
    using CreateFunction = std::function<Resource*(const QFileInfo&)>;

    ResourceFolderLoadTask(const QDir& resource_dir,
                           const QDir& index_dir,
                           bool is_indexed,
                           bool clean_orphan,
                           CreateFunction create_function);

    ResultPtr result() const { return m_result; }

    bool canAbort() const override { return true; }
    // Read once, at the end: an aborted scan still builds its result but does not succeed.
    bool abort() override;

protected:
    void executeTask() override;

private:
    void readIndex();
    void readFolder();
    void cleanOrphans();

    QDir m_resource_dir;
    QDir m_index_dir;
    bool m_is_indexed;
    bool m_clean_orphan;
    CreateFunction m_create_func;
    ResultPtr m_result;
    QList<Resource::Ptr> m_dropped;
    std::atomic<bool> m_aborted = false;
    QThread* m_thread_to_spawn_into;
};
