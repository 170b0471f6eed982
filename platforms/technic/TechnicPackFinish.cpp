#include "TechnicPackFinish.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace Technic {

void fixPackPermissions(const QString& root, const std::function<void(const QString&)>& warn)
{
    qDebug() << "Fixing permissions for extracted pack files...";
    QDirIterator it(root, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // A link's mode is its target's; the walk never follows one.
        if (info.isSymLink())
            continue;
        const QFileDevice::Permissions current = QFile::permissions(path);
        // The owner bits too: the user bits tell what the running user may do, which for a
        // privileged user is everything, whatever the mode says.
        QFileDevice::Permissions wanted =
            current | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (info.isDir())
            wanted |= QFileDevice::ExeUser | QFileDevice::ExeOwner;
        if (wanted == current)
            continue;
        if (QFile::setPermissions(path, wanted))
            qDebug() << "Fixed" << path;
        else
            warn(QCoreApplication::translate("Technic", "Could not fix permissions for %1").arg(path));
    }
}

}  // namespace Technic
