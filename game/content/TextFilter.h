#pragma once

#include <QRegularExpression>
#include <QString>

// The search of a resource list, prepared once and applied to each text of every row. Most
// searches are a plain word, and most texts are ASCII: there the word is looked for directly,
// which answers exactly what the expression would and spares a match object per text. Every
// other pattern or text goes to the expression.
class TextFilter {
public:
    // Implicit: wherever a filter is asked for, an expression can be given.
    TextFilter(const QRegularExpression& expression);

    bool matches(const QString& text) const;

    // The texts of one row, prepared for many searches: where all are ASCII they are also kept
    // as one lower-cased text, so that a plain word without case is looked for in one place,
    // with the library's vectorised search, rather than folded character by character in each.
    class Texts {
    public:
        explicit Texts(QStringList texts);

    private:
        friend class TextFilter;
        QStringList m_texts;
        QString m_folded;  // null when a text goes beyond ASCII
    };
    // Whether any of the texts matches, each on its own.
    bool matchesAny(const Texts& texts) const;
    const QRegularExpression& expression() const { return m_expression; }

private:
    QRegularExpression m_expression;
    bool m_plain = false;
    bool m_ignoreCase = false;
    QString m_word;  // the plain pattern, lower-cased when the case is ignored
};
