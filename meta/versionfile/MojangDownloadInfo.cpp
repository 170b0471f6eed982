/*
 * Picks a library's download by classifier and builds the address of an asset index from its id
 * alone.
 */
#include "MojangDownloadInfo.h"

const QString MojangAssetIndexInfo::legacyIndexLocation =
    QStringLiteral("https://piston-meta.mojang.com/mc/assets/legacy/c0fd82e8ce9fbc93119e40d96d5a4e62cfa3f729/legacy.json");
const QString MojangAssetIndexInfo::indexBaseLocation = QStringLiteral("https://s3.amazonaws.com/Minecraft.Download/indexes/");

MojangDownloadInfo::Ptr MojangLibraryDownloadInfo::getDownloadInfo(const QString& classifier) const
{
    if (classifier.isEmpty())
        return artifact;
    return classifiers.value(classifier);
}

MojangAssetIndexInfo::MojangAssetIndexInfo(const QString& indexId) : id(indexId), known(false)
{
    // The id is appended directly, so the base must end in a slash; id 1.8 gives 1.8.json under
    // it.
    if (indexId == QLatin1String("legacy"))
        url = legacyIndexLocation;
    else
        url = indexBaseLocation + indexId + QStringLiteral(".json");
}
