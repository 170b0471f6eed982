#include "PackGuard.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "modplatform/ModIndex.h"

namespace PackGuard {

namespace {

// The mode the owner needs on the entry, the owner bits too: the user bits tell what the running
// user may do, which for a privileged user is everything, whatever the mode says.
bool repairMode(const QFileInfo& info)
{
    const QFileDevice::Permissions current = QFile::permissions(info.filePath());
    QFileDevice::Permissions wanted =
        current | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (info.isDir())
        wanted |= QFileDevice::ExeUser | QFileDevice::ExeOwner;
    return wanted == current || QFile::setPermissions(info.filePath(), wanted);
}

// A folder is repaired before it is listed: one the owner may not read or enter lists nothing.
void repairBelow(const QString& folder, QStringList& failed)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A link's mode is its target's; the walk never follows one.
        if (entry.isSymLink())
            continue;
        if (!repairMode(entry))
            failed.append(entry.filePath());
        if (entry.isDir())
            repairBelow(entry.filePath(), failed);
    }
}

}  // namespace

QStringList repairModes(const QString& root)
{
    QStringList failed;
    const QFileInfo info(root);
    if (!info.isDir() || info.isSymLink())
        return failed;
    if (!repairMode(info))
        failed.append(root);
    repairBelow(root, failed);
    return failed;
}

UnlistedFiles removeUnlistedFiles(const QString& gameFolder)
{
    const QDir root(gameFolder);
    UnlistedFiles result;
    QDirIterator it(gameFolder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relative = root.relativeFilePath(it.filePath());
        if (!ModPlatform::isListedFolder(QFileInfo(relative).path()) || !ModPlatform::storedFileName(it.fileName()).isEmpty())
            continue;
        // Said to be gone only when it is: a file that stays must not be reported as not installed.
        if (QFile::remove(it.filePath()) || !QFileInfo(it.filePath()).exists()) {
            result.removed.append(relative);
        } else {
            qWarning() << "Could not remove" << it.filePath();
            result.kept.append(relative);
        }
    }
    result.removed.sort();
    result.kept.sort();
    return result;
}

}  // namespace PackGuard
