/*
 * Works out both names afresh on each call, an empty typed name counting as none.
 */
#include "InstanceName.h"

QString InstanceName::name() const
{
    if (!m_modifiedName.isEmpty())
        return m_modifiedName;
    // One arg call fills both places, so a "%2" inside the name stays literal.
    if (!m_originalVersion.isEmpty())
        return QStringLiteral("%1 %2").arg(m_originalName, m_originalVersion);
    return m_originalName;
}

QString InstanceName::modifiedName() const
{
    if (!m_modifiedName.isEmpty())
        return m_modifiedName;
    return m_originalName;
}
