#include "SharedSizeLimit.h"

namespace Net {

struct SharedSizeLimit::Budget {
    qint64 limit = 0;
    // At least what the answers hold: it grows with every piece and is brought down to what the arrays
    // really hold only when it would pass the limit, so that a piece costs no walk over every answer.
    qint64 counted = 0;
    qint64 kept = 0;
    bool passed = false;
    QString reason;
    QList<std::weak_ptr<QByteArray>> answers;
    std::function<void()> whenPassed;

    qint64 recount()
    {
        qint64 total = kept;
        answers.removeIf([&total](const std::weak_ptr<QByteArray>& weak) {
            const auto answer = weak.lock();
            if (!answer)
                return true;
            total += answer->size();
            return false;
        });
        counted = total;
        return total;
    }
    // Whether more bytes fit beside what is held.
    bool take(qint64 more)
    {
        if (passed)
            return false;
        if (counted + more > limit && recount() + more > limit) {
            fail(QString());
            return false;
        }
        counted += more;
        return true;
    }
    void fail(const QString& ownReason)
    {
        if (passed)
            return;
        passed = true;
        if (!ownReason.isEmpty())
            reason = ownReason;
        // The task fails as too large: nothing will read what is held.
        for (const auto& weak : std::as_const(answers)) {
            if (const auto answer = weak.lock())
                *answer = QByteArray();
        }
        answers.clear();
        counted = kept;
        if (const auto callback = std::exchange(whenPassed, {}))
            callback();
    }
};

class SharedSizeLimit::PartValidator : public Validator {
public:
    PartValidator(std::shared_ptr<Budget> budget, std::shared_ptr<QByteArray> answer) : m_budget(std::move(budget)), m_answer(answer)
    {
        m_budget->answers.append(answer);
    }

    bool init(QNetworkRequest&) override { return !m_budget->passed; }
    bool write(QByteArray& data) override { return m_budget->take(data.size()); }
    bool abort() override
    {
        // A failed or refused answer is of no use to anyone.
        if (const auto answer = m_answer.lock())
            *answer = QByteArray();
        return true;
    }
    bool validate(QNetworkReply&) override { return !m_budget->passed; }
    bool onlyJudges() const override { return true; }
    bool boundsTheSize() const override { return true; }
    QString failureReason() const override { return m_budget->reason; }

private:
    std::shared_ptr<Budget> m_budget;
    std::weak_ptr<QByteArray> m_answer;
};

SharedSizeLimit::SharedSizeLimit(qint64 limit, QString reason) : m_budget(std::make_shared<Budget>())
{
    m_budget->limit = limit;
    m_budget->reason = std::move(reason);
}

Validator* SharedSizeLimit::validator(std::shared_ptr<QByteArray> answer) const
{
    return new PartValidator(m_budget, std::move(answer));
}

bool SharedSizeLimit::keep(qint64 bytes) const
{
    if (!m_budget->take(bytes))
        return false;
    m_budget->kept += bytes;
    return true;
}

void SharedSizeLimit::pass(const QString& reason) const
{
    m_budget->fail(reason);
}

bool SharedSizeLimit::passed() const
{
    return m_budget->passed;
}

QString SharedSizeLimit::reason() const
{
    return m_budget->reason;
}

void SharedSizeLimit::setReason(QString reason) const
{
    m_budget->reason = std::move(reason);
}

qint64 SharedSizeLimit::limit() const
{
    return m_budget->limit;
}

qint64 SharedSizeLimit::held() const
{
    return m_budget->passed ? m_budget->kept : m_budget->recount();
}

void SharedSizeLimit::setWhenPassed(std::function<void()> callback) const
{
    m_budget->whenPassed = std::move(callback);
}

}  // namespace Net
