#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "ModPlatformTypes.h"

// The records everything learnt from the mod platforms is held in. Plain values; a project is
// shared between search models, dialogs and tasks through IndexedPack::Ptr and is filled and read
// on the thread that runs the platform requests.
namespace ModPlatform {

struct ModpackAuthor {
    QString name;
    QString url;
};

struct DonationData {
    QString id;        // the platform's identifier of the donation service
    QString platform;  // the service's display name
    QString url;
};

struct Category {
    QString name;  // the label shown
    QString id;    // the value sent back when filtering by it
};

// One downloadable file of a project.
struct IndexedVersion {
    QVariant addonId;
    QVariant fileId;  // CurseForge file id or Modrinth version id; null for a record a reader rejected
    QString name;
    QString versionNumber;
    IndexedVersionType releaseType;
    QStringList gameVersions;
    QString downloadUrl;  // empty when the platform does not let launchers download the file
    QString date;         // ISO 8601 as sent; lists are ordered by comparing these texts
    // Not always a plain name (CurseForge's comes as the platform gives it): whoever places the file checks it.
    QString fileName;
    ModLoaderTypes loaders;
    QString hashFormat;  // one of ProviderCapabilities::hashType
    QString hash;
    qint64 fileSize = -1;  // in bytes, as the platform declares it; -1 when it declares none
    QString fingerprint;   // CurseForge's Murmur2 fingerprint as decimal text; empty when none
    bool primary = true;
    QString changelog;
    QList<Dependency> dependencies;
    Side side = Side::None;
    bool selected = false;  // chosen in a download page; never read from or sent to a platform

    // The one-line label of version lists: name, first game version unless the name names one,
    // the version number unless the name holds it, and the release type.
    QString getVersionDisplayString() const;
};

// One project.
struct IndexedPack {
    using Ptr = std::shared_ptr<IndexedPack>;

    QVariant addonId;
    ResourceProvider provider = ResourceProvider::Modrinth;
    QString name;
    QString slug;
    QString description;
    QList<ModpackAuthor> authors;
    QString logoName;
    QString logoUrl;
    QString websiteUrl;
    Side side = Side::None;

    bool versionsLoaded = false;
    QList<IndexedVersion> versions;

    // The fields below are present; when false, pages fetch the project's information first.
    bool extraDataLoaded = true;
    QList<DonationData> donationUrls;
    QString issuesUrl;
    QString sourceUrl;
    QString wikiUrl;
    QString discordUrl;
    QString status;
    QString body;
};

// A library that has a Quilt-side stand-in for a Fabric-side project.
struct OverrideDep {
    QString quiltId;
    QString fabricId;
    QString label;
    ResourceProvider provider;
};

// The Fabric/Quilt swap table, a new list on every call.
QList<OverrideDep> getOverrideDeps();

// Whether two platform ids name the same thing: CurseForge ids come as numbers from answers and as
// text from tables and metadata, so a number and a text that reads as that number are equal.
bool sameId(const QVariant& a, const QVariant& b);

// The bare file name a platform's file name is saved under: characters not allowed in file names
// (path separators included) replaced by "-". Empty when nothing usable is left ("", "." or "..").
QString safeFileName(const QString& platformFileName);
// The name a platform's file is stored under: empty when the name is not a plain file name (empty,
// hidden, or holding a path separator or NUL), otherwise the name made safe as above.
QString storedFileName(const QString& platformFileName);
// Whether a folder, given as a path below the game folder, is one whose page lists its files (mods,
// core mods, nil mods, resource, texture, shader and data packs, a world's data packs) or lies
// below one: a name from outside that lands there goes through storedFileName, so that no
// installer puts a file there that the page would not show.
bool isListedFolder(const QString& folder);
// Whether a path below the game folder is one on the way to such a folder: the game folder itself
// (""), the saves folder or a world in it.
bool leadsToListedFolder(const QString& path);

}  // namespace ModPlatform

Q_DECLARE_METATYPE(ModPlatform::IndexedPack::Ptr)
Q_DECLARE_METATYPE(ModPlatform::IndexedVersion)
Q_DECLARE_METATYPE(ModPlatform::Category)
