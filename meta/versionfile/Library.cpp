/*
 * Works out which files a library contributes on a given runtime, where they lie on disk and which
 * of them have to be fetched. The rules and native classifiers choose the files, and the
 * coordinate gives their path below the storage folder. forEachStoredFile is the common source of
 * path, address and SHA-1 for downloading, for listing kept files and for checking files. Those
 * three share the cache's "libraries" records, whose stored SHA-1 decides whether a file already
 * present may serve. Methods that hand out files or requests first ask hasSafePaths and give
 * nothing when it fails.
 */
#include "Library.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "ApiDownload.h"
#include "BuildConfig.h"
#include "ChecksumValidator.h"
#include "FileSystem.h"
#include "HttpMetaCache.h"
#include "LibraryFileCheck.h"

namespace {

// Stands in a native classifier for the word size. A path holding it means two files, one with
// "32" and one with "64" in its place.
const QString kArchPlaceholder = QStringLiteral("${arch}");

// The same test that GradleSpecifier applies to its parts, for names that do not come from the
// coordinate. An empty name passes, since it means that no override is set.
bool isSafeFileName(const QString& name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QStringLiteral(".."));
}

// Whether a fresh record tells how the file compares with that SHA-1 without reading it.
bool vouchesFor(const MetaEntry::Ptr& entry)
{
    // A record without a SHA-1 says nothing about the content, even when it is fresh.
    return !entry->isStale() && !entry->getSha1().isEmpty();
}

// Whether the record's file was checked against that SHA-1: a fresh record by the SHA-1 it was
// stored against. A fresh record from before records were given theirs, or a file with no valid
// record at all, is checked here by its content, and the cache keeps the answer.
bool isCheckedAgainst(HttpMetaCache& cache, const MetaEntry::Ptr& entry, const QString& sha1)
{
    // The comparison with the record is an exact text match, so a SHA-1 given in upper case has to
    // be lowered first.
    const QString expected = sha1.toLower();
    if (vouchesFor(entry))
        return entry->getSha1() == expected;
    // This reads the whole file. Recording the result is what spares later calls the same read.
    LibraryFileCheck check{entry, entry->getFullPath(), expected};
    check.check();
    check.record(cache);
    return check.matches;
}

}  // namespace

// The base must not be null, and the vendor downloads are shared with it, not cloned. A new field
// that affects paths, rules or downloads has to be added here, or the copy loses it: without
// m_fromInstanceFile, for instance, a copy could replace shared files that getDownloads otherwise
// leaves alone.
Library::Ptr Library::limitedCopy(const Ptr& base)
{
    auto copy = std::make_shared<Library>();
    copy->m_name = base->m_name;
    copy->m_repositoryUrl = base->m_repositoryUrl;
    copy->m_hint = base->m_hint;
    copy->m_absoluteUrl = base->m_absoluteUrl;
    copy->m_extractExcludes = base->m_extractExcludes;
    copy->m_nativeClassifiers = base->m_nativeClassifiers;
    copy->m_rules = base->m_rules;
    copy->m_storagePrefix = base->m_storagePrefix;
    copy->m_vendorDownloads = base->m_vendorDownloads;
    copy->m_fileName = base->m_fileName;
    copy->m_fromInstanceFile = base->m_fromInstanceFile;
    return copy;
}

bool Library::isActive(const RuntimeContext& runtimeContext) const
{
    if (!m_rules.isEmpty()) {
        // The last rule that applies wins, and with none applying the library is refused. With
        // "allow" for all systems followed by "disallow" for osx, Linux ends at Allow and macOS at
        // Disallow.
        Rule::Action outcome = Rule::Action::Disallow;
        for (const Rule& rule : m_rules) {
            const bool applies = !rule.os || runtimeContext.matchesPlatform(rule.os->name);
            if (applies && rule.action != Rule::Action::Unspecified)
                outcome = rule.action;
        }
        if (!isNative())
            return outcome == Rule::Action::Allow;
        if (outcome != Rule::Action::Allow)
            return false;
    } else if (!isNative()) {
        return true;
    }
    // Natives need more than permission: without a classifier for this runtime there is no file to
    // use.
    return !getCompatibleNative(runtimeContext).isNull();
}

