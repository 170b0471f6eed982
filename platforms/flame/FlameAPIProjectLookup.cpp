/*
 * Hands both halves of a project lookup, the request and the reading, to one FlameAPI object.
 */
#include "flame/FlameAPIProjectLookup.h"

std::pair<Task::Ptr, std::shared_ptr<QByteArray>> FlameAPIProjectLookup::getProject(const QString& projectId)
{
    return m_api.getProject(projectId, true);
}

void FlameAPIProjectLookup::loadIndexedPack(ModPlatform::IndexedPack& pack, const QJsonObject& project)
{
    m_api.loadIndexedPack(pack, project);
}
