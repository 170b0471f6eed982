#include "ParsingValidator.h"

#include <QDebug>

#include "BaseEntity.h"
#include "Json.h"

namespace Meta {

ParsingValidator::ParsingValidator(BaseEntity* entity, std::shared_ptr<bool> parsed) : m_entity(entity), m_parsed(std::move(parsed))
{
}

bool ParsingValidator::init(QNetworkRequest&)
{
    m_buffer.clear();
    return true;
}

bool ParsingValidator::write(QByteArray& data)
{
    m_buffer.append(data);
    return true;
}

bool ParsingValidator::abort()
{
    m_buffer.clear();
    return true;
}

bool ParsingValidator::validate(QNetworkReply&)
{
    try {
        const QString name = m_entity->localFilename();
        m_entity->parse(Json::requireObject(Json::requireDocument(m_buffer, name), name));
    } catch (const Exception& e) {
        qWarning() << "Unable to parse response:" << e.cause();
        return false;
    }
    if (m_parsed)
        *m_parsed = true;
    return true;
}

}  // namespace Meta
