/*
 * Works out where a cache record's file lies on disk.
 */
#include "MetaEntry.h"

#include "FileSystem.h"

QString MetaEntry::getFullPath() const
{
    if (m_basePath.isEmpty())
        return {};
    return FS::PathCombineSafe(m_basePath, m_relativePath);
}
