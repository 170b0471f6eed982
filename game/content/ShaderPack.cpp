/*
 * Writes the status that valid() reads, under the pack's own lock.
 */
#include "content/ShaderPack.h"

#include <QMutexLocker>

void ShaderPack::setPackStatus(ShaderPackFormat status)
{
    QMutexLocker locker(&m_data_lock);
    m_pack_status = status;
}
