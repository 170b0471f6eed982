#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <optional>

namespace Java {

// The expected digest of a runtime download. A runtime is code that will run: it is only ever
// downloaded against a digest that can actually be checked.
struct DownloadChecksum {
    QCryptographicHash::Algorithm algorithm = QCryptographicHash::Sha1;
    QByteArray digest;  // raw bytes

    // "sha256" in any letter case is SHA-256, any other type SHA-1. None (with the reason, for the
    // user) when either text is empty or the hash is not a whole digest of that algorithm in
    // hexadecimal.
    static std::optional<DownloadChecksum> fromMetadata(const QString& type, const QString& hash, QString* error);
    // A SHA-1 given as hexadecimal text, as runtime manifests list them; none unless it is one.
    static std::optional<DownloadChecksum> sha1(const QString& hex);
};

}  // namespace Java
