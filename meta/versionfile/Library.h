#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "GradleSpecifier.h"
#include "MojangDownloadInfo.h"
#include "NetRequest.h"
#include "Rule.h"
#include "RuntimeContext.h"

class HttpMetaCache;
struct LibraryFileCheck;

// One file a component asks for: a class-path library, a bundle of natives, a Maven file, a jar
// mod, a mod or the game jar. Filled once by a reader (or by the code that composes it) and read
// afterwards; the launch profile works on limited copies.
class Library {
public:
    using Ptr = std::shared_ptr<Library>;

    Library() = default;
    explicit Library(const QString& name) : m_name(name) {}

    // A copy with the identity, location, rule and native fields only: the display name and the
    // apply flags keep their defaults.
    static Ptr limitedCopy(const Ptr& base);

    // Whether the rules let the library be used on this runtime and, for natives, whether one fits it.
    bool isActive(const RuntimeContext& runtimeContext) const;
    bool isNative() const { return !m_nativeClassifiers.isEmpty(); }
    // The native classifier for this runtime; a null string when none fits.
    QString getCompatibleNative(const RuntimeContext& runtimeContext) const;
    QString filename(const RuntimeContext& runtimeContext) const;
    // The path below the storage folder; natives carry their classifier, or "INVALID" when none fits.
    QString storageSuffix(const RuntimeContext& runtimeContext) const;

    // Whether the coordinate and the file name can only name files below the storage folder. A
    // library that fails this contributes no files and no downloads.
    bool hasSafePaths() const;

    // Appends the absolute paths of the files this library contributes on this runtime.
    void getApplicableFiles(const RuntimeContext& runtimeContext,
                            QStringList& jar,
                            QStringList& native,
                            QStringList& native32,
                            QStringList& native64,
                            const QString& overridePath) const;

    // The requests that bring this library's files up to date; a "local" library only reports its
    // missing files in failedLocalFiles.
    QList<Net::NetRequest::Ptr> getDownloads(const RuntimeContext& runtimeContext,
                                             std::shared_ptr<HttpMetaCache> cache,
                                             QStringList& failedLocalFiles,
                                             const QString& overridePath) const;

    // The files of this library already in the shared folder that its SHA-1s refuse, judged as
    // getDownloads judges whether one may serve without being fetched again. Missing files are not
    // listed; "local" libraries and files without a SHA-1 are never refused. A file no fresh record
    // vouches for is read here, or, with unread given, left there for the caller to read.
    QStringList filesFailingChecksum(const RuntimeContext& runtimeContext,
                                     HttpMetaCache& cache,
                                     QList<LibraryFileCheck>* unread = nullptr) const;

    const GradleSpecifier& rawName() const { return m_name; }
    void setRawName(const GradleSpecifier& name) { m_name = name; }

    QString repositoryURL() const { return m_repositoryUrl; }
    void setRepositoryURL(const QString& url) { m_repositoryUrl = url; }
    QString absoluteUrl() const { return m_absoluteUrl; }
    void setAbsoluteUrl(const QString& url) { m_absoluteUrl = url; }
    QString fileName() const { return m_fileName; }
    void setFilename(const QString& fileName) { m_fileName = fileName; }
    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString& displayName) { m_displayName = displayName; }
    QString hint() const { return m_hint; }
    void setHint(const QString& hint) { m_hint = hint; }
    QString storagePrefix() const { return m_storagePrefix; }
    void setStoragePrefix(const QString& prefix) { m_storagePrefix = prefix; }

    bool applyExcludes() const { return m_applyExcludes; }
    void setApplyExcludes(bool apply) { m_applyExcludes = apply; }
    const QStringList& extractExcludes() const { return m_extractExcludes; }
    void setExtractExcludes(const QStringList& excludes) { m_extractExcludes = excludes; }

    const QMap<QString, QString>& nativeClassifiers() const { return m_nativeClassifiers; }
    void setNativeClassifiers(const QMap<QString, QString>& classifiers) { m_nativeClassifiers = classifiers; }

    bool applyRules() const { return m_applyRules; }
    void setApplyRules(bool apply) { m_applyRules = apply; }
    const QList<Rule>& rules() const { return m_rules; }
    void setRules(const QList<Rule>& rules) { m_rules = rules; }

    // Whether the record comes from a component file of the instance's own, not from the metadata.
    // Such a record never replaces a file of the shared folder that another record fetched and
    // checked against a SHA-1 of its own: other instances use it. getDownloads leaves such a file
    // as it is.
    bool isFromInstanceFile() const { return m_fromInstanceFile; }
    void setFromInstanceFile(bool from) { m_fromInstanceFile = from; }
    // The files it so keeps although its SHA-1s name other bytes; empty for a record from the metadata.
    QStringList sharedFilesKept(const RuntimeContext& runtimeContext, HttpMetaCache& cache) const;

    MojangLibraryDownloadInfo::Ptr vendorDownloads() const { return m_vendorDownloads; }
    void setMojangDownloadInfo(MojangLibraryDownloadInfo::Ptr info) { m_vendorDownloads = std::move(info); }

private:
    // Visits each file of this library for the runtime: its path below the storage folder, its
    // address and its SHA-1 (empty when none is known).
    using StoredFileVisitor = std::function<void(const QString& storage, const QString& url, const QString& sha1)>;
    void forEachStoredFile(const RuntimeContext& runtimeContext, const StoredFileVisitor& visit) const;

    QString absolutePath(const QString& relativePath, bool isLocal, const QString& overridePath) const;
    GradleSpecifier nameForRuntime(const RuntimeContext& runtimeContext) const;

    GradleSpecifier m_name;
    QString m_repositoryUrl;
    QString m_absoluteUrl;
    QString m_fileName;
    QString m_displayName;
    QString m_hint;
    QString m_storagePrefix;
    bool m_applyExcludes = false;
    QStringList m_extractExcludes;
    QMap<QString, QString> m_nativeClassifiers;
    bool m_applyRules = false;
    QList<Rule> m_rules;
    MojangLibraryDownloadInfo::Ptr m_vendorDownloads;
    bool m_fromInstanceFile = false;
};
