/*
 * Picks one of four standard icons by whether the entry is a link and a directory, and keeps them
 * in a cache behind a mutex.
 */
#include "FastFileIconProvider.h"

#include <QApplication>

QIcon FastFileIconProvider::icon(const QFileInfo& info) const
{
    const bool link = info.isSymLink() || info.isAlias() || info.isShortcut();
    const QStyle::StandardPixmap which = link ? (info.isDir() ? QStyle::SP_DirLinkIcon : QStyle::SP_FileLinkIcon)
                                              : (info.isDir() ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    QStyle* style = QApplication::style();
    QMutexLocker lock(&m_mutex);
    if (m_style != style) {
        // A deleted style leaves the pointer null, so even a new style at the same address empties
        // the cache.
        m_icons.clear();
        m_style = style;
    }
    auto found = m_icons.constFind(which);
    if (found == m_icons.cend())
        found = m_icons.insert(which, style->standardIcon(which));
    return *found;
}
