#include "archive/ZVTZip.h"

#include <archive.h>
#include <archive_entry.h>

#include <sched.h>
#include <unistd.h>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStringTokenizer>
#include <algorithm>
#include <thread>

#include "FileSystem.h"
#include "archive/ZipCentralDirectory.h"

namespace ZVTZip {

namespace {

// qDebug builds its whole line even when debug output is off; per-entry lines check first.
const QLoggingCategory& defaultLog()
{
    return *QLoggingCategory::defaultCategory();
}

}  // namespace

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

bool mergeZipFiles(ArchiveWriter& writer,
                   const QFileInfo& source,
                   QSet<QString>& contained,
                   const std::function<bool(const QString&)>& filter)
{
    ArchiveReader reader(source.absoluteFilePath());
    return reader.parse([&](ArchiveReader::File* file) {
        const QString name = file->filename();
        if (filter && !filter(name)) {
            qCDebug(defaultLog) << "Skipping file" << name << "from" << source.fileName() << "- filtered";
            return file->skip();
        }
        if (contained.contains(name)) {
            qCDebug(defaultLog) << "Skipping already contained file" << name << "from" << source.fileName();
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
                  const QStringList& linkRoots,
                  QSet<QString>& visited)
{
    const QDir root(rootDir);
    if (!root.exists())
        return false;
    const QDir folder(subDir.isEmpty() ? rootDir : subDir);
    if (!folder.exists())
        return false;
    // Every folder entered is noted, so that a link back to one (a loop) or to a folder already
    // walked through another link is listed as the link instead of walked once more.
    visited.insert(folder.canonicalPath());

    // A linked folder may lead anywhere ("saves" to the home folder, say): it is walked only when
    // it leads into a folder the caller names (the instances folder, for a linked copy of an
    // instance), and otherwise listed as the link, for the export to store or report.
    const QFileInfoList folders = folder.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& sub : folders) {
        if (sub.isSymLink()) {
            const QString target = sub.canonicalFilePath();
            const bool walk =
                !target.isEmpty() && !visited.contains(target) &&
                std::any_of(linkRoots.cbegin(), linkRoots.cend(), [&target](const QString& root) { return isInsideFolder(root, target); });
            if (!walk) {
                if (excludeFilter && excludeFilter(sub))
                    continue;
                files.append(sub);
                continue;
            }
        }
        if (!collectFiles(rootDir, sub.filePath(), files, excludeFilter, linkRoots, visited))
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

// Runs work on a thread of its own whose working directory is folder, apart from every other
// thread's, and waits for it; work learns whether that worked. Paths relative to folder spare the
// disk writer its check for links in every folder above it, for every entry.
template <typename Work>
void runInFolder(const QString& folder, Work&& work)
{
    std::thread thread([&] {
        const bool inFolder = ::unshare(CLONE_FS) == 0 && ::chdir(QFile::encodeName(folder).constData()) == 0;
        work(inFolder);
    });
    thread.join();
}

// Whole path segments only: the sub-folder "jdk-21" holds "jdk-21/bin/java", never "jdk-21.0.3-src/x".
bool inSubFolder(const QString& name, const QString& subFolder)
{
    if (!name.startsWith(subFolder))
        return false;
    if (subFolder.isEmpty() || subFolder.endsWith(QLatin1Char('/')) || name.size() == subFolder.size())
        return true;
    return name.at(subFolder.size()) == QLatin1Char('/');
}

}  // namespace

bool collectFileListRecursively(const QString& rootDir,
                                const QString& subDir,
                                QFileInfoList& files,
                                const std::function<bool(const QFileInfo&)>& excludeFilter,
                                const QStringList& linkRoots)
{
    QStringList roots;
    for (const QString& root : linkRoots) {
        const QString canonical = QFileInfo(root).canonicalFilePath();
        if (!canonical.isEmpty())
            roots.append(canonical);
    }
    QSet<QString> visited;
    return collectFiles(rootDir, subDir, files, excludeFilter, roots, visited);
}

QStringList instanceLinkRoots(const QString& instanceRoot)
{
    return {QFileInfo(QDir(instanceRoot).absolutePath()).absolutePath()};
}

bool isInsideFolder(const QString& folder, const QString& path)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    if (path == folder)
        return true;
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

std::optional<qsizetype> countZipFiles(const QString& archivePath)
{
    qsizetype files = 0;
    const ZipCentralDirectory zip(archivePath, [&files](const ZipCentralDirectory::Entry& entry) { files += entry.isRegularFile(); });
    // Trailing bytes or records that do not fill the directory mean a damaged archive, or one of
    // another kind that merely ends in a zip: only a walk tells what it holds.
    if (!zip.isOpen() || !zip.isExact())
        return std::nullopt;
    return files;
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
    if (entryName.startsWith('/'))
        return target;
    for (const QStringView part : qTokenize(relative, u'/')) {
        if (part == u"..")
            return target;
    }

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
    qsizetype fileCount = 0;
    // Without a walk of its own to count the files, an archive that cannot be read or holds no
    // file shows on the way.
    bool walkedToCount = false;
    if (hooks.countFirst) {
        // A zip lists its entries at its end: reading that list spares a walk over the whole
        // archive, much of the time taken by one of many small files. Only a walk tells for sure
        // that there is no file, before anything (a folder, say) is made.
        const std::optional<qsizetype> listed = countZipFiles(reader.archivePath());
        if (listed && *listed > 0) {
            fileCount = *listed;
        } else {
            walkedToCount = true;
            // Only the number is wanted: no name is decoded or kept, which is most of such a walk's cost.
            const bool counted = reader.parse([&fileCount](ArchiveReader::File* file) {
                if (archive_entry_filetype(file->entry()) == AE_IFREG)
                    ++fileCount;
                return file->skip();
            });
            if (!counted) {
                report.failure = ExtractReport::Failure::Enumerate;
                return report;
            }
            if (fileCount == 0) {
                report.empty = true;
                return report;
            }
        }
    }

    // Work below the folder's real path: the disk writer refuses any path through a link, and
    // the folder may well lie below one (a linked home folder, say).
    const bool targetExisted = QFileInfo::exists(targetFolder);
    if (!FS::ensureFolderPathExists(targetFolder)) {
        report.failure = ExtractReport::Failure::Write;
        report.path = targetFolder;
        return report;
    }
    const QString target = QFileInfo(targetFolder).canonicalFilePath();
    const QDir root(target);

    if (hooks.started && hooks.countFirst)
        hooks.started(static_cast<int>(fileCount));

    qint64 written = 0;
    const auto countBytes = [&](qint64 bytes) {
        written += bytes;
        if (hooks.maxSize > 0 && written > hooks.maxSize) {
            report.failure = ExtractReport::Failure::TooLarge;
            return false;
        }
        return true;
    };

    // The walk runs where relative paths mean the target folder: the archive's must not be one.
    ArchiveReader walker(QFileInfo(reader.archivePath()).absoluteFilePath());
    walker.setPassphrase(reader.passphrase());
    bool walked = false;
    int entries = 0;
    bool sawFile = false;
    QList<std::pair<QString, QString>> links;  // path written, entry name
    // Folders this extraction made, parents first: a failure takes them away again when empty.
    QStringList newFolders;
    // Of them, those made in the target or in another of them: real folders, no link, and while
    // no link entry has been written nothing but this extraction's files and folders is in them.
    // A file in one of them (or in the target itself) is written without the disk writer's walk
    // over the folders of its path, which would only find those folders again.
    QSet<QString> madeFolders;
    const auto noteNewFolders = [&](const QString& folder) {
        QStringList missing;
        QString path = QDir::cleanPath(folder);
        for (; path.size() > target.size() && !QFileInfo::exists(path); path = QFileInfo(path).path())
            missing.prepend(path);
        newFolders.append(missing);
        if (path == target || madeFolders.contains(path)) {
            for (const QString& made : std::as_const(missing))
                madeFolders.insert(made);
        }
    };
    bool checkingFolders = true;
    runInFolder(target, [&](bool inTarget) {
        // The disk writer lives and closes (restoring folder times) where its paths resolve.
        auto disk = ArchiveWriter::createDiskWriter();
        QString lastFolder;
        walked = walker.parse([&](ArchiveReader::File* file) {
            if (hooks.isCancelled && hooks.isCancelled()) {
                report.failure = ExtractReport::Failure::Cancelled;
                return false;
            }
            if (hooks.visited)
                hooks.visited();
            ++entries;
            sawFile = sawFile || archive_entry_filetype(file->entry()) == AE_IFREG;

            QString name = file->filename();
            if (hooks.replaceInvalidChars)
                name = FS::RemoveInvalidPathChars(name, QLatin1Char('-'));
            if (!inSubFolder(name, subFolder))
                return file->skip();
            // Written as it is, such a name would be a file nobody can name again.
            if (!file->nameIsText()) {
                qWarning() << "Extracting" << name << "was cancelled, because its name is not valid text";
                report.failure = ExtractReport::Failure::BadName;
                report.name = name;
                report.entryName = name;
                return false;
            }

            const EntryTarget entry = entryTarget(name, subFolder, target);
            if (hooks.unpacking)
                hooks.unpacking(entry.relative);
            if (entry.path.isEmpty()) {
                qWarning() << "Extracting" << entry.remaining << "was cancelled, because it was effectively outside of the target path"
                           << target;
                report.failure = ExtractReport::Failure::Outside;
                report.name = entry.remaining;
                report.entryName = name;
                report.path = target;
                return false;
            }
            bool ready = true;
            if (!entry.folder.isEmpty() && entry.folder != lastFolder) {
                noteNewFolders(entry.folder);
                ready = FS::ensureFolderPathExists(entry.folder);
                lastFolder = entry.folder;
            }
            const bool isFolder = archive_entry_filetype(file->entry()) == AE_IFDIR;
            if (isFolder)
                noteNewFolders(entry.path);
            // Below the target folder the path can be handed over relative to it.
            const bool relative = inTarget && entry.path.size() > target.size() + 1;
            const QString diskPath = relative ? entry.path.mid(target.size() + 1) : entry.path;
            // A link already there as the file's own name is replaced either way, never followed.
            const bool plainFile = archive_entry_filetype(file->entry()) == AE_IFREG && !archive_entry_hardlink(file->entry());
            const bool knownWay =
                relative && plainFile && links.isEmpty() && (entry.folder.isEmpty() || madeFolders.contains(entry.folder));
            if (knownWay == checkingFolders) {
                checkingFolders = !knownWay;
                ArchiveWriter::checkFoldersForLinks(disk, checkingFolders);
            }
            if (ready && file->writeFile(disk.get(), diskPath, root, false, countBytes, subFolder)) {
                report.files.append(entry.path);
                // A hard link to a link is a link too, and from its own folder it may lead elsewhere.
                if (archive_entry_filetype(file->entry()) == AE_IFLNK || archive_entry_hardlink(file->entry()))
                    links.append({entry.path, name});
                qCDebug(defaultLog) << "Extracted file" << entry.remaining << "to" << entry.path;
                return true;
            }
            qWarning() << "Failed to extract file" << entry.relative << "to" << entry.path;
            // A part written before the failure goes with the rest.
            if (file->headerWritten() && !isFolder)
                report.files.append(entry.path);
            if (report.failure == ExtractReport::Failure::None) {
                switch (file->failure()) {
                    case ArchiveReader::File::Failure::Outside:
                        report.failure = ExtractReport::Failure::Outside;
                        break;
                    case ArchiveReader::File::Failure::LinkOutside:
                        report.failure = ExtractReport::Failure::Link;
                        break;
                    case ArchiveReader::File::Failure::Damaged:
                        report.failure = ExtractReport::Failure::Damaged;
                        break;
                    default:
                        report.failure = ExtractReport::Failure::Write;
                        break;
                }
                report.name = entry.relative;
                report.entryName = name;
                report.path = report.failure == ExtractReport::Failure::Outside ? target : entry.path;
            }
            return false;
        });
    });

    // A link may lead elsewhere once the links written after it are there: judge them all again.
    if (walked) {
        for (const auto& [path, name] : std::as_const(links)) {
            if (!linkStaysInside(target, path)) {
                qWarning() << "Extracting" << name << "was cancelled, because it is a link that leads outside of the target path" << target;
                report.failure = ExtractReport::Failure::Link;
                report.name = name.mid(subFolder.size());
                report.entryName = name;
                report.path = path;
                walked = false;
                break;
            }
        }
    }

    if (!walkedToCount) {
        // Counted on the way: an archive that gave no entry at all could not be read, and one
        // without files counts as empty, as when counting first.
        if (!walked && entries == 0 && report.failure == ExtractReport::Failure::None)
            report.failure = ExtractReport::Failure::Enumerate;
        else if (walked && !sawFile)
            report.empty = true;
        if (!targetExisted && (!walked || report.empty))
            QDir().rmdir(target);
    }
    if (report.empty)
        report.files.clear();

    if (!walked) {
        if (report.failure == ExtractReport::Failure::None)
            report.failure = ExtractReport::Failure::Parse;
        for (const QString& path : std::as_const(report.files)) {
            const QFileInfo info(path);
            if (info.isDir() && !info.isSymLink())
                continue;
            if (!QFile::remove(path) && (QFileInfo::exists(path) || info.isSymLink()))
                qWarning() << "Failed to remove" << path << "after a failed extraction";
        }
        // Folders go only when this extraction made them and nothing else is in them now.
        for (auto it = newFolders.crbegin(); it != newFolders.crend(); ++it)
            QDir().rmdir(*it);
        if (!targetExisted)
            QDir().rmdir(target);
        report.files.clear();
    }
    return report;
}

ExtractionResult extractSubDir(ArchiveReader& reader,
                               const QString& subFolder,
                               const QString& targetFolder,
                               const std::function<bool()>& isCancelled)
{
    qDebug() << "Extracting subdir" << subFolder << "from" << reader.archivePath() << "to" << targetFolder;
    ExtractHooks hooks;
    hooks.replaceInvalidChars = true;
    // Nothing here needs the number of files up front, and a walk less is much of the time taken
    // by archives of many small files.
    hooks.countFirst = false;
    hooks.isCancelled = isCancelled;
    const ExtractReport report = extractEntries(reader, subFolder, targetFolder, hooks);
    switch (report.failure) {
        case ExtractReport::Failure::Cancelled:
            qDebug() << "Extraction of" << reader.archivePath() << "cancelled";
            return std::nullopt;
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

ExtractionResult extractDir(const QString& archiveFile, const QString& targetFolder, const std::function<bool()>& isCancelled)
{
    // A zip holding nothing but its end record.
    if (QFileInfo(archiveFile).size() == 22)
        return QStringList();
    ArchiveReader reader(archiveFile);
    return extractSubDir(reader, {}, targetFolder, isCancelled);
}

}  // namespace ZVTZip
