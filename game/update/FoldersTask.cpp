/*
 * Creates the instance's game root, with any missing parent folders, unless it is there already,
 * and fails if that cannot be done.
 */
#include "FoldersTask.h"

#include <QDir>

#include "profile/PackProfileHost.h"

FoldersTask::FoldersTask(PackProfileHost* instance) : m_instance(instance)
{
}

void FoldersTask::executeTask()
{
    const QDir gameRoot(m_instance->gameRoot());
    if (!gameRoot.exists() && !gameRoot.mkpath(QStringLiteral("."))) {
        emitFailed(tr("Failed to create folder for Minecraft binaries."));
        return;
    }
    emitSucceeded();
}
