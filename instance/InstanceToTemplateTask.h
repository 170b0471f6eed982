#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QString>
#include <atomic>
#include <memory>

#include "BaseInstance.h"
#include "Task.h"

// Saves a copy of an instance, without its worlds, screenshots, logs, caches and play-time
// records, as a template in the "templates" folder of the data folder, with the metadata
// file "tarvel-template.json" that the template list reads. The copy runs on the thread
// pool; a failed or cancelled copy removes the template folder again.
class InstanceToTemplateTask : public Task {
    Q_OBJECT
public:
    InstanceToTemplateTask(BaseInstance::Ptr instance, const QString& templateName);
    ~InstanceToTemplateTask() override;

    // The template folder, known once the task has started.
    QString targetPath() const { return m_targetPath; }

    // The folder name a template of that name gets, before it is made unique.
    static QString folderNameFor(const QString& templateName);

public Q_SLOTS:
    // Only the copy on the pool can be stopped.
    // Until its end is handled here: a worker done a moment ago still leaves the stop to count.
    bool canAbort() const override { return m_copying; }
    bool abort() override;

protected:
    void executeTask() override;

private Q_SLOTS:
    void copyFinished();
    void copyAborted();

private:
    void writeMetadata();

    BaseInstance::Ptr m_instance;
    QString m_templateName;
    QString m_targetPath;
    QFuture<bool> m_copyFuture;
    QFutureWatcher<bool> m_copyFutureWatcher;
    std::shared_ptr<std::atomic_bool> m_cancel = std::make_shared<std::atomic_bool>(false);
    bool m_copying = false;
};
