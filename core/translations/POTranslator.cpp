#include "translations/POTranslator.h"

#include <QDebug>
#include <QFile>
#include <QHash>

namespace {

struct POEntry {
    QString text;
    bool fuzzy = false;
};

// One line of the file, with the reader of a quoted fragment.
class ParserArray : public QByteArray {
public:
    explicit ParserArray(const QByteArray& in) : QByteArray(in) {}

    // Decodes the whole array as one quoted fragment and appends it to target; false (and
    // target unchanged) on any error.
    bool chompString(QByteArray& target) const
    {
        const qsizetype length = size();
        if (length < 2) {
            qDebug() << "String fragment is too short";
            return false;
        }
        if (at(0) != '"') {
            qDebug() << "String fragment does not start with \"";
            return false;
        }
        if (at(length - 1) != '"') {
            qDebug() << "String fragment does not end with \", instead, there is" << at(length - 1);
            return false;
        }
        QByteArray out;
        out.reserve(length);
        const qsizetype end = length - 1;
        for (qsizetype i = 1; i < end; ++i) {
            const char c = at(i);
            if (c != '\\') {
                out.append(c);
                continue;
            }
            if (i + 1 >= end) {
                qDebug() << "Unterminated escape sequence...";
                return false;
            }
            const char escaped = at(++i);
            switch (escaped) {
                case '"':
                    out.append('"');
                    continue;
                case '\\':
                    out.append('\\');
                    continue;
                case 'a':
                    out.append('\a');
                    continue;
                case 'b':
                    out.append('\b');
                    continue;
                case 'f':
                    out.append('\f');
                    continue;
                case 'n':
                    out.append('\n');
                    continue;
                case 'r':
                    out.append('\r');
                    continue;
                case 't':
                    out.append('\t');
                    continue;
                case 'v':
                    out.append('\v');
                    continue;
                default:
                    break;
            }
            if (escaped >= '0' && escaped <= '7') {
                unsigned value = 0;
                qsizetype j = i;
                while (j < end && at(j) >= '0' && at(j) <= '7') {
                    value = (value * 8 + unsigned(at(j) - '0')) & 0xFFu;
                    ++j;
                }
                if (j >= end) {
                    qDebug() << "Something went bad while parsing an octal escape string...";
                    return false;
                }
                out.append(char(value));
                i = j - 1;
                continue;
            }
            if (escaped == 'x') {
                unsigned value = 0;
                qsizetype j = i + 1;
                auto hexDigit = [](char h) {
                    if (h >= '0' && h <= '9')
                        return h - '0';
                    if (h >= 'a' && h <= 'f')
                        return h - 'a' + 10;
                    if (h >= 'A' && h <= 'F')
                        return h - 'A' + 10;
                    return -1;
                };
                while (j < end && hexDigit(at(j)) >= 0) {
                    value = (value * 16 + unsigned(hexDigit(at(j)))) & 0xFFu;
                    ++j;
                }
                if (j >= end) {
                    qDebug() << "Something went bad while parsing a hex escape string...";
                    return false;
                }
                out.append(char(value));
                i = j - 1;
                continue;
            }
            qDebug() << "Invalid escape sequence character:" << escaped;
            return false;
        }
        target.append(out);
        return true;
    }
};

}  // namespace

class POTranslatorPrivate {
public:
    void reload();

    QString filename;
    QHash<QByteArray, POEntry> mapping;
    QHash<QByteArray, POEntry> mapping_disambiguation;
    bool loaded = false;
};

