#pragma once

#include <QCryptographicHash>
#include <QString>

#include "Validator.h"

namespace Net {

// Hashes the body on its way through and compares the digest at the end. An empty expectation accepts
// any body; the digest is still computed, which is how the cache learns a file's MD5.
class ChecksumValidator : public Validator {
public:
    // The expected digest as hexadecimal text (letter case does not matter; other characters are skipped).
    ChecksumValidator(QCryptographicHash::Algorithm algorithm, const QString& expectedHex = QString());
    // The expected digest as raw bytes.
    ChecksumValidator(QCryptographicHash::Algorithm algorithm, const QByteArray& expectedRaw);

    bool init(QNetworkRequest& request) override;
    bool write(QByteArray& data) override;
    bool abort() override;
    bool validate(QNetworkReply& reply) override;

    QByteArray hash() const { return m_hash.result(); }
    QByteArray expected() const { return m_expected; }
    void setExpected(const QByteArray& expectedRaw) { m_expected = expectedRaw; }

private:
    QCryptographicHash m_hash;
    QByteArray m_expected;
};

}  // namespace Net
