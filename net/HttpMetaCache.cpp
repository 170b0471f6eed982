/*
 * Decides whether a file downloaded earlier can be used again, and keeps the records this rests
 * on. A lookup checks the record against the file on disk and hands out either the stored record
 * or a new stale one; a refreshed record comes back through updateEntry. Changes are gathered by a
 * timer and written together, after the files they describe have been synced. Records are shared
 * pointers, so whoever holds one sees it turn stale on eviction.
 */
#include "HttpMetaCache.h"

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtNumeric>
#include <filesystem>
#include <system_error>

#include "Exception.h"
#include "FileSystem.h"
#include "Json.h"
#include "Logging.h"

namespace {
constexpr int kSaveDelayMs = 30000;

// Every character a path may not hold becomes "-", except a "!" in the file name: the load-order
// mark that a file's stored name keeps wherever the file goes. In a folder name it would end a
// jar's path in a class path ("!/").
QString cleanEntryPath(const QString& relativePath)
{
    // For "a!b/c!d.jar" the result is "a-b/c!d.jar". The loop uses one index for both strings, so
    // it relies on each replaced character leaving exactly one in its place.
    QString cleaned = FS::RemoveInvalidPathChars(relativePath, QLatin1Char('-'));
    // Without a slash lastIndexOf gives -1, so the scan starts at 0 and the whole string counts as
    // the file name.
    for (qsizetype i = relativePath.lastIndexOf(QLatin1Char('/')) + 1; i < relativePath.size(); ++i) {
        if (relativePath.at(i) == QLatin1Char('!'))
            cleaned[i] = QLatin1Char('!');
    }
    return cleaned;
}
}  // namespace

HttpMetaCache::HttpMetaCache(const QString& indexFile) : m_indexFile(indexFile)
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_saveTimer, &QTimer::timeout, this, &HttpMetaCache::SaveNow);
}

HttpMetaCache::~HttpMetaCache()
{
    // The destructor writes at once, so changes still waiting for the timer are not lost.
    m_saveTimer.stop();
    SaveNow();
}

MetaEntry::Ptr HttpMetaCache::getEntry(const QString& base, const QString& relativePath)
{
    // constFind rather than operator[], which would register an unknown base with an empty folder.
    const auto map = m_entries.constFind(base);
    if (map == m_entries.constEnd())
        return {};
    return map->entries.value(relativePath);
}

// Checks run from cheap to costly: record known, file present and readable, ETag, modification
// time, and the content hash only when the time differs. Age is judged last. Records that fail are
// dropped from the map, and the caller gets a new stale record with the cleaned path.
MetaEntry::Ptr HttpMetaCache::resolveEntry(QString base, const QString& relativePath, const QString& expectedETag)
{
    // The cleaned path is the key in the map and goes into the stale record, so a later
    // updateEntry stores under the key that the next lookup uses.
    const QString path = cleanEntryPath(relativePath);
    Load();

    MetaEntry::Ptr entry = getEntry(base, path);
    if (!entry)
        return staleEntry(base, path);

    EntryMap& map = m_entries[base];
    // Records read from the index carry no folder; it has to be filled in before getFullPath is
    // used.
    entry->m_basePath = map.basePath;
    const QString fullPath = entry->getFullPath();
    const QFileInfo info(fullPath);
    if (fullPath.isEmpty() || !info.isFile() || !info.isReadable()) {
        map.entries.remove(path);
        return staleEntry(base, path);
    }

    // An empty expected ETag means that the caller has no expectation, and the stored one is not
    // compared.
    if (!expectedETag.isEmpty() && expectedETag != entry->m_etag) {
        map.entries.remove(path);
        return staleEntry(base, path);
    }

    const qint64 fileModified = info.lastModified().toUTC().toMSecsSinceEpoch();
    if (fileModified != entry->m_localChangedTimestamp) {
        QFile input(fullPath);
        if (!input.open(QIODevice::ReadOnly)) {
            qCWarning(taskNetLogC) << "Failed to open file" << fullPath << "for reading:" << input.errorString();
            // The record stays in the map here: a file that can't be opened has not been shown to
            // differ, so a later lookup may still accept it.
            return staleEntry(base, path);
        }
        QCryptographicHash md5(QCryptographicHash::Md5);
        md5.addData(&input);
        // toHex gives lower-case digits and the comparison is exact, so the stored sum must be
        // lower-case hex too.
        if (QString::fromLatin1(md5.result().toHex()) != entry->m_md5sum) {
            map.entries.remove(path);
            return staleEntry(base, path);
        }
        // Touched without a change of content: still valid, and cheap to check next time.
        entry->m_localChangedTimestamp = fileModified;
        SaveEventually();
    }

    // In seconds and negative for a file from the past: one modified 1000 seconds ago gives -1000.
    // After a mere touch the age therefore counts from the new time.
    const qint64 fileAge = fileModified / 1000 - QDateTime::currentSecsSinceEpoch();
    // The ages come from headers and the index, up to the ends of the range: a sum past the top
    // leaves any age below it, one past the bottom none.
    qint64 limit = 0;
    // With a maximum age of 3600, a current age of 600 and a file 1000 seconds old, the limit is
    // 2600 and the record is young. At 3100 seconds the limit is 500 and it is too old.
    const bool young = qAddOverflow(entry->m_maxAge, fileAge, &limit) ? fileAge > 0 : entry->m_currentAge < limit;
    if (entry->m_isEternal || young) {
        entry->m_stale = false;
        return entry;
    }

    qCWarning(taskNetLogC) << "[HttpMetaCache]"
                           << "Removing cache entry because of old age!";
    map.entries.remove(path);
    return staleEntry(base, path);
}

