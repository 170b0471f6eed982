#pragma once

#include "FileSystemCopy.h"

#include <QDir>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <cstdint>
#include <system_error>

// Ways to give a second tree its files without copying their bytes: symbolic or hard links,
// and reflink clones that share data blocks until one side changes. Instance copies offer
// them as alternatives to the recursive copy.
namespace FS {

struct LinkPair {
    QString src;
    QString dst;
};

// Lists links from source folders to destination folders (make_link_list), then makes
// them (make_links). One object is used by one thread at a time.
class create_link : public QObject {
    Q_OBJECT

public:
    create_link(const QString& source, const QString& destination, QObject* parent = nullptr);
    create_link(const create_link&) = delete;
    create_link& operator=(const create_link&) = delete;

    // Hard links imply a recursive walk: a folder cannot be hard-linked as a whole.
    void setUseHardLinks(bool useHardLinks) { m_useHardLinks = useHardLinks; }
    void setMatcher(PathMatcher matcher) { m_matcher = std::move(matcher); }
    void setWhitelist(bool whitelist) { m_whitelist = whitelist; }
    // When off, a source folder is linked as a whole.
    void setRecursive(bool recursive) { m_recursive = recursive; }
    // Files deeper than this are covered by linking their folder at this depth; negative: no limit.
    void setMaxDepth(int depth) { m_maxDepth = depth; }
    void setDebug(bool debug) { m_debug = debug; }

    // Appends the links below the given sub-path of every pair to the links to make.
    void make_link_list(const QString& offset = QString());
    // Makes the listed links in order; stops at the first failure (false).
    bool make_links();

    // A whole run: forgets earlier lists, lists the links and, unless this is a dry run,
    // makes them. A dry run only learns linkCount.
    bool operator()(const QString& offset, bool dryRun = false);
    bool operator()(bool dryRun = false) { return operator()(QString(), dryRun); }

    int linkCount() const { return static_cast<int>(m_linksToMake.size()); }
    int linkedCount() const { return m_linked; }
    // The system's error of the last failing link attempt.
    std::error_code getOSError() const { return m_osError; }

Q_SIGNALS:
    void fileLinked(const QString& srcName, const QString& dstName);
    void linkFailed(const QString& srcName, const QString& dstName, const QString& err_msg, int err_value);
    // Belong to linking through a privileged helper process, which this program never starts.
    void finished();
    void finishedPrivileged(bool gotResults);

private:
    void addEntry(const QString& path, const QString& relativeName, const QString& destination);

    bool m_useHardLinks = false;
    PathMatcher m_matcher;
    bool m_whitelist = false;
    bool m_recursive = true;
    int m_maxDepth = -1;
    QList<LinkPair> m_pathPairs;
    QList<LinkPair> m_linksToMake;
    int m_linked = 0;
    bool m_debug = false;
    std::error_code m_osError;
};

// Copies a file or folder tree file by file as reflink clones. Refused (before any file is
// touched) unless source and destination lie on one volume of a clone-capable kind; there
// is no fall-back to copying. One object is used by one thread at a time.
class clone : public QObject {
    Q_OBJECT

public:
    clone(const QString& source, const QString& destination, QObject* parent = nullptr);
    clone(const clone&) = delete;
    clone& operator=(const clone&) = delete;

    void setMatcher(PathMatcher matcher) { m_matcher = std::move(matcher); }
    void setWhitelist(bool whitelist) { m_whitelist = whitelist; }

    bool operator()(const QString& offset, bool dryRun = false);
    bool operator()(bool dryRun = false) { return operator()(QString(), dryRun); }

    qint64 clonedCount() const { return m_cloned; }
    QList<QPair<QString, QString>> failedClones() const { return m_failedClones; }

Q_SIGNALS:
    void fileCloned(const QString& src, const QString& dst);
    void cloneFailed(const QString& src, const QString& dst);

private:
    void cloneOne(const QString& path, const QString& relativeName, const QString& destination, bool isSymlink, bool dryRun);

    PathMatcher m_matcher;
    bool m_whitelist = false;
    QDir m_src;
    QDir m_dst;
    qint64 m_cloned = 0;
    QList<QPair<QString, QString>> m_failedClones;
};

// Clones one file onto a target path (replacing it) with the Linux FICLONE request.
// The target is written under a temporary name and renamed into place, so a failed clone
// leaves an existing target as it was. Exposed for the clone operation and its tests.
std::error_code cloneFile(const QString& source, const QString& target);

// How many names the file has; 0 (with a warning) when that cannot be read.
uint64_t hardLinkCount(const QString& path);

}  // namespace FS
