#include "WaitTask.h"

void WaitTask::executeTask()
{
    // No nested event loop: the run simply stays open until quit() ends it.
    if (m_done)
        emitSucceeded();
}

void WaitTask::quit()
{
    m_done = true;
    if (isRunning())
        emitSucceeded();
}
