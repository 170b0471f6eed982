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

    // Whether a file download may hand write() to the thread that writes the file, in order and never
    // at once with this validator's other calls. accepts() then judges there, before the file replaces
    // its target; validate() runs only after a refusal, back on the request's thread, to report it.
    virtual bool writesWithTheFile() const { return false; }
    virtual bool accepts() const { return true; }
    // Whether validate() does nothing but answer, so that it may run before the validators ahead of
    // it have judged. A sink hands validators to the file's writer only when all the others are so.
    virtual bool onlyJudges() const { return false; }
    // Whether a refusal says that the answer went past a size bound (which asking again cannot heal).
    virtual bool boundsTheSize() const { return false; }
};

}  // namespace Net
