#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>

namespace Net {

// Watches a body as it streams through a sink and judges it at the end. False means refusal.
// Owned by the sink it was added to (shared, so one validator may be kept by its creator too).
class Validator {
public:
    virtual ~Validator() = default;

    virtual bool init(QNetworkRequest& request) = 0;
    virtual bool write(QByteArray& data) = 0;
    virtual bool abort() = 0;
    virtual bool validate(QNetworkReply& reply) = 0;
    // Why the last refusal happened, in words for the user; empty when there is nothing to add.
    virtual QString failureReason() const { return QString(); }
};

}  // namespace Net
