#include "ApplicationServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "BuildConfig.h"

namespace Tarvel {

namespace {
ApplicationServices* installed = nullptr;
}

ApplicationServices* services()
{
    return installed;
}

QString ApplicationServices::getMSAClientID() const
{
    return BuildConfig.msaClientId;
}

QString ApplicationServices::getJarPath(const QString& jarFile) const
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    for (const QString& folder : {programFolder.filePath(QStringLiteral("jars")), programFolder.filePath(QStringLiteral("../jars"))}) {
        const QFileInfo candidate(QDir(folder).filePath(jarFile));
        if (candidate.isFile())
            return candidate.absoluteFilePath();
    }
    return QString();
}

void setServices(ApplicationServices* services)
{
    installed = services;
}

}  // namespace Tarvel
