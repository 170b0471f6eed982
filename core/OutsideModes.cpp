#include "OutsideModes.h"

#include <sys/stat.h>

#include <QFile>

namespace FS {

unsigned outsideMode(unsigned mode, bool folder)
{
    unsigned wanted = (mode & 0777) & ~unsigned(S_IWGRP | S_IWOTH);
    wanted |= S_IRUSR | S_IWUSR;
    if (folder)
        wanted |= S_IXUSR;
    return wanted;
}

bool repairOutsideMode(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status;
    if (::lstat(encoded.constData(), &status) != 0)
        return false;
    if (S_ISLNK(status.st_mode))
        return true;
    // The set-id and sticky bits are compared too: they are among what goes.
    const unsigned wanted = outsideMode(status.st_mode, S_ISDIR(status.st_mode));
    if ((status.st_mode & 07777) == wanted)
        return true;
    return ::chmod(encoded.constData(), wanted) == 0;
}

}  // namespace FS
