#include "content/LocalShaderPackParseTask.h"

#include "content/ShaderPack.h"
#include "content/ShaderPackUtils.h"

LocalShaderPackParseTask::LocalShaderPackParseTask(int token, ShaderPack& pack) : Task(false), m_token(token), m_pack(pack)
{
}

bool LocalShaderPackParseTask::abort()
{
    m_aborted = true;
    return true;
}

void LocalShaderPackParseTask::executeTask()
{
    if (!ShaderPackUtils::process(m_pack, ShaderPackUtils::ProcessingLevel::Full)) {
        emitFailed(QStringLiteral("this is not a shader pack"));
        return;
    }
    if (m_aborted)
        emitAborted();
    else
        emitSucceeded();
}
