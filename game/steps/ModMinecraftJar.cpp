/*
 * Merges the jar mods and the game jar into one archive that lives for a single launch.
 * executeTask() clears away an old jar and calls buildJar(), whose returned text decides between
 * success and failure; finalize() deletes the result. These methods share no state beyond the
 * instance and agree on the file through jarPath().
 */
#include "ModMinecraftJar.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSet>

#include "FileSystem.h"
#include "LaunchTask.h"
#include "MinecraftInstance.h"
#include "archive/ZVTZip.h"
#include "content/Mod.h"
#include "profile/LaunchProfile.h"
#include "profile/PackProfile.h"

// Null when the launch's instance is of another kind; jarPath() and executeTask() both check for
// it.
ModMinecraftJar::ModMinecraftJar(LaunchTask* parent) : LaunchStep(parent), m_instance(dynamic_cast<MinecraftInstance*>(instance()))
{
}

QString ModMinecraftJar::jarPath() const
{
    return m_instance ? FS::PathCombine(m_instance->binRoot(), QStringLiteral("minecraft.jar")) : QString();
}

void ModMinecraftJar::executeTask()
{
    PackProfile* components = m_instance ? m_instance->packProfile() : nullptr;
    if (!components || !components->getProfile()) {
        emitFailed(tr("Couldn't build the modded game jar: the instance's components are not loaded."));
        return;
    }
    // A jar of an earlier launch may hold jar mods that are gone since.
    const QString jar = jarPath();
    // Done before the jar mods are looked at, so the old jar goes even when there is nothing to
    // build. It also clears the name for the rename in buildJar(), as QFile::rename() does not
    // overwrite.
    if (QFileInfo::exists(jar) && !FS::deletePath(jar)) {
        emitFailed(tr("Couldn't remove the old modded game jar %1.").arg(jar));
        return;
    }
    const QString error = buildJar();
    if (!error.isEmpty()) {
        Q_EMIT logLine(error, MessageLevel::Error);
        emitFailed(error);
        return;
    }
    emitSucceeded();
}

QString ModMinecraftJar::buildJar()
{
    const QList<shared_qobject_ptr<Mod>> jarMods = m_instance->getJarMods();
    // The empty text means success here too: no jar is built and the step succeeds.
    if (jarMods.isEmpty())
        return {};

    const std::shared_ptr<LaunchProfile> profile = m_instance->packProfile()->getProfile();
    QStringList gameJars;
    if (const Library::Ptr mainJar = profile->getMainJar()) {
        QStringList natives;
        QStringList natives32;
        QStringList natives64;
        // Only gameJars is used afterwards; the native lists are there because the call fills them
        // as well.
        mainJar->getApplicableFiles(m_instance->runtimeContext(), gameJars, natives, natives32, natives64,
                                    m_instance->getLocalLibraryPath());
    }
    if (gameJars.isEmpty())
        return tr("Couldn't build the modded game jar: the components name no game jar.");
    const QString gameJar = gameJars.first();
    if (!QFileInfo(gameJar).isFile())
        return tr("Couldn't build the modded game jar: the game jar %1 is missing.").arg(gameJar);
    // Checked before anything is written, so a missing jar mod is reported by its path and leaves
    // no partial file.
    for (const shared_qobject_ptr<Mod>& mod : jarMods) {
        if (!mod->fileinfo().isFile())
            return tr("Couldn't build the modded game jar: the jar mod %1 is missing.").arg(mod->fileinfo().filePath());
    }

    const QString jar = jarPath();
    if (!FS::ensureFilePathExists(jar))
        return tr("Couldn't create the folder of the modded game jar %1.").arg(jar);

    // Built under a name of its own and renamed once complete: the class path never names half a jar.
    const QString partial = jar + QStringLiteral(".part");
    // A leftover from a build that was cut short; a missing file is no problem, so the result is
    // not looked at.
    QFile::remove(partial);
    QString failure;
    {
        // The writer lives in a block of its own so that it is destroyed before the file is
        // renamed or removed.
        ZVTZip::ArchiveWriter writer(partial);
        if (!writer.open()) {
            failure = tr("Couldn't create the modded game jar %1.").arg(partial);
        } else {
            // The first archive to bring a name keeps it: the last jar mod goes in first.
            QSet<QString> contained;
            // With jar mods A, B and a game jar that all hold x.class, B adds it and records the
            // name, then A's copy and the game's are passed over. The loop stops at the first
            // failure.
            for (auto it = jarMods.crbegin(); it != jarMods.crend() && failure.isEmpty(); ++it) {
                if (!ZVTZip::mergeZipFiles(writer, (*it)->fileinfo(), contained))
                    failure = tr("Couldn't add the jar mod %1 to the modded game jar.").arg((*it)->fileinfo().filePath());
            }
            if (failure.isEmpty() && !ZVTZip::mergeZipFiles(writer, QFileInfo(gameJar), contained, ZVTZip::moddedJarFilter))
                failure = tr("Couldn't add the game jar %1 to the modded game jar.").arg(gameJar);
            // close() stands first in the condition so that it runs after a failed merge too; the
            // earlier reason is then kept, since it tells more.
            if (!writer.close() && failure.isEmpty())
                failure = tr("Couldn't finish the modded game jar %1.").arg(partial);
        }
    }
    if (failure.isEmpty() && !QFile::rename(partial, jar))
        failure = tr("Couldn't move the modded game jar into place at %1.").arg(jar);
    if (!failure.isEmpty())
        QFile::remove(partial);
    return failure;
}

void ModMinecraftJar::finalize()
{
    const QString jar = jarPath();
    // The launch is over by now, so a jar that cannot be deleted is only worth a warning; the next
    // executeTask() tries again.
    if (!jar.isEmpty() && QFileInfo::exists(jar) && !FS::deletePath(jar))
        qWarning() << "Couldn't remove the modded game jar" << jar;
}
