/*
 * Finds out what kind of content a file holds by running one reader after another on it, each on
 * its own short-lived object, and returning at the first success. A reader's verdict takes two
 * steps: process() fills the object, then valid() judges what was filled. Resource packs and data
 * packs pass the same reader, so the archive's root folders tell them apart afterwards.
 */
#include "content/ResourceUtils.h"

#include <QDebug>

#include "archive/ArchiveReader.h"
#include "content/DataPackUtils.h"
#include "content/Mod.h"
#include "content/ModUtils.h"
#include "content/ResourcePack.h"
#include "content/ShaderPack.h"
#include "content/ShaderPackUtils.h"
#include "content/TexturePack.h"
#include "content/TexturePackUtils.h"
#include "content/WorldSave.h"
#include "content/WorldSaveUtils.h"

namespace ResourceUtils {

namespace {

// Both kinds carry the same pack.mcmeta; a data pack has a root "data" folder and no root
// "assets" folder.
bool holdsDataPack(const Resource& pack)
{
    // A pack that isn't a zip counts as a resource pack, because identify() takes false to mean
    // that.
    if (pack.type() != ResourceType::ZIPFILE)
        return false;
    ZVTZip::ArchiveReader zip(pack.fileinfo().filePath());
    try {
        if (!zip.collectFiles(false))
            return false;
    } catch (const std::exception&) {
        // An archive that can't be listed also leaves the answer at resource pack.
        return false;
    }
    // An archive with both root folders is a resource pack; so is one with neither.
    return zip.exists(QStringLiteral("/data")) && !zip.exists(QStringLiteral("/assets"));
}

}  // namespace

ModPlatform::ResourceType identify(QFileInfo file)
{
    if (!file.exists() || !file.isFile()) {
        qDebug() << "Can't find" << file.absolutePath();
        return ModPlatform::ResourceType::Unknown;
    }

    {
        Mod mod(file);
        // The basic level is enough, as the object is dropped at the end of the block.
        if (ModUtils::process(mod, ModUtils::ProcessingLevel::Basic) && mod.valid()) {
            qDebug() << file.fileName() << "is a mod";
            return ModPlatform::ResourceType::Mod;
        }
    }
    {
        ResourcePack pack(file);
        if (DataPackUtils::process(&pack, DataPackUtils::ProcessingLevel::Basic) && pack.valid()) {
            if (holdsDataPack(pack)) {
                qDebug() << file.fileName() << "is a data pack";
                return ModPlatform::ResourceType::DataPack;
            }
            qDebug() << file.fileName() << "is a resource pack";
            return ModPlatform::ResourceType::ResourcePack;
        }
    }
    {
        TexturePack pack(file);
        if (TexturePackUtils::process(pack, TexturePackUtils::ProcessingLevel::Basic) && pack.valid()) {
            qDebug() << file.fileName() << "is a pre 1.6 texture pack";
            return ModPlatform::ResourceType::TexturePack;
        }
    }
    {
        WorldSave save(file);
        // The result is not used; valid() alone decides for a world.
        WorldSaveUtils::process(save);
        if (save.valid()) {
            qDebug() << file.fileName() << "is a world save";
            return ModPlatform::ResourceType::World;
        }
    }
    {
        ShaderPack pack(file);
        if (ShaderPackUtils::process(pack, ShaderPackUtils::ProcessingLevel::Basic) && pack.valid()) {
            qDebug() << file.fileName() << "is a shader pack";
            return ModPlatform::ResourceType::ShaderPack;
        }
    }

    qDebug() << "Can't Identify" << file.fileName();
    return ModPlatform::ResourceType::Unknown;
}

}  // namespace ResourceUtils
