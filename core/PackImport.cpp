#include "PackImport.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonObject>

#include "Exception.h"
#include "FileSystem.h"
#include "Json.h"

namespace Tarvel::PackImport {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("PackImport", text);
}

bool isRegularFile(const QFileInfo& info)
{
    return info.isFile() && !info.isSymLink();
}

}  // namespace

QStringList subdirCandidates(const QDir& root, const QString& manifestName)
{
    QStringList names;
    const QFileInfoList folders = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& folder : folders) {
        if (folder.isSymLink())
            continue;
        if (isRegularFile(QFileInfo(QDir(folder.absoluteFilePath()).filePath(manifestName))))
            names.append(folder.fileName());
    }
    return names;
}

StagedPackInfo inspectStagedPack(const QString& stagingFolder)
{
    StagedPackInfo info;
    const QDir root(stagingFolder);

    // Hidden files count against the limits too, and a link could lead the copy outside the package.
    qint64 files = 0;
    qint64 bytes = 0;
    bool sawManifest = false;
    bool sawLink = false;
    QDirIterator it(root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        if (entry.isSymLink()) {
            sawLink = true;
            continue;
        }
        if (!entry.isFile())
            continue;
        ++files;
        bytes += entry.size();
        if (entry.fileName() == kThemeManifest || entry.fileName() == kCatPackManifest)
            sawManifest = true;
    }
    if (files > kMaxFiles || bytes > kMaxBytes) {
        info.error = tr("This package is too large or contains too many files to import safely.");
        return info;
    }
    if (sawLink) {
        info.error = tr("This package contains symbolic links, which cannot be imported safely.");
        return info;
    }

    const bool topTheme = isRegularFile(QFileInfo(root.filePath(kThemeManifest)));
    const bool topCat = isRegularFile(QFileInfo(root.filePath(kCatPackManifest)));
    if (topTheme && topCat) {
        info.error =
            tr("This package contains both a theme and a cat pack manifest at the top level; only one pack is supported per import.");
        return info;
    }
    if (topTheme || topCat) {
        info.kind = topTheme ? 0 : 1;
        info.packDir = root.absolutePath();
    } else {
        const QStringList themeDirs = subdirCandidates(root, kThemeManifest);
        const QStringList catDirs = subdirCandidates(root, kCatPackManifest);
        if (!themeDirs.isEmpty() && !catDirs.isEmpty()) {
            info.error =
                tr("This package contains both a theme and a cat pack manifest in different subfolders; only one pack is supported per "
                   "import.");
            return info;
        }
        if (themeDirs.size() > 1) {
            info.error = tr("This package contains more than one candidate theme folder; only one pack is supported per import.");
            return info;
        }
        if (themeDirs.size() == 1) {
            info.kind = 0;
            info.subdirName = themeDirs.first();
        } else if (catDirs.size() > 1) {
            info.error = tr("This package contains more than one candidate cat pack folder; only one pack is supported per import.");
            return info;
        } else if (catDirs.size() == 1) {
            info.kind = 1;
            info.subdirName = catDirs.first();
        } else {
            info.error = sawManifest
                             ? tr("Found a theme.json or catpack.json, but it's nested too deep. It must be at the top level of "
                                  "the zip, or inside a single top-level folder.")
                             : tr("This doesn't look like a valid theme or cat pack package (no theme.json or catpack.json found).");
            return info;
        }
        info.packDir = FS::PathCombine(root.absolutePath(), info.subdirName);
    }

    try {
        const QString manifest = FS::PathCombine(info.packDir, info.kind == 1 ? kCatPackManifest : kThemeManifest);
        const QJsonObject object = Json::requireObject(Json::requireDocument(FS::read(manifest), QStringLiteral("Manifest")));
        Json::requireIsType<QString>(object, QStringLiteral("name"), QStringLiteral("Pack name"));
        if (info.kind == 1)
            Json::requireIsType<QString>(object, QStringLiteral("default"), QStringLiteral("Default image"));
        else
            Json::requireIsType<QString>(object, QStringLiteral("widgets"), QStringLiteral("Qt widget theme"));
    } catch (const Exception& e) {
        info.error =
            (info.kind == 1 ? tr("This cat pack package's manifest is invalid: %1") : tr("This theme package's manifest is invalid: %1"))
                .arg(e.cause());
        return info;
    }
    info.ok = true;
    return info;
}

}  // namespace Tarvel::PackImport
