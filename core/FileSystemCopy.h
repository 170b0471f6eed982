#pragma once

#include <QDir>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <system_error>

#include "Filters.h"

namespace FS {

// A filter on a path relative to an operation's source root ("/" separators); the
// predicates of Filters serve here.
using PathMatcher = Filters::Filter;

// Copies a file or a folder tree file by file, with an optional filter on relative paths.
// A dry run copies nothing and only counts (and signals) what would be copied, which callers
// use as the total of a progress bar before the real run. Empty folders are not recreated.
// One object is used by one thread at a time; signals are emitted on the running thread.
class copy : public QObject {
    Q_OBJECT

public:
    copy(const QString& source, const QString& destination, QObject* parent = nullptr);
    copy(const copy&) = delete;
    copy& operator=(const copy&) = delete;

    // When off, symbolic links (to files and folders alike) are recreated as links instead of
    // copied as content; a linked folder is never walked into either way.
    void setFollowSymlinks(bool follow) { m_followSymlinks = follow; }
    void setMatcher(PathMatcher matcher) { m_matcher = std::move(matcher); }
    // Off: files the matcher accepts are left out. On: only they are copied.
    void setWhitelist(bool whitelist) { m_whitelist = whitelist; }
    void setOverwrite(bool overwrite) { m_overwrite = overwrite; }

    // Runs from the given sub-path below both roots; true when no file failed (a dry run
    // always succeeds).
    bool operator()(const QString& offset, bool dryRun = false);
    bool operator()(bool dryRun = false) { return operator()(QString(), dryRun); }

    qint64 copiedCount() const { return m_copied; }
    QStringList failedPaths() const { return m_failedPaths; }

Q_SIGNALS:
    void fileCopied(const QString& relativeName);
    void copyFailed(const QString& relativeName);

private:
    void copyFile(const QString& path, const QString& relativeName, bool isSymlink, bool dryRun);

    bool m_followSymlinks = true;
    PathMatcher m_matcher;
    bool m_whitelist = false;
    bool m_overwrite = false;
    QDir m_src;
    QDir m_dst;
    qint64 m_copied = 0;
    QStringList m_failedPaths;

    // Per run: the destination of this run and the folder made last, so that a folder is
    // made once and not once per file.
    QString m_runDestination;
    QString m_lastEnsuredFolder;
};

// Where a move stopped and why, in the system's words, for a message that names both.
struct MoveFailure {
    QString path;
    QString reason;
};

// Moves a file or folder tree: renames it, or when that fails (another file system),
// copies all of it (empty folders and links too) and then deletes the source. True when the
// source now lies at the destination; on failure the source is left in place.
bool move(const QString& source, const QString& destination, MoveFailure* failure = nullptr);

// Moves the content of the source folder over the target folder, which it creates when missing:
// a file of the same path is replaced, a folder in both is merged, and what the target alone holds
// stays. Renames where the file system allows, copies (then deletes) where not, and removes the
// emptied source. On failure what moved so far stays moved and the rest stays in the source, so
// that another attempt finishes the job.
// The first entry that could not be moved is the failure's path.
bool moveOver(const QString& sourceFolder, const QString& targetFolder, MoveFailure* failure = nullptr);

namespace detail {

// The walk shared by the copy and the clone: every regular file and every link to a file
// below the folder, hidden ones included, in the directory iterator's order; folders,
// links to folders, special files and broken links are not listed. When the source is not
// a folder, the source itself follows with an empty relative name (a single-file copy). With
// folderLinks, links to folders and broken links are listed too (never walked into), for a copy
// that recreates links as links.
void walkFiles(const QString& source,
               const std::function<void(const QString& path, const QString& relativeName, bool isSymlink)>& visit,
               bool folderLinks = false);

// Makes a link at to with the same target text as the link from.
std::error_code copyLink(const QString& from, const QString& to);

// True when a file with that relative name is left out by the matcher and whitelist flag.
inline bool isFilteredOut(const PathMatcher& matcher, bool whitelist, const QString& relativeName)
{
    return matcher && matcher(relativeName) != whitelist;
}

}  // namespace detail

}  // namespace FS
