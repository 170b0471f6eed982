#include "content/LocalTexturePackParseTask.h"

#include "content/TexturePack.h"
#include "content/TexturePackUtils.h"

LocalTexturePackParseTask::LocalTexturePackParseTask(int token, TexturePack& pack) : Task(false), m_token(token), m_pack(pack)
{
}

bool LocalTexturePackParseTask::abort()
{
    m_aborted = true;
    return true;
}

void LocalTexturePackParseTask::executeTask()
{
    if (!TexturePackUtils::process(m_pack, TexturePackUtils::ProcessingLevel::Full)) {
        emitFailed(QStringLiteral("this is not a texture pack"));
        return;
    }
    if (m_aborted)
        emitAborted();
    else
        emitSucceeded();
}
