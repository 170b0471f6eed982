/*
 * Works out where a blocked file goes in the instance and prints such a record for the log.
 */
#include "modplatform/BlockedMod.h"

#include "FileSystem.h"
#include "modplatform/ModIndex.h"

QString BlockedMod::destinationPath(const QString& gameRoot) const
{
    const QString stored = ModPlatform::storedFileName(name);
    if (stored.isEmpty())
        return {};
    const QString fileName = disabled ? stored + QStringLiteral(".disabled") : stored;
    // With folder "mods", a disabled file stored as "a.jar" goes to "mods/a.jar.disabled"; without
    // a folder it lands directly in the game root.
    return FS::PathCombineSafe(gameRoot, targetFolder.isEmpty() ? fileName : targetFolder + QLatin1Char('/') + fileName);
}

QDebug operator<<(QDebug debug, const BlockedMod& mod)
{
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "{ name: " << mod.name << ", websiteUrl: " << mod.websiteUrl << ", hash: " << mod.hash
                              << ", matched: " << (mod.matched ? "true" : "false") << ", localPath: " << mod.localPath << "}";
    return debug;
}
