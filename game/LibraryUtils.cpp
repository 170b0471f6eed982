/*
 * Locates shared libraries through the dynamic loader and through Vulkan layer manifests.
 * findMangoHud() walks the folders of mangoHudManifestFolders() in order, takes one manifest from
 * a folder and hands a library name without an absolute path to find(). A folder that yields
 * nothing is passed over, so a broken manifest does not hide a good one further on.
 */
#include "LibraryUtils.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QSysInfo>

#include <dlfcn.h>
#include <link.h>

#include "Exception.h"
#include "FileSystem.h"
#include "Json.h"

namespace LibraryUtils {

QString find(const QString& libraryName)
{
    // This really loads the library, so its initialisers run. The handle is closed again on both
    // ways out below.
    void* handle = dlopen(libraryName.toLocal8Bit().constData(), RTLD_NOW);
    if (!handle) {
        qCritical() << "dlopen() failed:" << dlerror();
        return QString();
    }

    char origin[4096] = {};
    // The loader reports the folder alone, which is why the library name is joined to it
    // afterwards.
    if (dlinfo(handle, RTLD_DI_ORIGIN, origin) != 0) {
        qCritical() << "dlinfo() failed:" << dlerror();
        dlclose(handle);
        return QString();
    }
    const QString path = FS::PathCombine(QString::fromLocal8Bit(origin), libraryName);
    dlclose(handle);
    return path;
}

QStringList mangoHudManifestFolders()
{
    const QString layerFolder = QStringLiteral("vulkan/implicit_layer.d");
    QStringList folders;

    // Used as it stands, without the layer subfolder, and searched before the standard folders.
    const QString layerPath = qEnvironmentVariable("VK_LAYER_PATH");
    if (!layerPath.isEmpty())
        folders.append(layerPath);

    // Unset, the variable is replaced by the default of the XDG base directory specification.
    const QString dataDirs = qEnvironmentVariableIsSet("XDG_DATA_DIRS") ? qEnvironmentVariable("XDG_DATA_DIRS")
                                                                        : QStringLiteral("/usr/local/share/:/usr/share/");
    for (const QString& entry : dataDirs.split(QLatin1Char(':')))
        folders.append(FS::PathCombine(entry, layerFolder));

    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = FS::PathCombine(QDir::homePath(), QStringLiteral(".local"), QStringLiteral("share"));
    folders.append(FS::PathCombine(dataHome, layerFolder));

    folders.append(QStringLiteral("/etc"));

    const QString configDirs =
        qEnvironmentVariableIsSet("XDG_CONFIG_DIRS") ? qEnvironmentVariable("XDG_CONFIG_DIRS") : QStringLiteral("/etc/xdg");
    for (const QString& entry : configDirs.split(QLatin1Char(':')))
        folders.append(FS::PathCombine(entry, layerFolder));

    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty())
        configHome = FS::PathCombine(QDir::homePath(), QStringLiteral(".config"));
    folders.append(FS::PathCombine(configHome, layerFolder));

    return folders;
}

QString findMangoHud()
{
    // Qt says "arm64" where the manifest's file name has "aarch64".
    QString architecture = QSysInfo::currentCpuArchitecture();
    if (architecture == QLatin1String("arm64"))
        architecture = QStringLiteral("aarch64");
    // Within one folder the name with the architecture wins: on x86_64 "MangoHud.x86_64.json" is
    // taken before "MangoHud.json". An earlier folder still beats a better name in a later one.
    const QStringList manifestNames{QStringLiteral("MangoHud.%1.json").arg(architecture), QStringLiteral("MangoHud.json")};

    for (const QString& folder : mangoHudManifestFolders()) {
        QString manifest;
        for (const QString& name : manifestNames) {
            const QString candidate = FS::PathCombine(folder, name);
            if (QFileInfo(candidate).isFile()) {
                manifest = candidate;
                break;
            }
        }
        if (manifest.isEmpty())
            continue;

        QJsonObject root;
        try {
            root = Json::requireObject(Json::requireDocument(manifest, manifest), manifest);
        } catch (const Exception& e) {
            qWarning() << "Cannot read the Vulkan layer manifest" << manifest << ":" << e.cause();
            continue;
        }
        const QString library = root.value(QStringLiteral("layer")).toObject().value(QStringLiteral("library_path")).toString();
        if (library.isEmpty())
            continue;
        // An absolute path is returned without a look at the disk; a bare name goes through the
        // loader, and when that fails the search moves on.
        if (QDir::isAbsolutePath(library))
            return library;
        const QString found = find(library);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

}  // namespace LibraryUtils
