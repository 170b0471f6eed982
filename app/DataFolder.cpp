/*
 * Decides which folder holds the program's data and derives a short id from a folder path. Paths
 * chosen here are made absolute and cleaned first, which matters because the id depends on the
 * exact spelling.
 */
#include "DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include "BuildConfig.h"

namespace DataFolder {

namespace {
QString absoluteClean(const QString& path)
{
    // An empty path stands for the working directory, as QDir reads it.
    return QDir::cleanPath(QDir(path).absolutePath());
}
}  // namespace

QString environmentVariable()
{
    return QStringLiteral("%1_DATA_DIR").arg(BuildConfig.name.toUpper());
}

Choice choose(const Inputs& inputs)
{
    // An explicit option beats the environment variable, and both beat the portable folders
    // checked further down.
    if (!inputs.dirOption.isEmpty())
        return {absoluteClean(inputs.dirOption), QStringLiteral("Command line"), false};

    const QString fromEnvironment = inputs.environment.value(environmentVariable());
    if (!fromEnvironment.isEmpty())
        return {absoluteClean(fromEnvironment), QStringLiteral("System environment"), false};

    QString persistent;
    if (inputs.environment.contains(QStringLiteral("SNAP")))
        persistent = inputs.environment.value(QStringLiteral("SNAP_USER_COMMON"));
    else
        persistent = inputs.standardDataLocation + QStringLiteral("/..");
    // Only the fallback: either portable check below overrides it.
    Choice choice{absoluteClean(persistent), QStringLiteral("Persistent data path"), false};

    const QDir root(inputs.rootFolder);
    // Tested before portable.txt, so UserData wins when both exist.
    const QFileInfo userData(root.filePath(QStringLiteral("UserData")));
    if (userData.isDir())
        return {absoluteClean(userData.filePath()), QStringLiteral("Portable user data path"), true};
    if (QFileInfo(root.filePath(QStringLiteral("portable.txt"))).isFile())
        return {absoluteClean(inputs.rootFolder), QStringLiteral("Portable data path"), true};
    return choice;
}

QString rootFolderOf(const QString& executableFolder)
{
    // For example, "/opt/app/bin" becomes "/opt/app"; the ".." is resolved in the text, without
    // following symbolic links.
    return absoluteClean(executableFolder + QStringLiteral("/.."));
}

QString applicationId(const QString& dataFolder)
{
    // Keeps 12 of the 40 hex digits, so ids are 14 characters long, and the same path gives the
    // same id.
    const QByteArray digest = QCryptographicHash::hash(dataFolder.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("zq") + QString::fromLatin1(digest.left(12));
}

}  // namespace DataFolder
