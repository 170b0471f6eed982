/*
 * Collects a download's body chunk by chunk in memory and parses it into the entity at the end.
 * init() starts each attempt from empty, write() enforces the size limit, and validate() reports
 * whether the entity accepted the body.
 */
#include "ParsingValidator.h"

#include <QCoreApplication>
#include <QDebug>

#include "BaseEntity.h"
#include "Json.h"
#include "StringUtils.h"

namespace Meta {

ParsingValidator::ParsingValidator(BaseEntity* entity, std::shared_ptr<bool> parsed) : m_entity(entity), m_parsed(std::move(parsed))
{
}

bool ParsingValidator::init(QNetworkRequest& request)
{
    // A new attempt must not append to the body or show the failure of an earlier one.
    m_buffer.clear();
    m_failureReason.clear();
    m_host = request.url().host();
    return true;
}

bool ParsingValidator::write(QByteArray& data)
{
    // Compared against the room left: a body of exactly kLimit bytes passes, one byte more is
    // refused.
    if (data.size() > kLimit - m_buffer.size()) {
        m_failureReason = QCoreApplication::translate("Net::Sink", "The answer of %1 is too large: it goes past %2.")
                              .arg(m_host, StringUtils::humanReadableFileSize(double(kLimit), false, 0));
        m_buffer.clear();
        return false;
    }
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
    // Reached only when nothing was thrown, so the flag stays untouched after a failed parse.
    if (m_parsed)
        *m_parsed = true;
    return true;
}

}  // namespace Meta
