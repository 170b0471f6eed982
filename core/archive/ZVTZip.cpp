#include "archive/ZVTZip.h"

#include <archive.h>
#include <archive_entry.h>

#include <QDebug>
#include <QDir>
#include <QFile>

#include "FileSystem.h"

namespace ZVTZip {

QString decodeLibArchivePath(archive_entry* entry, const char* (*primary)(archive_entry*), const char* (*fallback)(archive_entry*))
{
    const char* name = primary(entry);
    if (name && *name)
        return QString::fromUtf8(name);
    name = fallback(entry);
    if (name && *name)
        return QString::fromLocal8Bit(name);
    return {};
}

bool mergeZipFiles(ArchiveWriter& writer, const QFileInfo& source, QSet<QString>& contained, const std::function<bool(const QString&)>& filter)
{
    ArchiveReader reader(source.absoluteFilePath());
    return reader.parse([&](ArchiveReader::File* file) {
        const QString name = file->filename();
        if (filter && !filter(name)) {
            qDebug() << "Skipping file" << name << "from" << source.fileName() << "- filtered";
            return file->skip();
        }
        if (contained.contains(name)) {
            qDebug() << "Skipping already contained file" << name << "from" << source.fileName();
            return file->skip();
        }
        contained.insert(name);
        if (!file->writeFile(writer.handle(), {}, std::nullopt, true)) {
            qCritical() << "Failed to copy data of" << name << "into the jar";
            return false;
        }
        return true;
    });
}

bool moddedJarFilter(const QString& entryName)
{
    return !entryName.contains(QLatin1String("META-INF"));
}

namespace {

bool collectFiles(const QString& rootDir,
                  const QString& subDir,
                  QFileInfoList& files,
                  const std::function<bool(const QFileInfo&)>& excludeFilter,
                  QSet<QString>& visited)
{
    const QDir root(rootDir);
    if (!root.exists())
        return false;
    const QDir folder(subDir.isEmpty() ? rootDir : subDir);
    if (!folder.exists())
        return false;
    // Links to folders are walked too; a link back up the tree would never end.
    if (visited.contains(folder.canonicalPath()))
        return true;
    visited.insert(folder.canonicalPath());

    const QFileInfoList folders = folder.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& sub : folders) {
        if (!collectFiles(rootDir, sub.filePath(), files, excludeFilter, visited))
            return false;
    }
    const QFileInfoList entries = folder.entryInfoList(QDir::Files, QDir::NoSort);
    for (const QFileInfo& file : entries) {
        if (excludeFilter && excludeFilter(file)) {
            qDebug() << "Skipping file" << root.relativeFilePath(file.filePath());
            continue;
        }
        files.append(file);
    }
    return true;
}

bool isCurrentFolder(const QString& relative)
{
    return QDir::cleanPath(relative) == QLatin1String(".") || relative.isEmpty();
}

}  // namespace

bool collectFileListRecursively(const QString& rootDir,
                                const QString& subDir,
                                QFileInfoList& files,
                                const std::function<bool(const QFileInfo&)>& excludeFilter)
{
    QSet<QString> visited;
    return collectFiles(rootDir, subDir, files, excludeFilter, visited);
}

EntryTarget entryTarget(const QString& entryName, const QString& subFolder, const QString& targetFolder)
{
    EntryTarget target;
    QString relative = QDir::fromNativeSeparators(entryName.mid(subFolder.size()));
    if (relative.startsWith('/'))
        relative.remove(0, 1);
    target.relative = relative;
    target.remaining = relative;

    // Absolute names and ".." anywhere are refused outright, even where they would stay inside.
    if (entryName.startsWith('/') || relative.split('/').contains(QLatin1String("..")))
        return target;

    if (isCurrentFolder(relative)) {
        // The sub-folder's own entry: the target folder itself.
        target.path = targetFolder + '/';
        return target;
    }
    const qsizetype slash = relative.lastIndexOf('/');
    if (slash < 0) {
        target.path = FS::PathCombineSafe(targetFolder, relative);
    } else if (slash == relative.size() - 1) {
        target.path = FS::PathCombineSafe(targetFolder, relative);
        if (!target.path.isEmpty() && !target.path.endsWith('/'))
            target.path += '/';
    } else {
        const QString folderPart = relative.left(slash + 1);
        target.remaining = relative.mid(slash + 1);
        target.path = FS::PathCombineSafe(targetFolder, relative);
        if (!target.path.isEmpty())
            target.folder = FS::PathCombine(targetFolder, folderPart);
    }
    return target;
}