bool HttpMetaCache::updateEntry(MetaEntry::Ptr entry)
{
    // The index must be read before the insert: a later Load would put the older record from disk
    // over the new one.
    Load();
    if (!entry)
        return false;
    // Without this check the operator[] below would create a base that has no folder.
    if (!m_entries.contains(entry->m_baseId)) {
        qCCritical(taskHttpMetaCacheLogC) << "Cannot add entry with unknown base:" << entry->m_baseId;
        return false;
    }
    if (entry->m_stale) {
        qCCritical(taskHttpMetaCacheLogC) << "Cannot add stale entry:" << entry->getFullPath();
        return false;
    }
    m_entries[entry->m_baseId].entries.insert(entry->m_relativePath, entry);
    // Remembered so that SaveNow syncs the file system of this base before the index names the new
    // file.
    m_unsyncedBases.insert(entry->m_baseId);
    SaveEventually();
    return true;
}

bool HttpMetaCache::evictAll()
{
    Load();
    bool ok = true;
    for (auto map = m_entries.begin(); map != m_entries.end(); ++map)
        ok = evictBase(map.key(), *map) && ok;
    return ok;
}

bool HttpMetaCache::evictMetadata()
{
    Load();
    // The general base is the cache folder: it and every base inside it hold only downloads that
    // come again. Libraries, asset indexes and translations live elsewhere and are kept.
    const auto general = m_entries.constFind(QStringLiteral("general"));
    const QString cacheFolder = general == m_entries.constEnd() ? QString() : QDir::cleanPath(general->basePath);
    bool ok = true;
    for (auto map = m_entries.begin(); map != m_entries.end(); ++map) {
        const QString folder = QDir::cleanPath(map->basePath);
        // The added slash keeps siblings out: with "/d/cache" as the cache folder, "/d/cache/java"
        // is inside and "/d/cache2" is not. An unknown or empty cache folder matches nothing.
        const bool inCache = !cacheFolder.isEmpty() && !map->basePath.isEmpty() &&
                             (folder == cacheFolder || folder.startsWith(cacheFolder + QLatin1Char('/')));
        // "meta" is matched by name because its usual folder lies beside the cache folder, not in
        // it.
        if (map.key() == QLatin1String("meta") || inCache)
            ok = evictBase(map.key(), *map) && ok;
    }
    return ok;
}

