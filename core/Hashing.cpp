#include "Hashing.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QIODevice>
#include <algorithm>
#include <memory>
#include <optional>

#include <openssl/evp.h>

#include "Murmur2.h"
#include "QIODeviceReader.h"

namespace Hashing {

namespace {

constexpr qint64 readBufferSize = 1024 * 1024;
constexpr qint64 minimumBufferSize = 64 * 1024;

struct EvpContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Streams the device into an incremental digest. False when a read fails or stops short.
template <typename Update>
bool feed(QIODevice* device, Update&& update)
{
    // Most files hashed are small metadata files: a buffer of about their size, left
    // uninitialised, spares them the clearing and first touch of a whole megabyte. Not below
    // a floor, for the files that say they are empty or grow while being read.
    const qint64 remaining = device->isSequential() ? readBufferSize : device->size() - device->pos();
    const qint64 bufferSize = std::clamp<qint64>(remaining + 1, minimumBufferSize, readBufferSize);
    const auto buffer = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(bufferSize));
    for (;;) {
        const qint64 read = device->read(buffer.get(), bufferSize);
        if (read < 0)
            return false;
        if (read == 0)
            break;
        update(buffer.get(), static_cast<size_t>(read));
    }
    return device->isSequential() || device->atEnd();
}

const EVP_MD* legacyDigest(Algorithm algorithm)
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

// Fetched once per program: with the built-in objects every digest would look its
// implementation up again in the providers, which costs more than hashing a small file.
const EVP_MD* evpDigest(Algorithm algorithm)
{
    struct Fetched {
        EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
        EVP_MD* sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
        EVP_MD* sha256 = EVP_MD_fetch(nullptr, "SHA2-256", nullptr);
        EVP_MD* sha512 = EVP_MD_fetch(nullptr, "SHA2-512", nullptr);
    };
    static const Fetched fetched;
    const EVP_MD* digest = nullptr;
    switch (algorithm) {
        case Algorithm::Md5:
            digest = fetched.md5;
            break;
        case Algorithm::Sha256:
            digest = fetched.sha256;
            break;
        case Algorithm::Sha512:
            digest = fetched.sha512;
            break;
        default:
            digest = fetched.sha1;
            break;
    }
    return digest ? digest : legacyDigest(algorithm);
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
