#pragma once

#include <QByteArray>
#include <memory>

#include "ByteArraySink.h"
#include "Validator.h"

namespace Meta {

class BaseEntity;

// Parses a downloaded metadata file into its entity before the file is committed, so that a body
// the entity cannot read fails the download and never replaces the local copy. The body is held in
// memory until then, so it is bounded as the answers read into memory are.
class ParsingValidator : public Net::Validator {
public:
    // The largest real version lists weigh well under a MiB.
    static constexpr qint64 kLimit = Net::ByteArraySink::kDefaultLimit;

    // parsed, when given, is set once a body has been parsed into the entity.
    explicit ParsingValidator(BaseEntity* entity, std::shared_ptr<bool> parsed = nullptr);
    ~ParsingValidator() override = default;

    bool init(QNetworkRequest& request) override;
    bool write(QByteArray& data) override;
    bool abort() override;
    bool validate(QNetworkReply& reply) override;
    QString failureReason() const override { return m_failureReason; }

private:
    QByteArray m_buffer;
    QString m_failureReason;
    QString m_host;  // of the current attempt, to name in a refusal
    BaseEntity* m_entity;
    std::shared_ptr<bool> m_parsed;
};

}  // namespace Meta
