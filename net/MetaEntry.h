#pragma once

#include <QString>
#include <memory>

// One record of the HTTP cache: where a downloaded file lies, its MD5, the validators the server gave
// for it and how long it may be used without asking the server again. Shared by the cache, the caller
// that resolved it and the download that refreshes it, so a change made by one is seen by all.
class MetaEntry {
public:
    using Ptr = std::shared_ptr<MetaEntry>;

    MetaEntry() = default;

    bool isStale() const { return m_stale; }
    // Marking a fresh record stale makes the next download ask the server (conditionally when the file
    // and the server's validators are known).
    void setStale(bool stale) { m_stale = stale; }

    // The base folder joined with the relative path; empty when the base is unknown or the relative path
    // would lead out of the base folder.
    QString getFullPath() const;

    QString getBase() const { return m_baseId; }
    QString getBasePath() const { return m_basePath; }
    QString getRelativeFilePath() const { return m_relativePath; }

    QString getRemoteChangedTimestamp() const { return m_remoteChangedTimestamp; }
    void setRemoteChangedTimestamp(const QString& timestamp) { m_remoteChangedTimestamp = timestamp; }
    qint64 getLocalChangedTimestamp() const { return m_localChangedTimestamp; }
    void setLocalChangedTimestamp(qint64 timestamp) { m_localChangedTimestamp = timestamp; }

    QString getETag() const { return m_etag; }
    void setETag(const QString& etag) { m_etag = etag; }
    QString getMD5Sum() const { return m_md5sum; }
    void setMD5Sum(const QString& md5sum) { m_md5sum = md5sum; }
    // The SHA-1 the file was checked against when it came in (lower-case hexadecimal), empty when none
    // was: a record declaring a SHA-1 trusts a shared file only when it is the same.
    QString getSha1() const { return m_sha1; }
    void setSha1(const QString& sha1) { m_sha1 = sha1; }

    qint64 getCurrentAge() const { return m_currentAge; }
    void setCurrentAge(qint64 age) { m_currentAge = age; }
    qint64 getMaximumAge() const { return m_maxAge; }
    void setMaximumAge(qint64 age) { m_maxAge = age; }
    bool isEternal() const { return m_isEternal; }
    void makeEternal(bool eternal) { m_isEternal = eternal; }

private:
    friend class HttpMetaCache;

    QString m_baseId;
    QString m_basePath;
    QString m_relativePath;
    QString m_md5sum;
    QString m_sha1;
    QString m_etag;
    qint64 m_localChangedTimestamp = 0;
    QString m_remoteChangedTimestamp;
    qint64 m_currentAge = 0;
    qint64 m_maxAge = 0;
    bool m_isEternal = false;
    bool m_stale = true;
};
