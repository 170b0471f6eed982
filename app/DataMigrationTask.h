#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QString>

#include "FileSystemCopy.h"
#include "Filters.h"
#include "Task.h"

// Copies an older launcher's data folder into the program's own, file by file, keeping only
// the paths the filter accepts. A dry run on the thread pool counts the files first, so that
// the real copy (on the pool as well) can report "n of total". Not abortable.
class DataMigrationTask : public Task {
    Q_OBJECT

public:
    DataMigrationTask(const QString& sourcePath, const QString& targetPath, Filters::Filter pathFilter);

protected:
    void executeTask() override;

private Q_SLOTS:
    void dryRunFinished();
    void dryRunAborted();
    void copyFinished();
    void copyAborted();

private:
    const Filters::Filter m_pathFilter;
    FS::copy m_copy;
    int m_toCopy = 0;
    QFuture<bool> m_copyFuture;
    QFutureWatcher<bool> m_copyFutureWatcher;
};