ExtractReport extractEntries(ArchiveReader& reader, const QString& subFolder, const QString& targetFolder, const ExtractHooks& hooks)
{
    ExtractReport report;
    if (!reader.collectFiles(true)) {
        report.failure = ExtractReport::Failure::Enumerate;
        return report;
    }
    if (reader.collectedNames().isEmpty()) {
        report.empty = true;
        return report;
    }

    // Work below the folder's real path: the disk writer refuses any path through a link, and
    // the folder may well lie below one (a linked home folder, say).
    if (!FS::ensureFolderPathExists(targetFolder)) {
        report.failure = ExtractReport::Failure::Write;
        report.path = targetFolder;
        return report;
    }
    const QString target = QFileInfo(targetFolder).canonicalFilePath();
    const QDir root(target);

    auto disk = ArchiveWriter::createDiskWriter();
    if (hooks.started)
        hooks.started(static_cast<int>(reader.collectedNames().size()));

    qint64 written = 0;
    const auto countBytes = [&](qint64 bytes) {
        written += bytes;
        if (hooks.maxSize > 0 && written > hooks.maxSize) {
            report.failure = ExtractReport::Failure::TooLarge;
            return false;
        }
        return true;
    };

    const bool walked = reader.parse([&](ArchiveReader::File* file) {
        if (hooks.isCancelled && hooks.isCancelled()) {
            report.failure = ExtractReport::Failure::Cancelled;
            return false;
        }
        if (hooks.visited)
            hooks.visited();

        QString name = file->filename();
        if (hooks.replaceInvalidChars)
            name = FS::RemoveInvalidPathChars(name, QLatin1Char('-'));
        if (!name.startsWith(subFolder))
            return file->skip();

        const EntryTarget entry = entryTarget(name, subFolder, target);
        if (hooks.unpacking)
            hooks.unpacking(entry.relative);
        if (entry.path.isEmpty()) {
            qWarning() << "Extracting" << entry.remaining << "was cancelled, because it was effectively outside of the target path"
                       << target;
            report.failure = ExtractReport::Failure::Outside;
            report.name = entry.remaining;
            report.path = target;
            return false;
        }
        if ((entry.folder.isEmpty() || FS::ensureFolderPathExists(entry.folder)) &&
            file->writeFile(disk.get(), entry.path, root, false, countBytes)) {
            report.files.append(entry.path);
            qDebug() << "Extracted file" << entry.remaining << "to" << entry.path;
            return true;
        }
        qWarning() << "Failed to extract file" << entry.relative << "to" << entry.path;
        if (report.failure == ExtractReport::Failure::None) {
            report.failure = ExtractReport::Failure::Write;
            report.name = entry.relative;
            report.path = entry.path;
        }
        return false;
    });

    if (!walked) {
        if (report.failure == ExtractReport::Failure::None)
            report.failure = ExtractReport::Failure::Parse;
        // Folders stay: they may have been there before, and may hold files of other entries.
        for (const QString& path : std::as_const(report.files)) {
            const QFileInfo info(path);
            if (info.isDir() && !info.isSymLink())
                continue;
            if (!QFile::remove(path))
                qWarning() << "Failed to remove" << path << "after a failed extraction";
        }
        report.files.clear();
    }
    return report;
}

ExtractionResult extractSubDir(ArchiveReader& reader, const QString& subFolder, const QString& targetFolder)
{
    qDebug() << "Extracting subdir" << subFolder << "from" << reader.archivePath() << "to" << targetFolder;
    ExtractHooks hooks;
    hooks.replaceInvalidChars = true;
    const ExtractReport report = extractEntries(reader, subFolder, targetFolder, hooks);
    switch (report.failure) {
        case ExtractReport::Failure::None:
            if (report.empty)
                qDebug() << "Extracting empty archives seems odd...";
            return report.files;
        case ExtractReport::Failure::Enumerate:
            qWarning() << "Failed to enumerate files in archive";
            return std::nullopt;
        default:
            qWarning() << "Failed to parse file" << reader.archivePath();
            return std::nullopt;
    }
}

ExtractionResult extractDir(const QString& archiveFile, const QString& targetFolder)
{
    // A zip holding nothing but its end record.
    if (QFileInfo(archiveFile).size() == 22)
        return QStringList();
    ArchiveReader reader(archiveFile);
    return extractSubDir(reader, {}, targetFolder);
}

}  // namespace ZVTZip
