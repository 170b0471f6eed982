/*
 * Turns CurseForge JSON objects into the shared pack, version and dependency records, keeping
 * nothing between calls. The readers go through an object member by member: required ones through
 * a checked accessor that throws, optional ones through lookups that yield empty values. The list
 * reader calls the single-file reader for each element, then sorts the results and hands them
 * over. Numeric codes and loader names pass through small translators that answer with an unknown
 * or empty value for input they don't list, so a new code does not make a whole answer unreadable.
 */
#include "flame/FlameModIndex.h"

#include <algorithm>
#include <cmath>

#include "FileSystem.h"
#include "Json.h"

namespace {

using Json::optionalString;

// Takes off at most one slash, so "a//" becomes "a/"; an empty string comes back as it is.
QString withoutOneTrailingSlash(QString url)
{
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

// A number outside 1 to 3 gives Unknown rather than an exception, so such a file still loads.
ModPlatform::IndexedVersionType releaseType(int type)
{
    using ModPlatform::IndexedVersionType;
    switch (type) {
        case 1:
            return IndexedVersionType::Release;
        case 2:
            return IndexedVersionType::Beta;
        case 3:
            return IndexedVersionType::Alpha;
        default:
            return IndexedVersionType::Unknown;
    }
}

// As with release types, an unlisted number such as 7 becomes UNKNOWN and the dependency is still
// recorded.
ModPlatform::DependencyType relationType(int type)
{
    using ModPlatform::DependencyType;
    switch (type) {
        case 1:
            return DependencyType::EMBEDDED;
        case 2:
            return DependencyType::OPTIONAL;
        case 3:
            return DependencyType::REQUIRED;
        case 4:
            return DependencyType::TOOL;
        case 5:
            return DependencyType::INCOMPATIBLE;
        case 6:
            return DependencyType::INCLUDE;
        default:
            return DependencyType::UNKNOWN;
    }
}

// Expects a lower-cased token and compares it whole, so "neoforge" cannot be taken for "forge".
// The empty set returned for other tokens changes nothing when the caller ORs it into the loaders
// found so far.
ModPlatform::ModLoaderTypes loaderToken(const QString& token)
{
    using ModPlatform::ModLoaderType;
    if (token == QLatin1String("neoforge"))
        return ModLoaderType::NeoForge;
    if (token == QLatin1String("forge"))
        return ModLoaderType::Forge;
    if (token == QLatin1String("cauldron"))
        return ModLoaderType::Cauldron;
    if (token == QLatin1String("liteloader"))
        return ModLoaderType::LiteLoader;
    if (token == QLatin1String("fabric"))
        return ModLoaderType::Fabric;
    if (token == QLatin1String("quilt"))
        return ModLoaderType::Quilt;
    return {};
}

}  // namespace

namespace FlameMod {

// The id, name and slug are read first because they are required and throw. Absent links or logo
// objects read as empty objects, which makes each field taken from them an empty string.
void loadIndexedPack(ModPlatform::IndexedPack& pack, const QJsonObject& object)
{
    pack.addonId = Json::requireIsType<int>(object, QStringLiteral("id"));
    pack.provider = ModPlatform::ResourceProvider::Flame;
    pack.name = Json::requireIsType<QString>(object, QStringLiteral("name"));
    pack.slug = Json::requireIsType<QString>(object, QStringLiteral("slug"));

    const QJsonObject links = object.value(QStringLiteral("links")).toObject();
    pack.websiteUrl = optionalString(links, QStringLiteral("websiteUrl"));
    pack.description = optionalString(object, QStringLiteral("summary"));

    const QJsonObject logo = object.value(QStringLiteral("logo")).toObject();
    // The logo name keys the icon cache, so it must stay a plain file name.
    pack.logoName = FS::RemoveInvalidFilenameChars(optionalString(logo, QStringLiteral("title")));
    // The thumbnail is preferred; the full logo address is used when there is no thumbnail.
    pack.logoUrl = optionalString(logo, QStringLiteral("thumbnailUrl"));
    if (pack.logoUrl.isEmpty())
        pack.logoUrl = optionalString(logo, QStringLiteral("url"));

    const QJsonArray authors = object.value(QStringLiteral("authors")).toArray();
    // An empty or missing author list leaves the authors already in the pack. A list with entries
    // replaces them, and an entry without a name or url throws after the old ones were cleared.
    if (!authors.isEmpty()) {
        pack.authors.clear();
        for (const QJsonValue& value : authors) {
            const QJsonObject author = Json::requireIsType<QJsonObject>(value, QStringLiteral("Value"));
            pack.authors.append({Json::requireIsType<QString>(author, QStringLiteral("name")),
                                 Json::requireIsType<QString>(author, QStringLiteral("url"))});
        }
    }

    // Reset first, so that a pack filled a second time counts as complete just when it already has
    // its body, which this function reads but does not set.
    pack.extraDataLoaded = false;
    pack.issuesUrl = withoutOneTrailingSlash(optionalString(links, QStringLiteral("issuesUrl")));
    pack.sourceUrl = withoutOneTrailingSlash(optionalString(links, QStringLiteral("sourceUrl")));
    pack.wikiUrl = withoutOneTrailingSlash(optionalString(links, QStringLiteral("wikiUrl")));
    // The description comes from a request of its own; once it is there the extra data is complete.
    if (!pack.body.isEmpty())
        pack.extraDataLoaded = true;
}

// Reads one file object. CurseForge mixes game versions, loaders and sides in the one
// "gameVersions" array, so each token is tested for all three. For example "1.20.1", "Fabric",
// "Client", "Server" adds one game version and the Fabric flag, and names both sides.
ModPlatform::IndexedVersion loadIndexedPackVersion(const QJsonObject& object)
{
    ModPlatform::IndexedVersion file;
    for (const QJsonValue& value : Json::requireIsType<QJsonArray>(object, QStringLiteral("gameVersions"))) {
        // An entry that is not a string becomes an empty token, which matches none of the tests
        // below.
        const QString token = value.isString() ? value.toString() : QString();
        // The dot is what tells a version from a word: "1.20.1" is kept, "Fabric" is not.
        if (token.contains(QLatin1Char('.')))
            file.gameVersions.append(token);
        const QString lower = token.toLower();
        file.loaders |= loaderToken(lower);
        if (lower == QLatin1String("client") || lower == QLatin1String("server")) {
            const ModPlatform::Side named = ModPlatform::SideUtils::fromString(lower);
            // The first side named is taken as it is, and a different one after it widens the side
            // to Both. Once it is Both, further tokens leave it so, and repeating the same side
            // changes nothing.
            if (file.side == ModPlatform::Side::None)
                file.side = named;
            else if (file.side != named)
                file.side = ModPlatform::Side::Both;
        }
    }

    file.addonId = Json::requireIsType<int>(object, QStringLiteral("modId"));
    file.fileId = Json::requireIsType<int>(object, QStringLiteral("id"));
    file.date = Json::requireIsType<QString>(object, QStringLiteral("fileDate"));
    file.name = Json::requireIsType<QString>(object, QStringLiteral("displayName"));
    file.downloadUrl = optionalString(object, QStringLiteral("downloadUrl"));
    // As given: whoever places the file decides whether it is a plain file name, and refuses it if not.
    file.fileName = Json::requireIsType<QString>(object, QStringLiteral("fileName"));
    file.releaseType = releaseType(Json::requireIsType<int>(object, QStringLiteral("releaseType")));

    // The length is optional: a missing, non-numeric, negative or larger value leaves fileSize as
    // the record was created.
    const QJsonValue length = object.value(QStringLiteral("fileLength"));
    if (length.isDouble() && length.toDouble() >= 0 && length.toDouble() <= 9.0e15)
        file.fileSize = Json::saturatedInteger<qint64>(length.toDouble());
    // Only a whole number that fits 32 unsigned bits is accepted, since converting a double
    // outside the range of quint32 is undefined. Going through the integer also keeps every digit:
    // 4294967295 gives "4294967295", while formatting the double with Qt's default precision would
    // give "4.29497e+09".
    const QJsonValue fingerprint = object.value(QStringLiteral("fileFingerprint"));
    if (fingerprint.isDouble() && fingerprint.toDouble() >= 0 && fingerprint.toDouble() <= 4294967295.0 &&
        fingerprint.toDouble() == std::floor(fingerprint.toDouble()))
        file.fingerprint = QString::number(quint32(fingerprint.toDouble()));

    const QStringList accepted = ModPlatform::ProviderCapabilities::hashType(ModPlatform::ResourceProvider::Flame);
    // The first entry in an accepted format wins, in the order of the answer. Its value is then
    // required and throws if missing; with no accepted entry the hash stays unset.
    for (const QJsonValue& value : object.value(QStringLiteral("hashes")).toArray()) {
        const QJsonObject hash = value.toObject();
        const QJsonValue algo = hash.value(QStringLiteral("algo"));
        const QString format = algo.isDouble() && algo.toInt() == 2 ? QStringLiteral("md5") : QStringLiteral("sha1");
        if (accepted.contains(format)) {
            file.hash = Json::requireIsType<QString>(hash, QStringLiteral("value"));
            file.hashFormat = format;
            break;
        }
    }

    // A missing list means no dependencies, but a malformed entry in a present list throws and the
    // file is not returned.
    for (const QJsonValue& value : object.value(QStringLiteral("dependencies")).toArray()) {
        const QJsonObject dependency = Json::requireIsType<QJsonObject>(value, QStringLiteral("Value"));
        ModPlatform::Dependency record;
        record.addonId = Json::requireIsType<int>(dependency, QStringLiteral("modId"));
        record.type = relationType(Json::requireIsType<int>(dependency, QStringLiteral("relationType")));
        file.dependencies.append(record);
    }

    return file;
}

void loadIndexedPackVersions(ModPlatform::IndexedPack& pack, const QJsonArray& array)
{
    // Collected in a local list, so an element that throws leaves the loop before the pack is
    // touched.
    QList<ModPlatform::IndexedVersion> versions;
    for (const QJsonValue& value : array)
        versions.append(loadIndexedPackVersion(Json::requireIsType<QJsonObject>(value, QStringLiteral("Value"))));
    // std::sort is not stable, so files with equal dates may come out in any order among
    // themselves.
    std::sort(versions.begin(), versions.end(), [](const auto& a, const auto& b) { return a.date > b.date; });
    pack.versions = versions;
    pack.versionsLoaded = true;
}

}  // namespace FlameMod
