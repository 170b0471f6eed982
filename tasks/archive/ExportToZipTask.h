#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfoList>
#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <optional>

#include "Task.h"
#include "archive/ArchiveWriter.h"

namespace ZVTZip {

// Writes listed files of a folder into a zip on the global thread pool, entry names relative to
// the folder. Without followSymlinks a link is stored as a link; with it, a file that leads (by
// links) into the folder or into one of the link roots is stored as that file, and anything else
// is left out and named in a warning once the export has succeeded. A failed or aborted export
// leaves the output path as it was. The owner keeps the task alive until it has finished.
class ExportToZipTask : public Task {
    Q_OBJECT
public:
    // Error text of the job, none on success.
    using ZipResult = std::optional<QString>;

    ExportToZipTask(const QString& outputPath,
                    const QDir& dir,
                    const QFileInfoList& files,
                    const QString& destinationPrefix = {},
                    bool followSymlinks = false,
                    const QString& passphrase = {});
    ~ExportToZipTask() override;

    // Both must be set before the start. Excluded paths are relative to the folder.
    void setExcludeFiles(const QStringList& excluded) { m_excludeFiles = excluded; }
    // Stored as a file of its own, under exactly this name.
    void addExtraFile(const QString& fileName, const QByteArray& data) { m_extraFiles.insert(fileName, data); }
    // Folders besides the exported one whose files links may bring in when links are followed
    // (the instances folder, for a linked copy of an instance). Set before the start.
    void setLinkRoots(const QStringList& roots) { m_linkRoots = roots; }
    // The zip is readable and writable by its owner alone, from its first byte: it holds secrets.
    // Set before the start.
    void setOwnerOnly(bool ownerOnly) { m_ownerOnly = ownerOnly; }

public Q_SLOTS:
    bool abort() override;

protected:
    void executeTask() override;

private:
    void exportZip(QPromise<ZipResult>& promise);
    // From the job: shows the file being compressed and the count so far, at the task thread's pace.
    void showProgress(const QString& file, qint64 done, qint64 total);
    void finish();

    QString m_outputPath;
    ArchiveWriter m_output;
    QDir m_dir;
    QFileInfoList m_files;
    QString m_destinationPrefix;
    bool m_followSymlinks;
    bool m_ownerOnly = false;
    bool m_saved = false;  // set by the job once the zip is in place; read once it has ended
    QStringList m_excludeFiles;
    QStringList m_linkRoots;
    // What the job left out, as warnings for the user; read once it has ended.
    QStringList m_leftOut;
    QMap<QString, QByteArray> m_extraFiles;
    // The file being compressed, for the status: the job notes it, and asks the task's thread
    // to show it only when that thread has shown the last one.
    QMutex m_shownMutex;
    QString m_shownFile;
    qint64 m_shownDone = 0;
    bool m_showPending = false;
    QFuture<ZipResult> m_future;
    QFutureWatcher<ZipResult> m_watcher;
};

}  // namespace ZVTZip
