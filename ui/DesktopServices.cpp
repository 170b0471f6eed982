/*
 * Logs what is about to be opened and passes it to Qt's QDesktopServices; a path becomes a file
 * URL and goes through openUrl, so it is logged twice, as given and as URL.
 */
#include "DesktopServices.h"

#include <QDebug>
#include <QDesktopServices>

#include "FileSystem.h"

namespace DesktopServices {

bool openUrl(const QUrl& url)
{
    qDebug() << "Opening URL" << url.toString();
    return QDesktopServices::openUrl(url);
}

bool openPath(const QFileInfo& path, bool ensureFolderExists)
{
    qDebug() << "Opening path" << path;
    if (ensureFolderExists)
        FS::ensureFolderPathExists(path);
    return openUrl(QUrl::fromLocalFile(path.absoluteFilePath()));
}

bool openPath(const QString& path, bool ensureFolderExists)
{
    return openPath(QFileInfo(path), ensureFolderExists);
}

}  // namespace DesktopServices
