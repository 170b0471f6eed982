/*
 * Feeds the body into a running hash and compares the digest once the body is complete. init must
 * precede the first write of each attempt, or bytes of an earlier one would stay in the digest.
 * The expectation's length is tested apart from its value, so an unusable one fails early with its
 * own reason.
 */
#include "ChecksumValidator.h"

#include <QCoreApplication>

#include "Logging.h"
#include "NetUtils.h"

namespace Net {

// Text such as "xyz" decodes to no bytes but still counts as an expectation, so it is refused and
// does not pass for "no checksum given".
ChecksumValidator::ChecksumValidator(QCryptographicHash::Algorithm algorithm, const QString& expectedHex)
    : m_algorithm(algorithm),
      m_hash(algorithm),
      m_expected(QByteArray::fromHex(expectedHex.toLatin1())),
      m_expectationGiven(!expectedHex.trimmed().isEmpty())
{
}

ChecksumValidator::ChecksumValidator(QCryptographicHash::Algorithm algorithm, const QByteArray& expectedRaw)
    : m_algorithm(algorithm), m_hash(algorithm), m_expected(expectedRaw), m_expectationGiven(!expectedRaw.isEmpty())
{
}

bool ChecksumValidator::expectationUsable()
{
    // An MD5 expectation must have 16 bytes, so a 20-byte SHA-1 digest is refused here.
    if (!m_expectationGiven || m_expected.size() == QCryptographicHash::hashLength(m_algorithm))
        return true;
    m_failureReason = QCoreApplication::translate("Net::ChecksumValidator", "the expected checksum is not a valid digest of its kind");
    qCWarning(taskNetLogC) << "Refusing a download whose expected checksum has" << m_expected.size() << "bytes instead of"
                           << QCryptographicHash::hashLength(m_algorithm);
    return false;
}

bool ChecksumValidator::init(QNetworkRequest&)
{
    m_hash.reset();
    m_failureReason.clear();
    // Refused before any byte arrives: no body could ever match.
    return expectationUsable();
}

bool ChecksumValidator::write(QByteArray& data)
{
    m_hash.addData(data);
    return true;
}

bool ChecksumValidator::abort()
{
    m_hash.reset();
    return true;
}

// Gives the verdict of validate without needing a reply, and leaves the failure reason and the log
// untouched.
bool ChecksumValidator::accepts() const
{
    if (!m_expectationGiven)
        return true;
    return m_expected.size() == QCryptographicHash::hashLength(m_algorithm) && m_hash.result() == m_expected;
}

bool ChecksumValidator::validate(QNetworkReply& reply)
{
    if (!m_expectationGiven)
        return true;
    // Tested again because setExpected may have changed the expectation since init.
    if (!expectationUsable())
        return false;
    const QByteArray actual = m_hash.result();
    if (actual != m_expected) {
        m_failureReason = QCoreApplication::translate("Net::ChecksumValidator", "the checksum of the file does not match");
        qCWarning(taskNetLogC) << "Checksum mismatch for URL:" << logSafeUrl(reply.url()) << "expected:" << m_expected.toHex()
                               << "got:" << actual.toHex();
        return false;
    }
    return true;
}

}  // namespace Net
