#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "Task.h"
#include "Validator.h"

namespace Net {

// Where the body of a request goes. The request drives it through one attempt at a time: init, write
// for each chunk, then finalize when the reply ended well or abort when it did not. The answers are
// task states: init gives Running to go on, Succeeded when no transfer is needed, Failed to stop;
// write gives Running or Failed; finalize gives Succeeded or Failed. failReason says why.
// A sink given a completion handler may also answer finalize with Running: it then finishes in the
// background and calls the handler, on the context's thread, with Succeeded or Failed. An abort in the
// meantime answers Succeeded when that finishing was already done (the file is in place).
class Sink {
public:
    using Completion = std::function<void(Task::State)>;

    virtual ~Sink() = default;

    void setCompletion(QObject* context, Completion completion)
    {
        m_completionContext = context;
        m_completion = std::move(completion);
    }

    virtual Task::State init(QNetworkRequest& request) = 0;
    virtual Task::State write(QByteArray& data) = 0;
    virtual Task::State abort() = 0;
    virtual Task::State finalize(QNetworkReply& reply) = 0;
    // Whether usable data from before is at hand (a request may then accept a network failure).
    virtual bool hasLocalData() = 0;

    // Takes ownership of the validator.
    void addValidator(Validator* validator)
    {
        if (validator)
            m_validators.append(std::shared_ptr<Validator>(validator));
    }

    QString failReason() const { return m_failReason; }
    // The last refusal was of an answer past a size bound.
    bool failedAsTooLarge() const { return m_tooLarge; }

protected:
    bool refusedBy(const Validator& validator)
    {
        m_validatorReason = validator.failureReason();
        m_tooLarge = validator.boundsTheSize();
        return false;
    }
    bool initAllValidators(QNetworkRequest& request)
    {
        m_tooLarge = false;
        for (const auto& validator : m_validators) {
            if (!validator->init(request))
                return refusedBy(*validator);
        }
        return true;
    }
    // Those that write with the file are left out where the file's writer feeds them.
    bool writeAllValidators(QByteArray& data, bool leaveOutFileValidators = false)
    {
        for (const auto& validator : m_validators) {
            if (leaveOutFileValidators && validator->writesWithTheFile())
                continue;
            if (!validator->write(data))
                return refusedBy(*validator);
        }
        return true;
    }
    bool abortAllValidators()
    {
        bool ok = true;
        for (const auto& validator : m_validators)
            ok = validator->abort() && ok;
        return ok;
    }
    bool finalizeAllValidators(QNetworkReply& reply, bool leaveOutFileValidators = false)
    {
        for (const auto& validator : m_validators) {
            if (leaveOutFileValidators && validator->writesWithTheFile())
                continue;
            if (!validator->validate(reply))
                return refusedBy(*validator);
        }
        return true;
    }

    // The general text of a validator refusal, followed by the refusing validator's own reason. A
    // size bound is named alone: where the answer was stopped says nothing to the user.
    QString validatorFailure(const QString& general) const
    {
        if (m_tooLarge) {
            return m_validatorReason.isEmpty() ? QCoreApplication::translate("Net::Sink", "The answer is larger than the program takes.")
                                               : m_validatorReason;
        }
        return m_validatorReason.isEmpty() ? general : general + QStringLiteral(": ") + m_validatorReason;
    }

    QList<std::shared_ptr<Validator>> m_validators;
    QString m_validatorReason;
    QString m_failReason;
    bool m_tooLarge = false;
    QObject* m_completionContext = nullptr;
    Completion m_completion;
};

}  // namespace Net
