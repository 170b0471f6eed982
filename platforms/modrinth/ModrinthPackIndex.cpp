/*
 * Turns Modrinth's JSON objects into the shared pack and version records. The small helpers map
 * API strings to enums, flags or page addresses, and a string they do not know gives a neutral
 * value instead of an error. A project record is filled in two steps: loadIndexedPack sets the
 * basics and marks the extra data as not loaded, then loadExtraPackData completes the same record
 * and sets that mark. loadIndexedPackVersion works apart from them and builds a new record around
 * one chosen file. No state is kept between calls.
 */
#include "modrinth/ModrinthPackIndex.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include "FileSystem.h"
#include "Json.h"
#include "modrinth/ModrinthAPI.h"

namespace {

// The public web site, whose pages the project and author links point at.
const QString kSiteBase = QStringLiteral("https://modrinth.com");

using Json::optionalString;

// Takes off one slash at most, so "wiki//" becomes "wiki/"; an empty string comes back unchanged.
QString withoutOneTrailingSlash(QString url)
{
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

// The comparison is exact, so an absent member, which reads as empty, counts as not supported,
// just like any other word.
bool sideSupported(const QString& support)
{
    return support == QLatin1String("required") || support == QLatin1String("optional");
}

// The name is percent-encoded so that it stays a single path segment: "a/b" becomes "a%2Fb". The
// kind is inserted as it is, so it must already be fit for a path.
QString sitePage(const QString& kind, const QString& name)
{
    return kSiteBase + QLatin1Char('/') + kind + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

ModPlatform::DependencyType dependencyType(const QString& type)
{
    using ModPlatform::DependencyType;
    if (type == QLatin1String("required"))
        return DependencyType::REQUIRED;
    if (type == QLatin1String("optional"))
        return DependencyType::OPTIONAL;
    if (type == QLatin1String("incompatible"))
        return DependencyType::INCOMPATIBLE;
    if (type == QLatin1String("embedded"))
        return DependencyType::EMBEDDED;
    return DependencyType::UNKNOWN;
}

// Gives a single flag for the caller to OR into a set. An unknown name gives the empty set, which
// leaves the caller's flags as they were: "fabric", "quilt" and an unknown third name end as
// Fabric and Quilt.
ModPlatform::ModLoaderTypes loaderFlag(const QString& loader)
{
    using ModPlatform::ModLoaderType;
    if (loader == QLatin1String("neoforge"))
        return ModLoaderType::NeoForge;
    if (loader == QLatin1String("forge"))
        return ModLoaderType::Forge;
    if (loader == QLatin1String("cauldron"))
        return ModLoaderType::Cauldron;
    if (loader == QLatin1String("liteloader"))
        return ModLoaderType::LiteLoader;
    if (loader == QLatin1String("fabric"))
        return ModLoaderType::Fabric;
    if (loader == QLatin1String("quilt"))
        return ModLoaderType::Quilt;
    return {};
}

// Index of the file whose hashes hold the digest; -1 when none does. Hex digests compare in any case.
qsizetype fileWithHash(const QJsonArray& files, const QString& digest)
{
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QJsonObject hashes = files.at(i).toObject().value(QStringLiteral("hashes")).toObject();
        // Iterating the object yields the values without their keys, so the digest matches
        // whatever algorithm it was made with. An entry without a hashes object reads as empty and
        // is passed over.
        for (const QJsonValue& value : hashes) {
            if (value.isString() && value.toString().compare(digest, Qt::CaseInsensitive) == 0)
                return i;
        }
    }
    return -1;
}

}  // namespace

namespace Modrinth {

void loadIndexedPack(ModPlatform::IndexedPack& pack, const QJsonObject& object)
{
    // A search hit names the project in "project_id", a project answer in "id". Nothing has been
    // written to the pack yet if both are missing and the second read throws.
    QString id = optionalString(object, QStringLiteral("project_id"));
    if (id.isEmpty())
        id = Json::requireIsType<QString>(object, QStringLiteral("id"));
    pack.addonId = id;
    pack.provider = ModPlatform::ResourceProvider::Modrinth;
    pack.name = Json::requireIsType<QString>(object, QStringLiteral("title"));

    pack.slug = optionalString(object, QStringLiteral("slug"));
    pack.websiteUrl = pack.slug.isEmpty() ? QString() : sitePage(QStringLiteral("mod"), pack.slug);
    pack.description = optionalString(object, QStringLiteral("description"));

    pack.logoUrl = optionalString(object, QStringLiteral("icon_url"));
    // The logo name keys the icon cache, so it must stay a plain file name.
    const QString suffix = QFileInfo(QUrl(pack.logoUrl).fileName()).suffix();
    // Both arguments go in with one call, so a "%2" inside the slug is not replaced in turn. A
    // slug "abc" with an icon file "x.webp" gives "abc.webp".
    pack.logoName = FS::RemoveInvalidFilenameChars(QStringLiteral("%1.%2").arg(pack.slug, suffix));

    // Only a string is taken, so an object without an author adds nobody. The entry is appended,
    // so reading into a record that already has authors keeps the old ones.
    const QJsonValue author = object.value(QStringLiteral("author"));
    if (author.isString())
        pack.authors.append({author.toString(), sitePage(QStringLiteral("user"), author.toString())});

    const bool client = sideSupported(optionalString(object, QStringLiteral("client_side")));
    const bool server = sideSupported(optionalString(object, QStringLiteral("server_side")));
    // When neither side is supported, the record keeps the side it had before.
    if (client && server)
        pack.side = ModPlatform::Side::Both;
    else if (server)
        pack.side = ModPlatform::Side::Server;
    else if (client)
        pack.side = ModPlatform::Side::Client;

    // Search hits lack the extra data; the caller fetches it.
    pack.extraDataLoaded = false;
}

void loadExtraPackData(ModPlatform::IndexedPack& pack, const QJsonObject& object)
{
    pack.issuesUrl = withoutOneTrailingSlash(optionalString(object, QStringLiteral("issues_url")));
    pack.sourceUrl = withoutOneTrailingSlash(optionalString(object, QStringLiteral("source_url")));
    pack.wikiUrl = withoutOneTrailingSlash(optionalString(object, QStringLiteral("wiki_url")));
    pack.discordUrl = withoutOneTrailingSlash(optionalString(object, QStringLiteral("discord_url")));

    // A missing list reads as an empty array, but an element that is not an object throws. Entries
    // are appended, so a second call on the same record would list them twice.
    for (const QJsonValue& value : object.value(QStringLiteral("donation_urls")).toArray()) {
        const QJsonObject donation = Json::requireIsType<QJsonObject>(value, QStringLiteral("Value"));
        pack.donationUrls.append({optionalString(donation, QStringLiteral("id")), optionalString(donation, QStringLiteral("platform")),
                                  optionalString(donation, QStringLiteral("url"))});
    }

    pack.status = optionalString(object, QStringLiteral("status"));
    // Only the exact text "<br>" is taken out, with nothing put in its place; other spellings of
    // the tag stay.
    pack.body = optionalString(object, QStringLiteral("body")).remove(QStringLiteral("<br>"));
    // Set last, so that an exception from the donation links does not leave a half-filled record
    // marked as complete.
    pack.extraDataLoaded = true;
}

ModPlatform::IndexedVersion loadIndexedPackVersion(const QJsonObject& object,
                                                   const QString& preferredHashType,
                                                   const QString& preferredFileName,
                                                   const QString& fileHash)
{
    ModPlatform::IndexedVersion version;
    version.addonId = Json::requireIsType<QString>(object, QStringLiteral("project_id"));
    version.fileId = Json::requireIsType<QString>(object, QStringLiteral("id"));
    version.date = Json::requireIsType<QString>(object, QStringLiteral("date_published"));

    const QJsonArray gameVersions = Json::requireIsType<QJsonArray>(object, QStringLiteral("game_versions"));
    // Returns a fresh record instead of the local one, whose fileId is already set and would make
    // the version look accepted. The later rejections do the same.
    if (gameVersions.isEmpty())
        return {};
    // Each element adds two entries, the mapped form followed by Modrinth's own, so three game
    // versions give a list of six.
    for (const QJsonValue& value : gameVersions) {
        const QString gameVersion = value.isString() ? value.toString() : QString();
        version.gameVersions.append(ModrinthAPI::mapMCVersionFromModrinth(gameVersion));
        version.gameVersions.append(gameVersion);
    }

    for (const QJsonValue& value : Json::requireIsType<QJsonArray>(object, QStringLiteral("loaders")))
        version.loaders |= loaderFlag(value.toString());

    version.name = Json::requireIsType<QString>(object, QStringLiteral("name"));
    version.versionNumber = Json::requireIsType<QString>(object, QStringLiteral("version_number"));
    version.releaseType = ModPlatform::IndexedVersionType::fromString(Json::requireIsType<QString>(object, QStringLiteral("version_type")));

    // Modrinth sends null for a version without a changelog.
    if (object.contains(QStringLiteral("changelog")) && !object.value(QStringLiteral("changelog")).isNull())
        version.changelog = Json::requireIsType<QString>(object, QStringLiteral("changelog"));

    for (const QJsonValue& value : object.value(QStringLiteral("dependencies")).toArray()) {
        const QJsonObject dependency = Json::requireIsType<QJsonObject>(value, QStringLiteral("Value"));
        ModPlatform::Dependency record;
        record.addonId = optionalString(dependency, QStringLiteral("project_id"));
        record.version = optionalString(dependency, QStringLiteral("version_id"));
        record.type = dependencyType(Json::requireIsType<QString>(dependency, QStringLiteral("dependency_type")));
        version.dependencies.append(record);
    }

    const QJsonArray files = Json::requireIsType<QJsonArray>(object, QStringLiteral("files"));
    if (files.isEmpty()) {
        qWarning().noquote() << "Modrinth returned an unexpected empty list of files:"
                             << QJsonDocument(object).toJson(QJsonDocument::Compact);
        return {};
    }

    // The last file is the fallback, which is why the loop below stops before it: with three files
    // and no hit at index 0 or 1, index 2 stays chosen. With a single file the loop does not run
    // at all.
    qsizetype chosen = files.size() - 1;
    if (!fileHash.isEmpty()) {
        // A lookup by hash ignores the preferred name and the primary mark, and the fallback above
        // is overwritten, so -1 must be caught before it is used as an index.
        chosen = fileWithHash(files, fileHash);
        if (chosen < 0) {
            qWarning() << "Modrinth version" << version.fileId.toString() << "has no file with the hash it was found by";
            return {};
        }
    } else {
        for (qsizetype i = 0; i + 1 < files.size(); ++i) {
            const QJsonObject file = Json::requireIsType<QJsonObject>(files.at(i), QStringLiteral("Value"));
            const QString name = Json::requireIsType<QString>(file, QStringLiteral("filename"));
            if ((!preferredFileName.isEmpty() && name.contains(preferredFileName)) ||
                Json::requireIsType<bool>(file, QStringLiteral("primary"))) {
                chosen = i;
                break;
            }
        }
    }

    const QJsonObject file = Json::requireIsType<QJsonObject>(files.at(chosen), QStringLiteral("Value"));
    // Tested before the required read below, so that a missing or null address rejects this
    // version quietly instead of throwing at the caller.
    if (!file.contains(QStringLiteral("url")) || file.value(QStringLiteral("url")).isNull())
        return {};

    version.downloadUrl = Json::requireIsType<QString>(file, QStringLiteral("url"));
    const QString platformFileName = Json::requireIsType<QString>(file, QStringLiteral("filename"));
    version.fileName = ModPlatform::storedFileName(platformFileName);
    if (version.fileName.isEmpty()) {
        qWarning() << "Modrinth version" << version.fileId.toString() << "has a file without a usable name:" << platformFileName;
        return {};
    }
    // The size test comes first, so a lone file counts as primary even when it has no "primary"
    // member; with several files the member is required.
    version.primary = files.size() == 1 || Json::requireIsType<bool>(file, QStringLiteral("primary"));
    const QJsonValue size = file.value(QStringLiteral("size"));
    // JSON numbers arrive as doubles. The limit lies just below 2^53 (about 9.007e15), up to which
    // a double holds every whole number exactly. A missing, negative or larger size leaves the
    // field at its default.
    if (size.isDouble() && size.toDouble() >= 0 && size.toDouble() <= 9.0e15)
        version.fileSize = Json::saturatedInteger<qint64>(size.toDouble());

    const QJsonObject hashes = Json::requireIsType<QJsonObject>(file, QStringLiteral("hashes"));
    // The hash and its format are set together, so that the digest is checked with the right
    // algorithm. If the preferred type is absent, the first type in the provider's list that the
    // file has is taken; if there is none, both stay unset. The type does not depend on fileHash:
    // a version found by its SHA-1 still records the SHA-512 when that is preferred and present.
    if (hashes.value(preferredHashType).isString()) {
        version.hash = hashes.value(preferredHashType).toString();
        version.hashFormat = preferredHashType;
    } else {
        for (const QString& type : ModPlatform::ProviderCapabilities::hashType(ModPlatform::ResourceProvider::Modrinth)) {
            if (hashes.value(type).isString()) {
                version.hash = hashes.value(type).toString();
                version.hashFormat = type;
                break;
            }
        }
    }
    return version;
}

}  // namespace Modrinth
