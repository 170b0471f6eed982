#pragma once

#include <QByteArray>
#include <memory>

#include "Validator.h"

namespace Meta {

class BaseEntity;

// Parses a downloaded metadata file into its entity before the file is committed, so that a body
// the entity cannot read fails the download and never replaces the local copy.
class ParsingValidator : public Net::Validator {
public:
    // parsed, when given, is set once a body has been parsed into the entity.
    explicit ParsingValidator(BaseEntity* entity, std::shared_ptr<bool> parsed = nullptr);
    ~ParsingValidator() override = default;

    bool init(QNetworkRequest& request) override;
    bool write(QByteArray& data) override;
    bool abort() override;
    bool validate(QNetworkReply& reply) override;

private:
    QByteArray m_buffer;
    BaseEntity* m_entity;
    std::shared_ptr<bool> m_parsed;
};

}  // namespace Meta
