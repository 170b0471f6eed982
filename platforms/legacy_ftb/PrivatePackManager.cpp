/*
 * Reads the codes from the file into a set and writes them back only when they have changed.
 */
#include "PrivatePackManager.h"

#include <QDebug>
#include <QStringList>

#include "FileSystem.h"

namespace LegacyFTB {

void PrivatePackManager::load()
{
    try {
        // Empty lines are skipped and a code listed twice is kept once.
        const QStringList lines = QString::fromUtf8(FS::read(m_fileName)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        m_codes = QSet<QString>(lines.begin(), lines.end());
        m_dirty = false;
    } catch (const FS::FileSystemException&) {
        m_codes.clear();
        qWarning() << "Failed to read third party FTB pack codes from" << m_fileName;
    }
}

void PrivatePackManager::save()
{
    if (!m_dirty)
        return;
    try {
        const QStringList codes(m_codes.begin(), m_codes.end());
        // The codes give access to packs that are not public.
        FS::write(m_fileName, codes.join(QLatin1Char('\n')).toUtf8(), FS::FileAccess::OwnerOnly);
        // Reached only if the write did not throw, so after a failure the next save(), at the
        // latest the destructor's, tries again.
        m_dirty = false;
    } catch (const FS::FileSystemException&) {
        qWarning() << "Failed to write third party FTB pack codes to" << m_fileName;
    }
}

}  // namespace LegacyFTB
