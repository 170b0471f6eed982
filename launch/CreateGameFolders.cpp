/*
 * Creates the game folder and then the resource pack folder inside it, and fails the step at the
 * first one that cannot be made.
 */
#include "CreateGameFolders.h"

#include <QDir>
#include <QFileInfo>

#include "BaseInstance.h"
#include "FileSystem.h"

namespace {
// A file in the folder's place counts as a failure too.
bool makeFolder(const QString& path)
{
    // The second test looks at the disk again, so success means that a folder is really there.
    return FS::ensureFolderPathExists(path) && QFileInfo(path).isDir();
}
}  // namespace

void CreateGameFolders::executeTask()
{
    BaseInstance* inst = instance();
    if (!inst) {
        emitFailed(tr("Couldn't create the main game folder"));
        return;
    }
    const QString gameRoot = inst->gameRoot();
    // The root comes first because the other path lies within it.
    if (!makeFolder(gameRoot)) {
        Q_EMIT logLine(tr("Couldn't create the main game folder"), MessageLevel::Error);
        emitFailed(tr("Couldn't create the main game folder"));
        return;
    }
    if (!makeFolder(QDir(gameRoot).filePath(QStringLiteral("server-resource-packs")))) {
        Q_EMIT logLine(tr("Couldn't create the 'server-resource-packs' folder"), MessageLevel::Error);
        emitFailed(tr("Couldn't create the 'server-resource-packs' folder"));
        return;
    }
    emitSucceeded();
}
