#include "content/LocalModParseTask.h"

#include "content/Mod.h"
#include "content/ModUtils.h"

LocalModParseTask::LocalModParseTask(QFileInfo file) : Task(false), m_file_info(std::move(file)), m_result(std::make_shared<Result>())
{
}

bool LocalModParseTask::abort()
{
    m_aborted = true;
    return true;
}

void LocalModParseTask::executeTask()
{
    Mod mod(m_file_info);
    // A file nothing could be read from ends with empty details, still a success.
    ModUtils::process(mod, ModUtils::ProcessingLevel::Full);
    m_result->details = mod.details();

    if (m_aborted)
        emitAborted();
    else
        emitSucceeded();
}