QString Library::getCompatibleNative(const RuntimeContext& runtimeContext) const
{
    // The exact platform entry goes first, so that a more specific build wins over the one listed
    // under the bare system name.
    const auto exact = m_nativeClassifiers.constFind(runtimeContext.platformClassifier());
    if (exact != m_nativeClassifiers.constEnd())
        return exact.value();
    // An entry under the bare system name is taken to be an x86 build. On another architecture a
    // library with only such an entry has no fitting native.
    if (runtimeContext.isX86()) {
        const auto bare = m_nativeClassifiers.constFind(runtimeContext.osName);
        if (bare != m_nativeClassifiers.constEnd())
            return bare.value();
    }
    return QString();
}

GradleSpecifier Library::nameForRuntime(const RuntimeContext& runtimeContext) const
{
    GradleSpecifier name = m_name;
    const QString classifier = getCompatibleNative(runtimeContext);
    // The test is for null, the sign getCompatibleNative gives for no match. The placeholder keeps
    // the path from looking like that of the plain jar.
    name.setClassifier(classifier.isNull() ? QStringLiteral("INVALID") : classifier);
    return name;
}

QString Library::filename(const RuntimeContext& runtimeContext) const
{
    // An explicit file name wins for natives too, so it hides the classifier.
    if (!m_fileName.isEmpty())
        return m_fileName;
    if (!isNative())
        return m_name.getFileName();
    return nameForRuntime(runtimeContext).getFileName();
}

QString Library::storageSuffix(const RuntimeContext& runtimeContext) const
{
    // The override replaces only the last segment; the folders still come from the coordinate. For
    // an invalid coordinate the result is empty, even with an override.
    if (isNative())
        return nameForRuntime(runtimeContext).storagePath(m_fileName);
    return m_name.storagePath(m_fileName);
}

bool Library::hasSafePaths() const
{
    if (!m_name.hasSafeParts() || !isSafeFileName(m_fileName))
        return false;
    // Native classifiers become a part of the file name.
    for (const QString& classifier : m_nativeClassifiers)
        if (!isSafeFileName(classifier))
            return false;
    return true;
}

QString Library::absolutePath(const QString& relativePath, bool isLocal, const QString& overridePath) const
{
    const QString cleaned = FS::RemoveInvalidPathChars(relativePath);
    const QString storage = FS::PathCombine(m_storagePrefix.isEmpty() ? QStringLiteral("libraries/") : m_storagePrefix, cleaned);
    // A local file is looked for directly in the override folder, by its bare name:
    // "org/ow2/asm/asm/9.6/asm-9.6.jar" becomes "asm-9.6.jar" there. Without an override folder a
    // local library uses the storage path like any other.
    if (isLocal && !overridePath.isEmpty())
        return QFileInfo(FS::PathCombine(overridePath, QFileInfo(storage).fileName())).absoluteFilePath();
    return QFileInfo(storage).absoluteFilePath();
}

// The lists are appended to, not cleared, so one set can gather the files of many libraries. The
// rules are not consulted here; a caller that wants only active libraries has to ask isActive
// itself.
void Library::getApplicableFiles(const RuntimeContext& runtimeContext,
                                 QStringList& jar,
                                 QStringList& native,
                                 QStringList& native32,
                                 QStringList& native64,
                                 const QString& overridePath) const
{
    if (!hasSafePaths()) {
        qWarning() << "Skipping library" << m_name.serialize() << "because its path would leave the libraries folder";
        return;
    }
    const bool isLocal = m_hint == QLatin1String("local");
    const QString raw = storageSuffix(runtimeContext);
    if (isNative()) {
        // The word size of the runtime is not decided here: "natives-windows-${arch}" puts one
        // path in each of the two lists, and the caller picks.
        if (raw.contains(kArchPlaceholder)) {
            native32.append(absolutePath(QString(raw).replace(kArchPlaceholder, QStringLiteral("32")), isLocal, overridePath));
            native64.append(absolutePath(QString(raw).replace(kArchPlaceholder, QStringLiteral("64")), isLocal, overridePath));
        } else {
            native.append(absolutePath(raw, isLocal, overridePath));
        }
    } else {
        jar.append(absolutePath(raw, isLocal, overridePath));
    }
}

