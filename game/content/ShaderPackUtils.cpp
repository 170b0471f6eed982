/*
 * Marks a shader pack valid once a shaders folder is found, by listing an archive's names or
 * checking one path in a folder. The pack's status is written only on success; on failure it keeps
 * what it had.
 */
#include "content/ShaderPackUtils.h"

#include <QDebug>
#include <QFileInfo>

#include "FileSystem.h"
#include "archive/ArchiveReader.h"
#include "content/ShaderPack.h"

namespace ShaderPackUtils {

namespace {

bool processZIP(ShaderPack& pack)
{
    ZVTZip::ArchiveReader zip(pack.fileinfo().filePath());
    try {
        if (!zip.collectFiles(false))
            return false;
    } catch (const std::exception& e) {
        qWarning() << "Failed to read shader pack" << pack.fileinfo().filePath() << ":" << e.what();
        return false;
    }

    bool found = zip.exists(QStringLiteral("/shaders"));
    if (!found) {
        const QStringList names = zip.collectedNames();
        // Takes archives whose content sits below another folder, in any letter case:
        // "MyPack/Shaders/final.fsh" holds "/shaders/" and passes. The depth is not limited.
        found = std::any_of(names.cbegin(), names.cend(),
                            [](const QString& name) { return name.contains(QLatin1String("/shaders/"), Qt::CaseInsensitive); });
    }
    if (!found)
        return false;
    pack.setPackStatus(ShaderPackFormat::VALID);
    return true;
}

bool processFolder(ShaderPack& pack)
{
    // Looks only directly inside the folder; nested ones, accepted in an archive, are not searched
    // for here.
    if (!QFileInfo(FS::PathCombine(pack.fileinfo().filePath(), QStringLiteral("shaders"))).isDir())
        return false;
    pack.setPackStatus(ShaderPackFormat::VALID);
    return true;
}

}  // namespace

bool process(ShaderPack& pack, ProcessingLevel)
{
    switch (pack.type()) {
        case ResourceType::ZIPFILE:
            return processZIP(pack);
        case ResourceType::FOLDER:
            return processFolder(pack);
        default:
            qWarning() << "Invalid type for shader pack parse task!";
            return false;
    }
}

}  // namespace ShaderPackUtils
