/*
 * Decides whether a cached file needs a transfer, and brings its record up to date afterwards.
 * initCache() works on the request before it is sent: it refuses it, ends it as a cache hit, or
 * lets it go out, with the stored validators where they can be used. finalizeCache() works on the
 * reply, copying checksums, validators and lifetime into the shared record before handing that to
 * the metacache. m_askedIfChanged links the two ends, deciding whether a 304 counts as unchanged.
 */
#include "MetaCacheSink.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include "ApplicationServices.h"
#include "HttpMetaCache.h"
#include "Logging.h"
#include "NetUtils.h"

namespace Net {

namespace {
// In seconds (604800), for replies with neither Cache-Control nor Expires.
constexpr qint64 kDefaultMaxAge = 7 * 24 * 3600;
}

// The entry must not be null. The base class is initialised first, so it reads the path before the
// entry is moved from.
MetaCacheSink::MetaCacheSink(MetaEntry::Ptr entry, bool isEternal)
    : FileSink(entry->getFullPath(), true),  // the cache index syncs before it records the file
      m_entry(std::move(entry)),
      m_md5Node(new ChecksumValidator(QCryptographicHash::Md5)),
      m_isEternal(isEternal)
{
    addValidator(m_md5Node);
}

Task::State MetaCacheSink::initCache(QNetworkRequest& request)
{
    // Tested before freshness, so that even a fresh record fails when it has no usable path.
    if (m_filename.isEmpty()) {
        m_failReason = QCoreApplication::translate("Net::Sink", "Refused to write %1 outside the cache folder of %2")
                           .arg(m_entry->getRelativeFilePath(), m_entry->getBase());
        qCCritical(taskNetLogC) << m_failReason;
        return Task::State::Failed;
    }
    if (!m_entry->isStale())
        return Task::State::Succeeded;

    // Retries and redirects use this sink again: a flag left from an earlier attempt would accept
    // a 304 to an unconditional request.
    m_askedIfChanged = false;
    // Without the file, a 304 would leave nothing to use.
    if (hasLocalData()) {
        if (!m_entry->getRemoteChangedTimestamp().isEmpty())
            request.setRawHeader("If-Modified-Since", m_entry->getRemoteChangedTimestamp().toLatin1());
        if (!m_entry->getETag().isEmpty())
            request.setRawHeader("If-None-Match", m_entry->getETag().toLatin1());
        m_askedIfChanged = !m_entry->getRemoteChangedTimestamp().isEmpty() || !m_entry->getETag().isEmpty();
    }
    return Task::State::Running;
}

bool MetaCacheSink::answersUnchanged(const QNetworkReply& reply) const
{
    return m_askedIfChanged && reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 304;
}

QString MetaCacheSink::checkedSha1() const
{
    // Called once every validator passed: an expected SHA-1 is the body's.
    for (const auto& validator : m_validators) {
        // The MD5 node is passed over by its algorithm, other kinds of validator by the cast.
        const auto* checksum = dynamic_cast<const ChecksumValidator*>(validator.get());
        if (checksum && checksum->algorithm() == QCryptographicHash::Sha1 && checksum->expectsDigest())
            return QString::fromLatin1(checksum->hash().toHex());
    }
    return {};
}

Task::State MetaCacheSink::finalizeCache(QNetworkReply& reply)
{
    const QFileInfo output(m_filename);
    if (!m_wroteAnyData && !output.isFile()) {
        // Unchanged, but the file went away since the request asked: a fresh record of a file that
        // does not exist would be a success without a file.
        m_failReason = QCoreApplication::translate("Net::Sink", "The server sent no content for %1").arg(logSafeUrl(reply.url()));
        return Task::State::Failed;
    }

    // After a 304 nothing was hashed, so the record keeps the checksums of the file it still has.
    if (m_wroteAnyData) {
        m_entry->setMD5Sum(QString::fromLatin1(m_md5Node->hash().toHex()));
        // New content: it was checked against the SHA-1 expected of it, if any, and no other.
        m_entry->setSha1(checkedSha1());
    }

    m_entry->setETag(QString::fromLatin1(reply.rawHeader("ETag")));
    if (reply.hasRawHeader("Last-Modified"))
        m_entry->setRemoteChangedTimestamp(QString::fromLatin1(reply.rawHeader("Last-Modified")));
    m_entry->setLocalChangedTimestamp(output.lastModified().toUTC().toMSecsSinceEpoch());

    if (m_isEternal) {
        qCDebug(taskMetaCacheLogC) << "Adding eternal cache entry:" << m_entry->getFullPath();
        m_entry->makeEternal(true);
    } else if (reply.hasRawHeader("Cache-Control")) {
        static const QRegularExpression maxAgeExpression(QStringLiteral("max-age=([0-9]+)"));
        const QString value = QString::fromLatin1(reply.rawHeader("Cache-Control"));
        qCDebug(taskMetaCacheLogC) << "Parsing 'Cache-Control' header with" << value;
        const QRegularExpressionMatch match = maxAgeExpression.match(value);
        // "public, max-age=3600" gives 3600; "no-cache" gives 0, even when an Expires header is
        // present.
        m_entry->setMaximumAge(match.hasMatch() ? match.captured(1).toLongLong() : 0);
    } else if (reply.hasRawHeader("Expires")) {
        const QString value = QString::fromLatin1(reply.rawHeader("Expires"));
        qCDebug(taskMetaCacheLogC) << "Parsing 'Expires' header with" << value;
        const QDateTime expires = parseHttpDate(value);
        const qint64 expiresAt = expires.isValid() ? expires.toSecsSinceEpoch() : 0;
        // A date ten minutes ahead gives 600; a past one gives a negative age, as does an
        // unreadable one, counted as 1970.
        m_entry->setMaximumAge(expiresAt - QDateTime::currentSecsSinceEpoch());
    } else {
        m_entry->setMaximumAge(kDefaultMaxAge);
    }

    if (reply.hasRawHeader("Age")) {
        const QString value = QString::fromLatin1(reply.rawHeader("Age"));
        qCDebug(taskMetaCacheLogC) << "Parsing 'Age' header with" << value;
        m_entry->setCurrentAge(value.trimmed().toLongLong());
    } else {
        m_entry->setCurrentAge(0);
    }

    m_entry->setStale(false);
    // Without services or a metacache the record is refreshed in memory only, and the request
    // still succeeds.
    if (auto* services = Tarvel::services()) {
        if (auto cache = services->metacache())
            cache->updateEntry(m_entry);
    }
    return Task::State::Succeeded;
}

}  // namespace Net
