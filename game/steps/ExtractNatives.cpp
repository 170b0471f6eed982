/*
 * Rebuilds the launch's natives folder from scratch and fills it from the instance's native jars.
 * executeTask() clears and recreates the folder, maps jar paths to their exclusions, then hands
 * the jars one by one to extractJar(), whose first error text ends the step. Files unpacked before
 * such an error stay until finalize() or the next run deletes them. Both executeTask() and
 * finalize() ask the parent task for the folder, so it has to name the same one throughout the
 * launch.
 */
#include "ExtractNatives.h"

#include <archive_entry.h>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include "FileSystem.h"
#include "LaunchTask.h"
#include "MinecraftInstance.h"
#include "archive/ZVTZip.h"
#include "profile/LaunchProfile.h"
#include "profile/PackProfile.h"

namespace {

bool isSignatureEntry(const QString& name)
{
    // The slash keeps the match to the folder itself: "META-INF/MANIFEST.MF" is skipped,
    // "META-INFO/a.so" is not.
    return name == QLatin1String("META-INF") || name.startsWith(QLatin1String("META-INF/"));
}

bool isExcluded(const QString& name, const QStringList& excludes)
{
    for (const QString& exclude : excludes) {
        // Exclusions are plain prefixes. Every name starts with an empty text, so an empty
        // exclusion would drop the whole jar.
        if (!exclude.isEmpty() && name.startsWith(exclude))
            return true;
    }
    return false;
}

// The extract exclusions of every native file the profile names, by the file's path.
QHash<QString, QStringList> excludesByFile(const MinecraftInstance& instance, const LaunchProfile& profile)
{
    QHash<QString, QStringList> excludes;
    for (const Library::Ptr& library : profile.getNativeLibraries()) {
        if (library->extractExcludes().isEmpty())
            continue;
        QStringList jars;
        QStringList natives;
        QStringList natives32;
        QStringList natives64;
        library->getApplicableFiles(instance.runtimeContext(), jars, natives, natives32, natives64, instance.getLocalLibraryPath());
        // Appending keeps the exclusions of both libraries when two of them name the same file.
        for (const QString& path : natives + natives32 + natives64)
            excludes[path] += library->extractExcludes();
    }
    return excludes;
}

}  // namespace

ExtractNatives::ExtractNatives(LaunchTask* parent) : LaunchStep(parent), m_instance(dynamic_cast<MinecraftInstance*>(instance()))
{
}

void ExtractNatives::executeTask()
{
    PackProfile* components = m_instance ? m_instance->packProfile() : nullptr;
    const std::shared_ptr<LaunchProfile> profile = components ? components->getProfile() : nullptr;
    if (!profile) {
        emitFailed(tr("Couldn't extract the native libraries: the instance's components are not loaded."));
        return;
    }
    const QString folder = m_parent->nativesFolder();
    // Files of an earlier run that ended without cleaning up must not be loaded by this one.
    if (QFileInfo::exists(folder) && !FS::deletePath(folder)) {
        emitFailed(tr("Couldn't remove the old natives folder %1.").arg(folder));
        return;
    }
    // The deletion above took the folder along, so it is created anew; extractJar() needs it to
    // exist to resolve its canonical path.
    if (!FS::ensureFolderPathExists(folder) || !QFileInfo(folder).isDir()) {
        emitFailed(tr("Couldn't create the natives folder %1.").arg(folder));
        return;
    }

    const QHash<QString, QStringList> excludes = excludesByFile(*m_instance, *profile);
    for (const QString& jar : m_instance->getNativeJars()) {
        // A jar without exclusions has no entry in the map, and value() then gives an empty list.
        const QString error = extractJar(jar, excludes.value(jar), folder);
        if (!error.isEmpty()) {
            Q_EMIT logLine(error, MessageLevel::Error);
            emitFailed(error);
            return;
        }
    }
    emitSucceeded();
}

QString ExtractNatives::extractJar(const QString& jarPath, const QStringList& excludes, const QString& folder)
{
    if (!QFileInfo(jarPath).isFile())
        return tr("The native library %1 is missing.").arg(jarPath);

    // The disk writer refuses paths through links, and the instance folder may lie below one.
    const QString target = QFileInfo(folder).canonicalFilePath();
    const QDir root(target);
    auto disk = ZVTZip::ArchiveWriter::createDiskWriter();
    QString failure;
    ZVTZip::ArchiveReader reader(jarPath);
    const bool read = reader.parse([&](ZVTZip::ArchiveReader::File* file) {
        const QString name = file->filename();
        // Folders, symbolic links and hard links are passed over; only regular entries with
        // content of their own are unpacked.
        if (archive_entry_filetype(file->entry()) != AE_IFREG || archive_entry_hardlink(file->entry()))
            return file->skip();
        if (isSignatureEntry(name) || isExcluded(name, excludes))
            return file->skip();
        const ZVTZip::EntryTarget entry = ZVTZip::entryTarget(name, {}, target);
        if (entry.path.isEmpty()) {
            failure = tr("The native library %1 holds the entry %2, which would land outside the natives folder.").arg(jarPath, name);
            return false;
        }
        // The game loads natives from the folder itself, not from sub-folders.
        const QString flat = root.filePath(QFileInfo(entry.relative).fileName());
        // The target is the bare file name: "linux/x64/libfoo.so" is written as "libfoo.so" right
        // under root.
        if (!file->writeFile(disk.get(), flat, root)) {
            failure = tr("Couldn't extract %1 from the native library %2.").arg(name, jarPath);
            return false;
        }
        return true;
    });
    // A reason noted by the callback is more precise than the general read error, so it is looked
    // at first.
    if (!failure.isEmpty())
        return failure;
    if (!read)
        return tr("The native library %1 could not be read; it may be corrupt.").arg(jarPath);
    return {};
}

void ExtractNatives::finalize()
{
    const QString folder = m_parent->nativesFolder();
    if (!folder.isEmpty() && QFileInfo::exists(folder) && !FS::deletePath(folder))
        qWarning() << "Couldn't remove the natives folder" << folder;
}