// Callers check hasSafePaths before this, as nothing here does. A file can be left out silently or
// with a debug message, so no visit does not mean an error.
void Library::forEachStoredFile(const RuntimeContext& runtimeContext, const StoredFileVisitor& visit) const
{
    const QString raw = storageSuffix(runtimeContext);
    // Vendor downloads, when set, are the only source: a classifier or artifact missing from them
    // is skipped, not looked up at the repository address.
    if (m_vendorDownloads) {
        if (isNative()) {
            const QString classifier = getCompatibleNative(runtimeContext);
            // This has to come before any visit, because raw already carries the "INVALID"
            // placeholder in this case.
            if (classifier.isNull()) {
                qDebug() << "Ignoring native library" << m_name.serialize() << "because it has no classifier for current OS";
                return;
            }
            if (classifier.contains(kArchPlaceholder)) {
                for (const QString& bits : {QStringLiteral("32"), QStringLiteral("64")}) {
                    // The download is looked up under the finished classifier, and the path gets
                    // the same replacement so that both name the same file. The replacement works
                    // on copies, as replace changes its string in place.
                    const auto info = m_vendorDownloads->getDownloadInfo(QString(classifier).replace(kArchPlaceholder, bits));
                    if (info)
                        visit(QString(raw).replace(kArchPlaceholder, bits), info->url, info->sha1);
                }
            } else if (const auto info = m_vendorDownloads->getDownloadInfo(classifier)) {
                visit(raw, info->url, info->sha1);
            }
        } else if (m_vendorDownloads->artifact) {
            visit(raw, m_vendorDownloads->artifact->url, m_vendorDownloads->artifact->sha1);
        } else {
            qDebug() << "Ignoring java library" << m_name.serialize() << "because it has no artifact";
        }
        return;
    }

    // An absolute address is used as it stands; otherwise the storage path is appended to the
    // repository, or to the default base when none is set. The repository may lack its final
    // slash, but the default base must bring its own.
    QString location;
    if (!m_absoluteUrl.isEmpty())
        location = m_absoluteUrl;
    else if (m_repositoryUrl.isEmpty())
        location = BuildConfig.libraryBaseUrl + raw;
    else if (m_repositoryUrl.endsWith(QLatin1Char('/')))
        location = m_repositoryUrl + raw;
    else
        location = m_repositoryUrl + QLatin1Char('/') + raw;

    // No SHA-1 is known on this route, so the visitors get an empty one and no content check
    // follows.
    if (raw.contains(kArchPlaceholder)) {
        for (const QString& bits : {QStringLiteral("32"), QStringLiteral("64")})
            visit(QString(raw).replace(kArchPlaceholder, bits), QString(location).replace(kArchPlaceholder, bits), QString());
    } else {
        visit(raw, location, QString());
    }
}

