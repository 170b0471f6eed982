#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "Validator.h"

namespace Net {

// A bound on what the in-memory answers of one task hold together. NetJob owns one and gives a part
// of it to every request it runs whose answer is collected in memory, so that the pages of a list or
// the documents of its items stay under one bound however many there are. An answer counts while its
// array holds it: one read and emptied, dropped with its request or refused frees its room at once.
// What the task keeps made of its answers (the rows of a list) it declares with keep(). Once the
// bound is passed every answer it counts is dropped, the requests still to come are refused before
// they are sent and the running ones at their next piece. Copies share the one bound.
class SharedSizeLimit {
public:
    // What the answers of one task may hold together: the pages of a list, say.
    static constexpr qint64 kListPagesLimit = 32 * 1024 * 1024;

    // reason: the refusal in words for the user.
    SharedSizeLimit(qint64 limit, QString reason);

    // For the request whose answer the array collects; owned by the sink it is added to.
    Validator* validator(std::shared_ptr<QByteArray> answer) const;
    // Counts what was kept out of answers for as long as the bound lives; false once it is passed.
    bool keep(qint64 bytes) const;
    // Passes the bound at once, with its own reason (too many items, say).
    void pass(const QString& reason) const;

    bool passed() const;
    QString reason() const;
    void setReason(QString reason) const;
    qint64 limit() const;
    // What the answers hold now, with what was kept.
    qint64 held() const;
    // Called once, when the bound is passed.
    void setWhenPassed(std::function<void()> callback) const;

private:
    struct Budget;
    class PartValidator;
    std::shared_ptr<Budget> m_budget;
};

}  // namespace Net
