/*
 * Splits a library coordinate into its parts and builds from them the coordinate text, the file
 * name and the path below a storage folder. The constructor alone decides validity; the text and
 * path builders test it first, so a text that did not parse yields its original form but no path.
 * hasSafeParts is a separate question that callers ask before they use a path.
 */
#include "GradleSpecifier.h"

#include <QRegularExpression>

namespace {

// Group, artifact and version must be present and not empty; ":" and "@" can only be separators.
const QRegularExpression& coordinatePattern()
{
    // Compiled once; a function-local static is initialised thread-safely.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("([^:@]+):([^:@]+):([^:@]+)(?::([^:@]+))?(?:@([^:@]+))?")));
    return pattern;
}

bool isSafePart(const QString& part)
{
    return !part.contains(QLatin1Char('/')) && !part.contains(QLatin1Char('\\')) && !part.contains(QStringLiteral(".."));
}

}  // namespace

GradleSpecifier::GradleSpecifier(const QString& value)
{
    const QRegularExpressionMatch match = coordinatePattern().match(value);
    if (!match.hasMatch()) {
        m_invalidValue = value;
        return;
    }
    m_valid = true;
    m_groupId = match.captured(1);
    m_artifactId = match.captured(2);
    m_version = match.captured(3);
    m_classifier = match.captured(4);
    // The extension stays unset unless the text names one, so serialize does not add "@jar" to a
    // coordinate that came without it.
    if (match.lastCapturedIndex() > 4)
        m_extension = match.captured(5);
}

QString GradleSpecifier::serialize() const
{
    if (!m_valid)
        return m_invalidValue;
    QString result = m_groupId + QLatin1Char(':') + m_artifactId + QLatin1Char(':') + m_version;
    if (!m_classifier.isEmpty())
        result += QLatin1Char(':') + m_classifier;
    if (m_extension)
        result += QLatin1Char('@') + *m_extension;
    return result;
}

// "org.ow2.asm:asm:9.6" gives "asm-9.6.jar"; "jar" stands in when no extension was named.
QString GradleSpecifier::getFileName() const
{
    if (!m_valid)
        return QString();
    QString fileName = m_artifactId + QLatin1Char('-') + m_version;
    if (!m_classifier.isEmpty())
        fileName += QLatin1Char('-') + m_classifier;
    fileName += QLatin1Char('.') + (m_extension ? *m_extension : QStringLiteral("jar"));
    return fileName;
}

QString GradleSpecifier::storagePath(const QString& fileNameOverride) const
{
    if (!m_valid)
        return QString();
    QString path = m_groupId;
    // Only the group's dots become folders; artifact and version keep theirs:
    // "org.ow2.asm:asm:9.6" gives "org/ow2/asm/asm/9.6/asm-9.6.jar".
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path += QLatin1Char('/') + m_artifactId + QLatin1Char('/') + m_version + QLatin1Char('/');
    path += fileNameOverride.isEmpty() ? getFileName() : fileNameOverride;
    return path;
}

bool GradleSpecifier::matchesIgnoringVersion(const GradleSpecifier& other) const
{
    // The classifier counts, so a library and its natives bundle of the same group and artifact do
    // not match.
    return m_artifactId == other.m_artifactId && m_groupId == other.m_groupId && m_classifier == other.m_classifier;
}

bool GradleSpecifier::hasSafeParts() const
{
    // An invalid coordinate passes because storagePath returns an empty string for it.
    if (!m_valid)
        return true;
    // The group's dots become folder separators, so leading, trailing or doubled dots would make
    // empty or climbing segments.
    const bool groupSafe = isSafePart(m_groupId) && !m_groupId.startsWith(QLatin1Char('.')) && !m_groupId.endsWith(QLatin1Char('.'));
    return groupSafe && isSafePart(m_artifactId) && isSafePart(m_version) && isSafePart(m_classifier) &&
           (!m_extension || isSafePart(*m_extension));
}
