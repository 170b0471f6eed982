/*
 * Plugs texture pack reading into the shared pack task: readPack forwards to the full processing
 * level and returns its result.
 */
#include "content/LocalTexturePackParseTask.h"

#include "content/TexturePack.h"
#include "content/TexturePackUtils.h"

LocalTexturePackParseTask::LocalTexturePackParseTask(int token, TexturePack& pack)
    : AbortablePackParseTask(token, QStringLiteral("this is not a texture pack")), m_pack(pack)
{
}

bool LocalTexturePackParseTask::readPack()
{
    return TexturePackUtils::process(m_pack, TexturePackUtils::ProcessingLevel::Full);
}
