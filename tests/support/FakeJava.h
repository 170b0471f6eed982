#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Stand-ins for a java executable: small shell scripts that answer the probe as told.
namespace FakeJava {

// An executable script at the path (folders made) running the body under /bin/sh.
inline bool writeScript(const QString& path, const QByteArray& body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup);
}

// Prints the three properties the probe reports and exits with 0.
inline bool writeRuntime(const QString& path,
                         const QByteArray& version,
                         const QByteArray& arch = "amd64",
                         const QByteArray& vendor = "Fake")
{
    return writeScript(path, "echo os.arch=" + arch + "\necho java.version=" + version + "\necho java.vendor=" + vendor);
}

}  // namespace FakeJava
