#include "ChecksumValidator.h"

#include "Logging.h"
#include "NetUtils.h"

namespace Net {

ChecksumValidator::ChecksumValidator(QCryptographicHash::Algorithm algorithm, const QString& expectedHex)
    : m_hash(algorithm), m_expected(QByteArray::fromHex(expectedHex.toLatin1()))
{
}

ChecksumValidator::ChecksumValidator(QCryptographicHash::Algorithm algorithm, const QByteArray& expectedRaw)
    : m_hash(algorithm), m_expected(expectedRaw)
{
}

bool ChecksumValidator::init(QNetworkRequest&)
{
    m_hash.reset();
    return true;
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

bool ChecksumValidator::validate(QNetworkReply& reply)
{
    if (m_expected.isEmpty())
        return true;
    const QByteArray actual = m_hash.result();
    if (actual != m_expected) {
        qCWarning(taskNetLogC) << "Checksum mismatch for URL:" << logSafeUrl(reply.url()) << "expected:" << m_expected.toHex()
                               << "got:" << actual.toHex();
        return false;
    }
    return true;
}

}  // namespace Net
