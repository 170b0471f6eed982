/*
 * Splits a version text into sections, runs of digits or of other characters, and orders two
 * versions by their first unequal section. Parsing is done in the constructor, so a comparison
 * only walks finished lists, with absent sections standing in past the shorter one's end.
 */
#include "Version.h"

#include <utility>

namespace {

using Kind = Version::Section::Kind;

std::strong_ordering compareText(const QString& a, const QString& b)
{
    // QString::compare with case sensitivity is an unsigned UTF-16 code unit comparison.
    const int result = QString::compare(a, b, Qt::CaseSensitive);
    return result < 0 ? std::strong_ordering::less : result > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

std::strong_ordering compareSections(const Version::Section& a, const Version::Section& b)
{
    // Numbers stay text, so a digit run of any length compares without overflow: 10 beats 9 by
    // length, 12 beats 10 by text.
    if (a.kind == Kind::Numeric && b.kind == Kind::Numeric) {
        // Leading zeros are gone, so the longer digit run is the larger number.
        if (a.text.size() != b.text.size())
            return a.text.size() <=> b.text.size();
        return compareText(a.text, b.text);
    }
    // A missing section beats a pre-release (1.0 > 1.0-beta) and loses to anything else
    // (1.0 < 1.0.1, 1.0 < 1.0-2).
    if (a.kind == Kind::Absent)
        return b.kind == Kind::PreRelease ? std::strong_ordering::greater : std::strong_ordering::less;
    if (b.kind == Kind::Absent)
        return a.kind == Kind::PreRelease ? std::strong_ordering::less : std::strong_ordering::greater;
    // Mixed kinds land here too, and only their text counts: a zero, stored as empty text, sorts
    // before a text section.
    return compareText(a.text, b.text);
}

bool belongsTo(Kind kind, QChar c)
{
    if (kind == Kind::Numeric)
        return c.isDigit();
    if (c.isDigit() || c == QLatin1Char('+'))
        return false;
    // A hyphen ends a text section but stays inside a pre-release: 1.0-beta-2 ends in the sections
    // "-beta-" and "2".
    if (c == QLatin1Char('-'))
        return kind == Kind::PreRelease;
    return true;
}

}  // namespace

Version::Version(QString text) : m_text(std::move(text))
{
    parse();
}

void Version::parse()
{
    const qsizetype length = m_text.size();
    qsizetype pos = 0;
    while (pos < length) {
        if (m_text.at(pos) == QLatin1Char('+'))
            break;

        Section section;
        section.kind = Kind::Text;
        const QChar first = m_text.at(pos);
        bool scanMore = true;
        if (first == QLatin1Char(' ') || first == QLatin1Char('-')) {
            section.text.append(first);
            ++pos;
            if (pos >= length || m_text.at(pos).isDigit())
                scanMore = false;  // a lone separator
            else
                section.kind = Kind::PreRelease;
        } else if (first.isDigit()) {
            section.kind = Kind::Numeric;
        }

        // Each round of the outer loop consumes a character, either the separator above or the
        // first one here, so parsing ends.
        while (scanMore && pos < length && belongsTo(section.kind, m_text.at(pos))) {
            section.text.append(m_text.at(pos));
            ++pos;
        }

        if (section.kind == Kind::Numeric) {
            qsizetype zeros = 0;
            while (zeros < section.text.size() && section.text.at(zeros) == QLatin1Char('0'))
                ++zeros;
            // 007 becomes 7, so length can rank numbers; an all-zero run becomes empty text but
            // still counts as a section.
            section.text.remove(0, zeros);
        }
        m_sections.append(section);
    }
}

std::strong_ordering Version::operator<=>(const Version& other) const
{
    const qsizetype count = qMax(m_sections.size(), other.m_sections.size());
    const Section absent;
    for (qsizetype i = 0; i < count; ++i) {
        const Section& a = i < m_sections.size() ? m_sections.at(i) : absent;
        const Section& b = i < other.m_sections.size() ? other.m_sections.at(i) : absent;
        const auto order = compareSections(a, b);
        if (order != std::strong_ordering::equal)
            return order;
    }
    // Equal versions can differ in text: 1.01 equals 1.1, and 1.0+a equals 1.0+b.
    return std::strong_ordering::equal;
}
