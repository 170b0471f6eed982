#include "TextFilter.h"

#include <algorithm>

namespace {

// Characters that stand for themselves in a pattern without options.
bool isPlainCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ' || u == '-' || u == '_' || u == '\'' ||
           u == ':' || u == ',' || u == '/' || u == '&' || u == '!';
}

char16_t asciiLower(char16_t u)
{
    return char16_t(u + (char16_t(u - u'A') < 26 ? u'a' - u'A' : 0));
}

// Both texts are ASCII; the word is lower-cased when the case is ignored.
bool containsAscii(QStringView text, QStringView word, bool ignoreCase)
{
    if (!ignoreCase)
        return text.contains(word);
    if (word.isEmpty())
        return true;
    const char16_t* chars = text.utf16();
    const char16_t* wanted = word.utf16();
    const qsizetype length = word.size();
    const qsizetype last = text.size() - length;
    for (qsizetype at = 0; at <= last; ++at) {
        if (asciiLower(chars[at]) != wanted[0])
            continue;
        qsizetype i = 1;
        while (i < length && asciiLower(chars[at + i]) == wanted[i])
            ++i;
        if (i == length)
            return true;
    }
    return false;
}

bool isAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Between the joined texts: no plain word holds it, so no match runs from one text into the next.
constexpr QChar kSeparator = u'\n';

}  // namespace

TextFilter::TextFilter(const QRegularExpression& expression) : m_expression(expression)
{
    // Other options (extended syntax, multi-line, ...) give some characters a meaning.
    const auto options = expression.patternOptions();
    if (options != QRegularExpression::NoPatternOption && options != QRegularExpression::CaseInsensitiveOption)
        return;
    const QString pattern = expression.pattern();
    if (!std::all_of(pattern.begin(), pattern.end(), isPlainCharacter))
        return;
    m_plain = true;
    m_ignoreCase = options == QRegularExpression::CaseInsensitiveOption;
    m_word = m_ignoreCase ? pattern.toLower() : pattern;
}

bool TextFilter::matches(const QString& text) const
{
    // Beyond ASCII the expression's own case rules hold (a Kelvin sign is a "k"), and a text
    // that is not valid UTF-16 matches nothing.
    if (m_plain && isAscii(text))
        return containsAscii(text, m_word, m_ignoreCase);
    return m_expression.match(text).hasMatch();
}

TextFilter::Texts::Texts(QStringList texts) : m_texts(std::move(texts))
{
    if (m_texts.isEmpty() || !std::all_of(m_texts.cbegin(), m_texts.cend(), isAscii))
        return;
    m_folded = m_texts.join(kSeparator);
    for (QChar& c : m_folded)
        c = QChar(asciiLower(c.unicode()));
}

bool TextFilter::matchesAny(const Texts& texts) const
{
    // The word is lower-cased already, so a search without case is a plain one in the folded text.
    if (m_plain && m_ignoreCase && !texts.m_folded.isNull())
        return QStringView(texts.m_folded).contains(QStringView(m_word));
    return std::any_of(texts.m_texts.cbegin(), texts.m_texts.cend(), [this](const QString& text) { return matches(text); });
}
