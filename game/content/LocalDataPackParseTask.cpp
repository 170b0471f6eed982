/*
 * Runs the full read of one pack inside executeTask and turns its boolean result into the task's
 * succeeded or failed signal.
 */
#include "content/LocalDataPackParseTask.h"

#include "content/DataPack.h"
#include "content/DataPackUtils.h"

LocalDataPackParseTask::LocalDataPackParseTask(int token, DataPack* pack) : Task(false), m_token(token), m_pack(pack)
{
}

void LocalDataPackParseTask::executeTask()
{
    if (!DataPackUtils::process(m_pack, DataPackUtils::ProcessingLevel::Full)) {
        emitFailed(QStringLiteral("process failed"));
        return;
    }
    emitSucceeded();
}
