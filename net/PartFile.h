#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QObject;

namespace Net {

class Validator;

// The file a download writes before it replaces its target: a sibling named after the target, renamed
// over it in one step on commit, removed when the download does not complete. Creating and writing it
// happen on a writer thread (one of a few), so that the thread running the requests only hands data over;
// commit and cancel wait until the writer has done everything asked of it for this file. Unlike a save
// file it does not force the data to disk before the rename: a download can be fetched again, and
// syncing every one of thousands of small files costs more than the transfer. While it exists the
// target counts as being saved (the save-path registry), so folder scans leave the sibling alone.
class PartFile {
public:
    enum class Failure {
        None,
        Folder,  // the target's folder is missing and could not be made
        Open,    // the part file could not be created
        Write,
        Commit,    // closing or renaming failed
        Rejected,  // a validator fed by the writer refused the body
    };

    explicit PartFile(const QString& target);
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // Prepares the part file; the writer creates it (and the target's folder when that is missing) with
    // the first data handed over or the commit. A failure shows in a later write or in commit.
    // startWriteOut: the commit starts the write to disk, for an owner that syncs soon after.
    void open(bool startWriteOut = false);
    // Fed with the body on the writer thread, in order; the commit replaces the target only when each
    // accepts it. After open() and before the first write.
    void addValidator(std::shared_ptr<Validator> validator);
    // False once anything failed so far.
    bool write(const QByteArray& data);
    // Replaces the target; afterwards the part file is gone either way.
    bool commit();
    // The same without waiting: done runs on the context's thread with the outcome, unless the context
    // is gone by then. failure() tells what failed once it has run.
    void commitLater(QObject* context, std::function<void(bool)> done);
    // Drops what was written: the target stays as it was, unless a background commit renamed the file
    // over it before the cancel reached it. True in that case only: the file is in place.
    bool cancel();

    Failure failure() const;
    QString errorString() const;

    // Where a test can hold a file, to make one interleaving of its owner and its writer certain.
    enum class Step {
        CommitStarts,   // writer: a commit's job begins, before its last chunk and the rename
        Renamed,        // writer: the target was replaced; the owner has not heard of it yet
        CommitEnded,    // writer: a background commit is over, its outcome on its way to the owner
        CancelDecided,  // owner: a cancel has given the file up or found it renamed, before it waits
    };
    using Probe = std::function<void(Step)>;
    // For tests: installed while no file is open, removed once they are all gone.
    static void setProbeForTesting(Probe probe);

    struct State;

private:
    bool takeFailure();
    bool takeOpen();
    void handOver();
    void queueWrite(QByteArray data);

    QString m_target;
    QString m_registryKey;
    std::shared_ptr<State> m_state;  // of the current file, shared with the writer's jobs
    // Chunks of a reply are small; gathering them saves most of the system calls for small files.
    QByteArray m_buffer;
    Failure m_failure = Failure::None;
    bool m_openPending = false;  // the part file is yet to be created by the next job for the writer
    QString m_error;
};

}  // namespace Net
