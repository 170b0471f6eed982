/*
 * Reads a style sheet with two expressions, one cutting it into rule sets and the other cutting
 * each body into properties. Values are collected in text order under "selector.property", so a
 * later value wins on lookup.
 */
#include "content/QDCSS.h"

#include <QRegularExpression>

namespace {

// A leading # or . stays outside the capture: "#a { b: c }" is stored as "a.b". The body ends at
// the first closing brace.
const QRegularExpression s_rulesetRe(QStringLiteral(R"([#.]?(@?\w+?)\s*\{(.*?)\})"), QRegularExpression::DotMatchesEverythingOption);
const QRegularExpression s_ruleRe(QStringLiteral(R"((\S+?)\s*:\s*(?:\"(.*?)(?<!\\)\"|'(.*?)(?<!\\)'|(\S+?))\s*(?:;|$))"));

}  // namespace

QDCSS::QDCSS(const QString& styleSheet)
{
    for (auto rulesets = s_rulesetRe.globalMatch(styleSheet); rulesets.hasNext();) {
        const QRegularExpressionMatch ruleset = rulesets.next();
        const QString selector = ruleset.captured(1);
        const QString body = ruleset.captured(2);
        for (auto rules = s_ruleRe.globalMatch(body); rules.hasNext();) {
            const QRegularExpressionMatch rule = rules.next();
            // Groups 2, 3 and 4 hold a double-quoted, single-quoted or bare value; the ones that
            // did not match read as empty.
            QString value = rule.captured(2);
            if (value.isEmpty())
                value = rule.captured(3);
            if (value.isEmpty())
                value = rule.captured(4);
            m_data[selector + QLatin1Char('.') + rule.captured(1)].append(value);
        }
    }
}

std::optional<QString> QDCSS::get(const QString& key) const
{
    const auto it = m_data.constFind(key);
    if (it == m_data.constEnd() || it->isEmpty())
        return std::nullopt;
    return it->last();
}
