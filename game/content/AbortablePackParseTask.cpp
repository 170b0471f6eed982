/*
 * Runs the kind's reader once, then ends the task; a rejected pack fails even after an abort, as
 * the flag is checked last.
 */
#include "content/AbortablePackParseTask.h"

AbortablePackParseTask::AbortablePackParseTask(int token, QString notThisKind)
    : Task(false), m_token(token), m_notThisKind(std::move(notThisKind))
{
}

bool AbortablePackParseTask::abort()
{
    m_aborted = true;
    return true;
}

void AbortablePackParseTask::executeTask()
{
    if (!readPack()) {
        emitFailed(m_notThisKind);
        return;
    }
    if (m_aborted)
        emitAborted();
    else
        emitSucceeded();
}
