#include "content/LocalModParseTask.h"

#include <QThreadPool>
#include <QtConcurrent>

#include "content/Mod.h"
#include "content/ModUtils.h"

LocalModParseTask::LocalModParseTask(QFileInfo file) : Task(false), m_file_info(std::move(file)), m_result(std::make_shared<Result>())
{
    connect(&m_watcher, &QFutureWatcher<ModDetails>::finished, this, &LocalModParseTask::finishReading);
}

bool LocalModParseTask::abort()
{
    m_aborted = true;
    return true;
}

void LocalModParseTask::executeTask()
{
    // Reading a jar holds its thread for a while: a folder of thousands parsed on the GUI thread
    // kept the window from drawing. The job gets a path of its own, not this task's QFileInfo,
    // whose cached state is not safe to share across threads; it touches nothing of the task, so
    // a task destroyed meanwhile only loses the answer.
    const QString path = m_file_info.filePath();
    m_watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [path] {
        Mod mod{QFileInfo(path)};
        // A file nothing could be read from ends with empty details, still a success.
        ModUtils::process(mod, ModUtils::ProcessingLevel::Full);
        return mod.details();
    }));
}

void LocalModParseTask::finishReading()
{
    m_result->details = m_watcher.result();
    if (m_aborted)
        emitAborted();
    else
        emitSucceeded();
}
