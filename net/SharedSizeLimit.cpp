#include "SharedSizeLimit.h"

namespace Net {

class SharedSizeLimit::PartValidator : public Validator {
public:
    explicit PartValidator(std::shared_ptr<Budget> budget) : m_budget(std::move(budget)) {}

    bool init(QNetworkRequest&) override
    {
        m_budget->taken -= m_taken;
        m_taken = 0;
        return !m_budget->passed;
    }
    bool write(QByteArray& data) override
    {
        m_taken += data.size();
        m_budget->taken += data.size();
        if (m_budget->taken > m_budget->limit)
            m_budget->passed = true;
        return !m_budget->passed;
    }
    bool abort() override { return true; }
    bool validate(QNetworkReply&) override { return !m_budget->passed; }
    bool onlyJudges() const override { return true; }
    bool boundsTheSize() const override { return true; }
    QString failureReason() const override { return m_budget->reason; }

private:
    std::shared_ptr<Budget> m_budget;
    qint64 m_taken = 0;  // of this request's latest attempt
};

SharedSizeLimit::SharedSizeLimit(qint64 limit, QString reason) : m_budget(std::make_shared<Budget>())
{
    m_budget->limit = limit;
    m_budget->reason = std::move(reason);
}

Validator* SharedSizeLimit::validator() const
{
    return new PartValidator(m_budget);
}

}  // namespace Net
