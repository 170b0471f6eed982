/*
 * Turns a Java version text, or the separate numbers of a metadata entry, into comparable parts
 * and orders versions by them. Parsing and the constructor both fill the numbers, the prerelease
 * and the text that toString returns. Comparisons use the parts when both sides parsed and the
 * whole texts otherwise, so a text that did not parse still gets a place in the order.
 */
#include "JavaVersion.h"

#include <QRegularExpression>
#include <QStringList>

#include "StringUtils.h"

namespace {

// A group that took no part in the match, or digits too large for an int, gives 0, so "17"
// compares as 17.0.0.
int groupNumber(const QRegularExpressionMatch& match, const QString& group)
{
    bool ok = false;
    const int value = match.captured(group).toInt(&ok, 10);
    return ok ? value : 0;
}

}  // namespace

JavaVersion::JavaVersion(int major, int minor, int security, int build, QString name)
    : m_major(major), m_minor(minor), m_security(security), m_name(std::move(name)), m_parseable(true)
{
    QStringList parts;
    if (build != 0) {
        m_prerelease = QString::number(build);
        parts.prepend(m_prerelease);
    }
    if (security != 0)
        parts.prepend(QString::number(security));
    else if (!parts.isEmpty())
        parts.prepend(QStringLiteral("0"));
    if (minor != 0)
        parts.prepend(QString::number(minor));
    else if (!parts.isEmpty())
        parts.prepend(QStringLiteral("0"));
    parts.prepend(QString::number(major));
    m_string = parts.join(QLatin1Char('.'));
}

JavaVersion& JavaVersion::operator=(const QString& text)
{
    static const QRegularExpression legacy(
        QStringLiteral("1[.](?<major>[0-9]+)([.](?<minor>[0-9]+))?(_(?<security>[0-9]+)?)?(-(?<prerelease>[a-zA-Z0-9]+))?"));
    static const QRegularExpression modern(
        QStringLiteral("(?<major>[0-9]+)([.](?<minor>[0-9]+))?([.](?<security>[0-9]+))?(-(?<prerelease>[a-zA-Z0-9]+))?"));

    m_string = text;
    // Old texts put the major number after "1.": "1.8.0_51" gives 8, 0, 51, while "17.0.10" gives
    // 17, 0, 10.
    const QRegularExpression& pattern = text.startsWith(QStringLiteral("1.")) ? legacy : modern;
    const QRegularExpressionMatch match = pattern.match(text);
    // Without a match every group is empty, so the lines below also clear what an earlier text
    // left.
    m_parseable = match.hasMatch();
    m_major = groupNumber(match, QStringLiteral("major"));
    m_minor = groupNumber(match, QStringLiteral("minor"));
    m_security = groupNumber(match, QStringLiteral("security"));
    m_prerelease = match.captured(QStringLiteral("prerelease"));
    return *this;
}

bool JavaVersion::operator<(const JavaVersion& other) const
{
    if (m_parseable && other.m_parseable) {
        if (m_major != other.m_major)
            return m_major < other.m_major;
        if (m_minor != other.m_minor)
            return m_minor < other.m_minor;
        if (m_security != other.m_security)
            return m_security < other.m_security;
        const bool thisPre = !m_prerelease.isEmpty();
        const bool otherPre = !other.m_prerelease.isEmpty();
        // With equal numbers a prerelease sorts before its release: 21-ea < 21 holds, 21 < 21-ea
        // does not.
        if (thisPre && !otherPre)
            return true;
        if (!thisPre)
            return false;
        return StringUtils::naturalCompare(m_prerelease, other.m_prerelease, Qt::CaseSensitive) < 0;
    }
    return StringUtils::naturalCompare(m_string, other.m_string, Qt::CaseSensitive) < 0;
}

// Once both sides parsed, the text and the name play no part: "1.8.0" equals "8".
bool JavaVersion::operator==(const JavaVersion& other) const
{
    if (m_parseable && other.m_parseable)
        return m_major == other.m_major && m_minor == other.m_minor && m_security == other.m_security && m_prerelease == other.m_prerelease;
    return m_string == other.m_string;
}
