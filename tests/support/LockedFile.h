#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QString>

// A file or folder that nobody, the superuser included, may change or delete while this lives:
// nothing is made, removed or renamed in a locked folder either. Permissions do not hold for the
// superuser, so for root it is made immutable; other users get it read-only in a read-only
// folder. active() says whether the lock took.
class LockedFile {
public:
    explicit LockedFile(const QString& file) : m_file(file), m_folder(QFileInfo(file).absolutePath())
    {
        if (::geteuid() == 0) {
            m_immutable = setImmutable(true);
        } else {
            m_filePermissions = QFile::permissions(m_file);
            m_folderPermissions = QFile::permissions(m_folder);
            const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
            const QFileDevice::Permissions enter = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
            m_locked = QFile::setPermissions(m_file, QFileInfo(m_file).isDir() ? readOnly | enter : readOnly) &&
                       QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
    }
    ~LockedFile()
    {
        if (m_immutable)
            setImmutable(false);
        if (!m_locked)
            return;
        QFile::setPermissions(m_folder, m_folderPermissions);
        QFile::setPermissions(m_file, m_filePermissions);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool active() const { return m_immutable || m_locked; }

private:
    bool setImmutable(bool immutable) const
    {
        const int descriptor = ::open(QFile::encodeName(m_file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (descriptor < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(descriptor);
        return done;
    }

    QString m_file;
    QString m_folder;
    QFileDevice::Permissions m_filePermissions;
    QFileDevice::Permissions m_folderPermissions;
    bool m_immutable = false;
    bool m_locked = false;
};