void POTranslatorPrivate::reload()
{
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Failed to open PO file:" << filename << "error:" << file.errorString();
        return;
    }

    enum class Mode { First, MessageContext, MessageId, MessageString };
    QByteArray context, disambiguation, id, str;
    bool fuzzy = false;
    bool nextFuzzy = false;
    // Inside a plural entry's other forms, whose lines are passed over.
    bool skippingForms = false;
    QHash<QByteArray, POEntry> newMapping;
    QHash<QByteArray, POEntry> newMappingDisambiguation;
    Mode mode = Mode::First;
    int lineNumber = 0;

    auto beginEntry = [&] {
        fuzzy = nextFuzzy;
        nextFuzzy = false;
    };
    auto commit = [&] {
        if (!id.isEmpty()) {
            POEntry entry{str.isEmpty() ? QString() : QString::fromUtf8(str), fuzzy};
            QByteArray key = context + '|' + id;
            newMapping.insert(key, entry);
            if (!disambiguation.isEmpty())
                newMappingDisambiguation.insert(key + '@' + disambiguation, entry);
        }
        context.clear();
        disambiguation.clear();
        id.clear();
        str.clear();
        fuzzy = false;
        skippingForms = false;
    };

    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);

        if (line.isEmpty()) {
            // nothing
        } else if (line.at(0) == '#') {
            if (line.contains(", fuzzy"))
                nextFuzzy = true;
        } else if (line.at(0) == '"') {
            if (skippingForms) {
                ++lineNumber;
                continue;
            }
            QByteArray* field = nullptr;
            switch (mode) {
                case Mode::First:
                    qDebug() << "Unexpected escaped string during initial state... line:" << lineNumber;
                    return;
                case Mode::MessageContext:
                    field = &context;
                    break;
                case Mode::MessageId:
                    field = &id;
                    break;
                case Mode::MessageString:
                    field = &str;
                    break;
            }
            if (!ParserArray(line).chompString(*field)) {
                qDebug() << "Badly formatted string on line:" << lineNumber;
                return;
            }
        } else if (line.startsWith("msgctxt ")) {
            if (mode == Mode::MessageContext || mode == Mode::MessageId) {
                qDebug() << "Unexpected msgctxt line:" << lineNumber;
                return;
            }
            if (mode == Mode::MessageString)
                commit();
            beginEntry();
            QByteArray fragment;
            if (ParserArray(line.mid(8)).chompString(fragment)) {
                const QList<QByteArray> parts = fragment.split('|');
                context = parts.at(0);
                if (parts.size() >= 2 && !parts.at(1).isEmpty())
                    disambiguation = parts.at(1);
                mode = Mode::MessageContext;
            }
        } else if (line.startsWith("msgid ")) {
            if (mode == Mode::MessageId) {
                qDebug() << "Unexpected msgid line:" << lineNumber;
                return;
            }
            if (mode == Mode::MessageString)
                commit();
            if (mode != Mode::MessageContext)
                beginEntry();
            QByteArray fragment;
            if (ParserArray(line.mid(6)).chompString(fragment)) {
                id.append(fragment);
                mode = Mode::MessageId;
            }
        } else if (line.startsWith("msgid_plural ") && mode == Mode::MessageId) {
            skippingForms = true;
        } else if (line.startsWith("msgstr ") || line.startsWith("msgstr[0] ")) {
            if (mode != Mode::MessageId) {
                qDebug() << "Unexpected msgstr line:" << lineNumber;
                return;
            }
            skippingForms = false;
            QByteArray fragment;
            const int keywordLength = line.startsWith("msgstr ") ? 7 : 10;
            if (ParserArray(line.mid(keywordLength)).chompString(fragment)) {
                str.append(fragment);
                mode = Mode::MessageString;
            }
        } else if (line.startsWith("msgstr[") && mode == Mode::MessageString) {
            // The other plural forms: only the first is used.
            skippingForms = true;
        } else {
            qDebug() << "I did not understand line:" << lineNumber << ":" << QString::fromUtf8(line);
        }
        ++lineNumber;
    }
    commit();
    mapping = std::move(newMapping);
    mapping_disambiguation = std::move(newMappingDisambiguation);
    loaded = true;
}

POTranslator::POTranslator(const QString& filename, QObject* parent) : QTranslator(parent), d(std::make_unique<POTranslatorPrivate>())
{
    d->filename = filename;
    d->reload();
}

POTranslator::~POTranslator() = default;

QString POTranslator::translate(const char* context, const char* sourceText, const char* disambiguation, int n) const
{
    Q_UNUSED(n)
    const QByteArray key = QByteArray(context) + '|' + QByteArray(sourceText);
    const POEntry* entry = nullptr;
    QByteArray foundKey;
    if (disambiguation && *disambiguation) {
        const QByteArray disambiguated = key + '@' + QByteArray(disambiguation);
        const auto found = d->mapping_disambiguation.constFind(disambiguated);
        if (found != d->mapping_disambiguation.cend()) {
            entry = &found.value();
            foundKey = disambiguated;
        }
    }
    if (!entry) {
        const auto found = d->mapping.constFind(key);
        if (found == d->mapping.cend())
            return QString();
        entry = &found.value();
        foundKey = key;
    }
    if (entry->text.isNull()) {
        qDebug() << "Translation entry has no content:" << foundKey;
        return QString();
    }
    if (entry->fuzzy)
        qDebug() << "Translation entry is fuzzy:" << foundKey << "->" << entry->text;
    return entry->text;
}

bool POTranslator::isEmpty() const
{
    return !d->loaded;
}
