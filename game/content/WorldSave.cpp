/*
 * Setters for a world save's format and folder name, each writing under the object's mutex.
 */
#include "content/WorldSave.h"

#include <QMutexLocker>

void WorldSave::setSaveFormat(WorldSaveFormat new_save_format)
{
    QMutexLocker locker(&m_data_lock);
    m_save_format = new_save_format;
}

void WorldSave::setSaveDirName(const QString& dir_name)
{
    QMutexLocker locker(&m_data_lock);
    m_save_dir_name = dir_name;
}
