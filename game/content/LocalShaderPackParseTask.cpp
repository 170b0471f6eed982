/*
 * Plugs shader pack reading into the shared pack task: readPack forwards to the full processing
 * level and returns its result.
 */
#include "content/LocalShaderPackParseTask.h"

#include "content/ShaderPack.h"
#include "content/ShaderPackUtils.h"

LocalShaderPackParseTask::LocalShaderPackParseTask(int token, ShaderPack& pack)
    : AbortablePackParseTask(token, QStringLiteral("this is not a shader pack")), m_pack(pack)
{
}

bool LocalShaderPackParseTask::readPack()
{
    return ShaderPackUtils::process(m_pack, ShaderPackUtils::ProcessingLevel::Full);
}
