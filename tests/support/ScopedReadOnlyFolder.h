#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFile>
#include <QFileDevice>
#include <QString>

// Makes a folder read-only for as long as it lives, so that nothing can be created in it or
// deleted from it. Tests often run as root, who writes anywhere: for root the calling thread also
// gives up its power to override file permissions meanwhile (Qt Test runs every test function and
// the widgets on that one thread). holds() says whether the folder really refuses a change here.
class ScopedReadOnlyFolder {
public:
    explicit ScopedReadOnlyFolder(const QString& folder) : m_folder(folder), m_permissions(QFile::permissions(folder))
    {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);
        if (::geteuid() == 0 && capabilities(m_saved)) {
            __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
            reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
            m_dropped = setCapabilities(reduced);
        }
    }
    ~ScopedReadOnlyFolder()
    {
        if (m_dropped)
            setCapabilities(m_saved);
        QFile::setPermissions(m_folder, m_permissions);
    }
    ScopedReadOnlyFolder(const ScopedReadOnlyFolder&) = delete;
    ScopedReadOnlyFolder& operator=(const ScopedReadOnlyFolder&) = delete;

    bool holds() const
    {
        QFile probe(m_folder + QStringLiteral("/.write-probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.close();
        probe.remove();
        return false;
    }

private:
    static bool capabilities(__user_cap_data_struct* data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool setCapabilities(__user_cap_data_struct* data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    QString m_folder;
    QFileDevice::Permissions m_permissions;
    __user_cap_data_struct m_saved[2] = {};
    bool m_dropped = false;
};
