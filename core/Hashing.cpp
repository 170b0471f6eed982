#include "Hashing.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QIODevice>
#include <memory>
#include <optional>
#include <vector>

#include <openssl/evp.h>

#include "Murmur2.h"
#include "QIODeviceReader.h"

namespace Hashing {

namespace {

constexpr qint64 readBufferSize = 1024 * 1024;

struct EvpContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Streams the device into an incremental digest. False when a read fails or stops short.
template <typename Update>
bool feed(QIODevice* device, Update&& update)
{
    std::vector<char> buffer(readBufferSize);
    for (;;) {
        const qint64 read = device->read(buffer.data(), readBufferSize);
        if (read < 0)
            return false;
        if (read == 0)
            break;
        update(buffer.data(), static_cast<size_t>(read));
    }
    return device->isSequential() || device->atEnd();
}

const EVP_MD* evpDigest(Algorithm algorithm)
{
    switch (algorithm) {
        case Algorithm::Md5:
            return EVP_md5();
        case Algorithm::Sha256:
            return EVP_sha256();
        case Algorithm::Sha512:
            return EVP_sha512();
        default:
            return EVP_sha1();
    }
}

// OpenSSL's digests use the processor's hashing instructions where it has them.
std::optional<QByteArray> evpHash(QIODevice* device, Algorithm algorithm)
{
    std::unique_ptr<EVP_MD_CTX, EvpContextDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), evpDigest(algorithm), nullptr) != 1)
        return std::nullopt;
    bool updated = true;
    const bool complete =
        feed(device, [&](const char* data, size_t length) { updated = updated && EVP_DigestUpdate(context.get(), data, length) == 1; });
    if (!complete || !updated)
        return std::nullopt;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length));
}

// MD4 is only in OpenSSL's legacy provider, so it comes from Qt.
std::optional<QByteArray> md4Hash(QIODevice* device)
{
    QCryptographicHash digest(QCryptographicHash::Md4);
    if (!feed(device, [&](const char* data, size_t length) { digest.addData(QByteArrayView(data, static_cast<qsizetype>(length))); }))
        return std::nullopt;
    return digest.result();
}

}  // namespace

Algorithm algorithmFromString(const QString& name)
{
    static const char* const names[] = {"md4", "md5", "sha1", "sha256", "sha512", "murmur2"};
    for (int i = 0; i < 6; i++)
        if (name == QLatin1String(names[i]))
            return static_cast<Algorithm>(i);
    return Algorithm::Unknown;
}

QString hash(QIODevice* device, Algorithm algorithm)
{
    if (!device)
        return {};
    if (!device->isOpen() && !device->open(QIODevice::ReadOnly))
        return {};

    QString result;
    switch (algorithm) {
        case Algorithm::Unknown:
            break;
        case Algorithm::Murmur2: {
            QIODeviceReader reader(device);
            if (const auto fingerprint = Murmur2::hash(&reader))
                result = QString::number(*fingerprint);
            else
                qCritical() << "Failed to read JAR to create hash!";
            break;
        }
        default: {
            // Values outside the enumeration digest as SHA-1.
            const auto digest = algorithm == Algorithm::Md4 ? md4Hash(device) : evpHash(device, algorithm);
            // A digest of only part of the file would pass for a wrong file's, so none is given.
            if (digest)
                result = QString::fromLatin1(digest->toHex());
            else
                qCritical() << "Failed to read JAR to create hash!";
            break;
        }
    }
    device->close();
    return result;
}

}  // namespace Hashing
