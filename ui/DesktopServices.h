#pragma once

#include <QFileInfo>
#include <QString>
#include <QUrl>

// The one way the launcher hands links, files and folders to the desktop. Every hand-over is
// logged, so that a user's log shows what the launcher tried to open.
namespace DesktopServices {

// True when a handler accepted the URL; the URL is passed on unchanged.
bool openUrl(const QUrl& url);

// Opens a local file or folder. With ensureFolderExists a missing path is created as a folder
// first, so that an empty folder opens rather than nothing.
bool openPath(const QFileInfo& path, bool ensureFolderExists = true);
bool openPath(const QString& path, bool ensureFolderExists = true);

}  // namespace DesktopServices