// Records are forgotten first, whatever happens to the files: a file that can't be deleted stays
// on disk but is no longer known to the cache. The folder itself is kept and only its contents go.
bool HttpMetaCache::evictBase(const QString& base, EntryMap& map)
{
    qCDebug(taskHttpMetaCacheLogC) << "Evicting base" << base;
    for (const auto& entry : std::as_const(map.entries)) {
        if (!entry) {
            qCWarning(taskHttpMetaCacheLogC) << "Unexpected missing cache entry";
            continue;
        }
        // Clearing the map does not destroy records that are held elsewhere; the mark tells their
        // holders, and updateEntry refuses them while it is set.
        entry->m_stale = true;
    }
    SaveEventually();
    map.entries.clear();

    const QFileInfo folder(map.basePath);
    // A missing folder counts as success. This is also the normal case for nested bases: emptying
    // "general" deletes "cache/java" before the turn of "java" comes.
    if (map.basePath.isEmpty() || !folder.exists())
        return true;
    if (!folder.isDir()) {
        qCWarning(taskHttpMetaCacheLogC) << "Attempted to delete contents of non-directory path:" << map.basePath;
        return false;
    }
    bool ok = true;
    // Lists the top level only, as remove_all below takes whole subfolders. Hidden and System are
    // needed to include dot files and broken links.
    QDirIterator items(map.basePath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (items.hasNext()) {
        const QString item = items.next();
        std::error_code error;
        // The overload with an error code reports a failed deletion without throwing, so the loop
        // goes on to the other items.
        std::filesystem::remove_all(std::filesystem::path(item.toStdString()), error);
        if (error) {
            qCWarning(taskHttpMetaCacheLogC).noquote()
                << "Could not delete directory entry " + item + ": " + QString::fromStdString(error.message());
            ok = false;
        }
    }
    return ok;
}

void HttpMetaCache::addLauncherBases(const QString& dataFolder)
{
    static const QList<std::pair<const char*, const char*>> bases = {
        {"asset_indexes", "assets/indexes"},
        {"libraries", "libraries"},
        {"fmllibs", "mods/minecraftforge/libs"},
        {"general", "cache"},
        {"ATLauncherPacks", "cache/ATLauncherPacks"},
        {"FTBPacks", "cache/FTBPacks"},
        {"TechnicPacks", "cache/TechnicPacks"},
        {"FlamePacks", "cache/FlamePacks"},
        {"FlameMods", "cache/FlameMods"},
        {"ModrinthPacks", "cache/ModrinthPacks"},
        {"ModrinthModpacks", "cache/ModrinthModpacks"},
        {"translations", "translations"},
        {"meta", "meta"},
        {"java", "cache/java"},
        {"authlib_injector", "cache/authlib-injector"},
        {"feed", "cache/feed"},
    };
    const QDir root(dataFolder);
    // Absolute, cleaned paths keep the bases independent of later changes of the working directory
    // and comparable as text in evictMetadata.
    for (const auto& [base, folder] : bases)
        addBase(QString::fromLatin1(base), QDir::cleanPath(root.absoluteFilePath(QString::fromLatin1(folder))));
}

void HttpMetaCache::addBase(const QString& base, const QString& baseRoot)
{
    if (m_entries.contains(base))
        return;
    EntryMap map;
    map.basePath = baseRoot;
    m_entries.insert(base, map);
}

QString HttpMetaCache::getBasePath(const QString& base) const
{
    const auto map = m_entries.constFind(base);
    return map == m_entries.constEnd() ? QString() : map->basePath;
}

MetaEntry::Ptr HttpMetaCache::staleEntry(const QString& base, const QString& relativePath) const
{
    auto entry = std::make_shared<MetaEntry>();
    entry->m_baseId = base;
    entry->m_basePath = getBasePath(base);
    entry->m_relativePath = relativePath;
    entry->m_stale = true;
    return entry;
}

void HttpMetaCache::Load()
{
    if (m_loaded)
        return;
    // Set before reading, so a missing or unreadable index is not tried again; the cache then
    // starts empty and the next save writes a new index.
    m_loaded = true;
    if (m_indexFile.isEmpty())
        return;

    QFile index(m_indexFile);
    if (!index.open(QIODevice::ReadOnly))
        return;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(index.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qCCritical(taskHttpMetaCacheLogC)
            << QStringLiteral("Failed to parse HttpMetaCache file: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
        return;
    }
    if (!document.isObject()) {
        qCCritical(taskHttpMetaCacheLogC) << "HttpMetaCache root should be an object.";
        return;
    }
    const QJsonObject root = document.object();
    // The version must be the string "1": a number makes toString() empty, and the index is
    // ignored.
    if (root.value(QLatin1String("version")).toString() != QLatin1String("1"))
        return;

    const QJsonArray entries = root.value(QLatin1String("entries")).toArray();
    for (const QJsonValue& value : entries) {
        const QJsonObject object = value.toObject();
        const QString base = object.value(QLatin1String("base")).toString();
        const auto map = m_entries.find(base);
        // Records of unregistered bases are skipped here, and so are absent from the index after
        // the next save.
        if (map == m_entries.end())
            continue;
        const QString path = object.value(QLatin1String("path")).toString();
        // An index edited by hand (or by anyone else) must not point the cache outside its folder.
        const bool suspicious = path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String(".."));
        if (suspicious && FS::PathCombineSafe(map->basePath, path).isEmpty())
            continue;

        auto entry = std::make_shared<MetaEntry>();
        entry->m_baseId = base;
        entry->m_relativePath = path;
        entry->m_md5sum = object.value(QLatin1String("md5sum")).toString();
        entry->m_sha1 = object.value(QLatin1String("sha1")).toString();
        entry->m_etag = object.value(QLatin1String("etag")).toString();
        // JSON numbers arrive as doubles, which may lie outside the range of qint64, where a plain
        // cast would be undefined.
        entry->m_localChangedTimestamp = Json::saturatedInteger<qint64>(object.value(QLatin1String("last_changed_timestamp")).toDouble());
        entry->m_remoteChangedTimestamp = object.value(QLatin1String("remote_changed_timestamp")).toString();
        entry->m_isEternal = object.value(QLatin1String("eternal")).toBool(false);
        if (!entry->m_isEternal) {
            entry->m_currentAge = Json::saturatedInteger<qint64>(object.value(QLatin1String("current_age")).toDouble());
            entry->m_maxAge = Json::saturatedInteger<qint64>(object.value(QLatin1String("max_age")).toDouble());
        }
        entry->m_stale = false;
        // The index is written in key order, so the end is nearly always the right place.
        map->entries.insert(map->entries.cend(), path, entry);
    }
}

void HttpMetaCache::SaveEventually()
{
    // Each change restarts the delay: changes at 0 and 20 seconds are written together at 50
    // seconds.
    m_saveTimer.stop();
    m_saveTimer.start(kSaveDelayMs);
}

bool HttpMetaCache::SaveNow()
{
    // Before Load the map holds no records, and writing it would replace a good index with an
    // empty one.
    if (m_indexFile.isEmpty() || !m_loaded)
        return true;

    qsizetype count = 0;
    QJsonArray entries;
    for (const EntryMap& map : std::as_const(m_entries)) {
        for (const auto& entry : map.entries) {
            // Stale records are left out, so the next start treats their files as unknown.
            if (!entry || entry->m_stale)
                continue;
            QJsonObject object;
            Json::writeString(object, QStringLiteral("base"), entry->m_baseId);
            Json::writeString(object, QStringLiteral("path"), entry->m_relativePath);
            Json::writeString(object, QStringLiteral("md5sum"), entry->m_md5sum);
            Json::writeString(object, QStringLiteral("sha1"), entry->m_sha1);
            Json::writeString(object, QStringLiteral("etag"), entry->m_etag);
            // A double holds whole numbers exactly up to 2^53, far above present-day times in
            // milliseconds.
            object.insert(QStringLiteral("last_changed_timestamp"), double(entry->m_localChangedTimestamp));
            Json::writeString(object, QStringLiteral("remote_changed_timestamp"), entry->m_remoteChangedTimestamp);
            if (entry->m_isEternal) {
                object.insert(QStringLiteral("eternal"), true);
            } else {
                object.insert(QStringLiteral("current_age"), double(entry->m_currentAge));
                object.insert(QStringLiteral("max_age"), double(entry->m_maxAge));
            }
            entries.append(object);
            ++count;
        }
    }
    qCDebug(taskHttpMetaCacheLogC) << "Saving metacache with" << count << "entries";

    // The downloads were renamed into place without forcing them to disk; without this a power
    // loss could leave an empty library that the index records as complete. One sync per file
    // system, for all the files since the last save.
    QSet<dev_t> synced;
    for (const QString& base : std::as_const(m_unsyncedBases)) {
        const QString folder = m_entries.value(base).basePath;
        struct stat info {};
        // The device number identifies the file system: bases that share one need a single sync,
        // while a folder that can't be examined is passed over.
        if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &info) != 0 || synced.contains(info.st_dev))
            continue;
        if (FS::syncFileSystem(folder))
            synced.insert(info.st_dev);
    }
    m_unsyncedBases.clear();

    QJsonObject root;
    root.insert(QStringLiteral("version"), QStringLiteral("1"));
    root.insert(QStringLiteral("entries"), entries);
    try {
        Json::write(root, m_indexFile);
    } catch (const Exception& e) {
        // The records stay in memory; try again later rather than lose them with the next exit.
        qCWarning(taskHttpMetaCacheLogC) << "Error writing cache:" << e.what();
        SaveEventually();
        return false;
    }
    return true;
}
