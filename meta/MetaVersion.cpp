/*
 * Holds one version's metadata and updates it in place from two kinds of reading, a list entry or
 * the version's own file. Both end in mergeFromList, which copies what differs; parse() then also
 * takes the component file. Because the object itself is never swapped, pointers to it see the new
 * values.
 */
#include "MetaVersion.h"

#include <QCoreApplication>

#include "JsonFormat.h"
#include "ParseException.h"

namespace Meta {

Version::Version(const QString& uid, const QString& version) : m_uid(uid), m_version(version)
{
}

Version::~Version() = default;

QString Version::name() const
{
    if (m_data)
        return m_data->name;
    return m_uid;
}

QString Version::localFilename() const
{
    return m_uid + QLatin1Char('/') + m_version + QStringLiteral(".json");
}

QDateTime Version::time() const
{
    return QDateTime::fromMSecsSinceEpoch(m_time * 1000, Qt::UTC);
}

void Version::parse(const QJsonObject& obj)
{
    if (parseFormatVersion(obj, true) == -1)
        throw ParseException(QObject::tr("Unknown format version!"));
    // The file is read into a separate object first, so a reader that throws leaves this version
    // as it was.
    const Ptr read = parseVersionInternal(obj);
    mergeFromList(read);
    if (read->m_data)
        m_data = read->m_data;
}

void Version::setType(const QString& type)
{
    m_type = type;
    Q_EMIT typeChanged();
}

void Version::setTime(qint64 time)
{
    m_time = time;
    Q_EMIT timeChanged();
}

void Version::setRequires(const RequireSet& requirements, const RequireSet& conflicts)
{
    m_requires = requirements;
    m_conflicts = conflicts;
    Q_EMIT requiresChanged();
}

void Version::mergeFromList(const Ptr& other)
{
    if (other->m_providesRecommendations && m_recommended != other->m_recommended)
        m_recommended = other->m_recommended;
    // The setters emit their signals unconditionally, so the comparison here keeps an unchanged
    // reload from notifying views.
    if (m_type != other->m_type)
        setType(other->m_type);
    if (m_time != other->m_time)
        setTime(other->m_time);
    // Whole requirements are compared: the set ordering alone would miss a changed "equals".
    if (!deepEquals(m_requires, other->m_requires))
        m_requires = other->m_requires;
    if (!deepEquals(m_conflicts, other->m_conflicts))
        m_conflicts = other->m_conflicts;
    if (m_volatile != other->m_volatile)
        m_volatile = other->m_volatile;
    // A reading without a hash keeps the known one.
    if (!other->getSha256().isEmpty())
        m_sha256 = other->getSha256();
}

}  // namespace Meta
