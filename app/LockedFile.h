#pragma once

#include <QFile>

// A file used only for its advisory record lock (fcntl over the whole file), the guard of
// the single-instance channel. The lock ends with the process, so a copy that crashed
// never blocks the next one.
class LockedFile : public QFile {
    Q_OBJECT

public:
    enum LockMode { NoLock = 0, ReadLock = 1, WriteLock = 2 };

    LockedFile() = default;
    explicit LockedFile(const QString& name);
    ~LockedFile() override;

    // Refuses truncation: another process may hold the lock on this very file.
    bool open(OpenMode mode) override;

    // Takes the lock; without blocking, a lock held elsewhere makes it fail at once.
    bool lock(LockMode mode, bool block = true);
    bool unlock();

    bool isLocked() const { return m_lockMode != NoLock; }
    LockMode lockMode() const { return m_lockMode; }

private:
    LockMode m_lockMode = NoLock;
};
