#include "DownloadChecksum.h"

#include <QCoreApplication>

namespace Java {

namespace {

// Only exactly the digest's length in hexadecimal digits: the decoder would skip anything else,
// and an empty digest would accept any body.
std::optional<QByteArray> decodeDigest(const QString& hex, QCryptographicHash::Algorithm algorithm)
{
    const int length = QCryptographicHash::hashLength(algorithm);
    if (hex.size() != 2 * length)
        return std::nullopt;
    for (const QChar c : hex) {
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')) && !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            return std::nullopt;
    }
    return QByteArray::fromHex(hex.toLatin1());
}

}  // namespace

std::optional<DownloadChecksum> DownloadChecksum::fromMetadata(const QString& type, const QString& hash, QString* error)
{
    if (type.isEmpty() || hash.isEmpty()) {
        if (error)
            *error = QCoreApplication::translate("Java::DownloadChecksum",
                                                 "The Java download has no checksum, so it cannot be checked. It was not installed.");
        return std::nullopt;
    }
    DownloadChecksum checksum;
    checksum.algorithm =
        type.compare(QLatin1String("sha256"), Qt::CaseInsensitive) == 0 ? QCryptographicHash::Sha256 : QCryptographicHash::Sha1;
    const auto digest = decodeDigest(hash, checksum.algorithm);
    if (!digest) {
        if (error)
            *error = QCoreApplication::translate("Java::DownloadChecksum", "The checksum of the Java download is not a valid %1 digest.")
                         .arg(checksum.algorithm == QCryptographicHash::Sha256 ? QStringLiteral("SHA-256") : QStringLiteral("SHA-1"));
        return std::nullopt;
    }
    checksum.digest = *digest;
    return checksum;
}

std::optional<DownloadChecksum> DownloadChecksum::sha1(const QString& hex)
{
    const auto digest = decodeDigest(hex, QCryptographicHash::Sha1);
    if (!digest)
        return std::nullopt;
    return DownloadChecksum{QCryptographicHash::Sha1, *digest};
}

}  // namespace Java
