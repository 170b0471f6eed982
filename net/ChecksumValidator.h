#pragma once

#include <QCryptographicHash>
#include <QString>

#include "Validator.h"

namespace Net {

// Hashes the body on its way through and compares the digest at the end. An empty expectation accepts
// any body; the digest is still computed, which is how the cache learns a file's MD5. An expectation
// that is not a digest of the algorithm (wrong length, no hexadecimal digits) refuses every body.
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
    QString failureReason() const override { return m_failureReason; }
    // Hashing is most of a download's work on the request's thread; beside the file's writing it
    // costs that thread nothing.
    bool writesWithTheFile() const override { return true; }
    bool accepts() const override;
    bool onlyJudges() const override { return true; }

    QByteArray hash() const { return m_hash.result(); }
    QCryptographicHash::Algorithm algorithm() const { return m_algorithm; }
    // Whether a digest is expected, the body then passing only when it matches.
    bool expectsDigest() const { return m_expectationGiven; }
    QByteArray expected() const { return m_expected; }
    void setExpected(const QByteArray& expectedRaw)
    {
        m_expected = expectedRaw;
        m_expectationGiven = !expectedRaw.isEmpty();
    }

private:
    bool expectationUsable();

    QCryptographicHash::Algorithm m_algorithm;
    QCryptographicHash m_hash;
    QByteArray m_expected;
    // Kept apart from the decoded digest, which is empty for a text without hexadecimal digits.
    bool m_expectationGiven = false;
    QString m_failureReason;
};

}  // namespace Net