QList<Net::NetRequest::Ptr> Library::getDownloads(const RuntimeContext& runtimeContext,
                                                  std::shared_ptr<HttpMetaCache> cache,
                                                  QStringList& failedLocalFiles,
                                                  const QString& overridePath) const
{
    QList<Net::NetRequest::Ptr> out;
    if (!hasSafePaths()) {
        qWarning() << "Not downloading library" << m_name.serialize() << "because its path would leave the libraries folder";
        return out;
    }
    const bool stale = m_hint == QLatin1String("always-stale");
    const bool local = m_hint == QLatin1String("local");

    // A return inside this visitor ends the work for one file only; the others are still visited.
    forEachStoredFile(runtimeContext, [&](const QString& storage, const QString& url, const QString& sha1) {
        if (local) {
            const QString localPath = FS::PathCombine(overridePath, QFileInfo(storage).fileName());
            if (!QFileInfo::exists(localPath))
                failedLocalFiles.append(localPath);
            return;
        }
        // Tested after the local case, so that missing local files are reported even without a
        // cache.
        if (!cache)
            return;
        Net::NetRequest::Options options = Net::NetRequest::Option::EternalEntry;
        // The next test must come before anything marks the entry stale. A record without a SHA-1
        // also differs from the stored one, so it too leaves a checked file alone.
        MetaEntry::Ptr entry = cache->resolveEntry(QStringLiteral("libraries"), storage);
        // A file another record fetched and checked serves other instances too: what a component
        // of this instance's own names never replaces it.
        if (m_fromInstanceFile && vouchesFor(entry) && entry->getSha1() != sha1.toLower())
            return;
        // The folder is shared: a file another record fetched serves this one only once it was
        // checked against this record's SHA-1. Otherwise it is asked for in full, since an answer
        // that it did not change would keep it unchecked.
        const bool trusted = sha1.isEmpty() || entry->isStale() || isCheckedAgainst(*cache, entry, sha1);
        if (!trusted) {
            // Without this mark a fresh but refused file would leave at the isStale test below and
            // never be fetched.
            entry->setStale(true);
            entry->setETag(QString());
            entry->setRemoteChangedTimestamp(QString());
        }
        // "always-stale" asks again on each call. The fallback to the local copy is withheld from
        // a file that has just failed its SHA-1.
        if (stale) {
            entry->setStale(true);
            if (trusted)
                options |= Net::NetRequest::Option::KeepLocalOnFailure;
        } else if (!entry->isStale()) {
            return;
        }
        auto download = Net::ApiDownload::makeCached(QUrl(url), entry, Net::Resend::Safe, options);
        // The expected SHA-1 is checked on the downloaded bytes as well, since the tests above
        // only concern the file already there.
        if (!sha1.isEmpty()) {
            download->addValidator(new Net::ChecksumValidator(QCryptographicHash::Sha1, sha1));
            qDebug() << "Checksummed Download for:" << m_name.serialize() << "storage:" << storage << "url:" << url
                     << "expected sha1:" << sha1;
        } else {
            qDebug() << "Download for:" << m_name.serialize() << "storage:" << storage << "url:" << url;
        }
        out.append(download);
    });
    return out;
}

// The condition mirrors the early return in getDownloads and has to change along with it. Files
// for which the record names no SHA-1 are left out, because no other bytes were asked for.
QStringList Library::sharedFilesKept(const RuntimeContext& runtimeContext, HttpMetaCache& cache) const
{
    QStringList kept;
    if (!m_fromInstanceFile || !hasSafePaths() || m_hint == QLatin1String("local"))
        return kept;
    forEachStoredFile(runtimeContext, [&](const QString& storage, const QString&, const QString& sha1) {
        if (sha1.isEmpty())
            return;
        const MetaEntry::Ptr entry = cache.resolveEntry(QStringLiteral("libraries"), storage);
        if (vouchesFor(entry) && entry->getSha1() != sha1.toLower())
            kept.append(entry->getFullPath());
    });
    return kept;
}

// Whether the record comes from an instance file plays no part here, so a present file that
// sharedFilesKept names is listed as failing too.
QStringList Library::filesFailingChecksum(const RuntimeContext& runtimeContext, HttpMetaCache& cache, QList<LibraryFileCheck>* unread) const
{
    QStringList failing;
    // A "local" library is the user's own file, never fetched and never checked.
    if (!hasSafePaths() || m_hint == QLatin1String("local"))
        return failing;
    forEachStoredFile(runtimeContext, [&](const QString& storage, const QString&, const QString& sha1) {
        if (sha1.isEmpty())
            return;
        const MetaEntry::Ptr entry = cache.resolveEntry(QStringLiteral("libraries"), storage);
        // A missing file is the caller's to find; a present one serves only as a download would let it.
        const QString path = entry->getFullPath();
        if (!QFileInfo(path).isFile())
            return;
        // With unread given, the caller takes over the slow part: it has to run and record these
        // checks itself, and the returned list covers only files judged by their records. The
        // SHA-1 is lowered here as isCheckedAgainst would do.
        if (unread && !vouchesFor(entry))
            unread->append(LibraryFileCheck{entry, path, sha1.toLower()});
        else if (!isCheckedAgainst(cache, entry, sha1))
            failing.append(path);
    });
    return failing;
}
