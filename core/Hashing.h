#pragma once

#include <QString>

class QIODevice;

// Digests of files as remote services compare them: lower-case hexadecimal for the
// cryptographic ones, an unsigned decimal number for the Murmur2 fingerprint.
namespace Hashing {

enum class Algorithm { Md4 = 0, Md5 = 1, Sha1 = 2, Sha256 = 3, Sha512 = 4, Murmur2 = 5, Unknown = 6 };

// Exact, case-sensitive names: "md4", "md5", "sha1", "sha256", "sha512", "murmur2".
Algorithm algorithmFromString(const QString& name);

// Digests the whole device on the calling thread, opening it read-only when it is not
// open and closing it afterwards. Empty when the device cannot be opened or read to the
// end, or for an unknown algorithm.
QString hash(QIODevice* device, Algorithm algorithm);

}  // namespace Hashing
