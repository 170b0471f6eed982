/*
 * Writes a list of mods as HTML, Markdown, plain text, JSON, CSV or lines from a user's template,
 * one entry per mod in list order. Apart from toCustom(), the writers always give the name and add
 * the other fields by their OptionalData flags. Each of those prepares the values for its own
 * syntax, while toCustom() inserts them as they are. versionOf() and fileNameOf() serve all the
 * writers, so the formats agree on these values.
 */
#include "ExportToModList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>

#include "content/Mod.h"
#include "content/modplatform/PackwizMod.h"

namespace ExportToModList {
namespace {

// Falls back to the file id from the metadata when the mod states no version. The result is empty
// when there is no metadata either, and callers must allow for that.
QString versionOf(const Mod& mod)
{
    QString version = mod.details().version;
    if (version.isEmpty() && mod.metadata())
        version = mod.metadata()->fileId.toString();
    return version;
}

// A mod's texts may hold line breaks; one mod stays one line.
QString oneLine(QString text)
{
    // The pair goes first; otherwise "a\r\nb" would get two spaces instead of one.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// Only web addresses become links; any other scheme (javascript:, file:) stays plain text.
bool isWebLink(const QString& url)
{
    // An address without a scheme, such as "example.com/mod", has an empty one and so does not
    // become a link.
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A field as RFC 4180 writes it; a leading formula character is defused with an apostrophe.
QString csvField(QString text)
{
    // Must come before the quoting, so that the apostrophe lands inside the quotes: =A1,B1 becomes
    // "'=A1,B1".
    if (!text.isEmpty() && QStringLiteral("=+-@").contains(text.front()))
        text.prepend(QLatin1Char('\''));
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')) ||
        text.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the outer pair is added, or that pair would be doubled
        // too: a"b,c becomes "a""b,c".
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

QString fileNameOf(const Mod& mod)
{
    return mod.fileinfo().fileName();
}

}  // namespace

QString toMarkdownEscaped(const QString& text)
{
    // Each of these gets a backslash wherever it stands, not just where Markdown would react to
    // it: "My_Mod 1.0" becomes "My\_Mod 1\.0".
    static const QString special = QStringLiteral("\\`*_{}[]()<>#+-.!|");
    QString result;
    result.reserve(text.size());
    for (const QChar c : oneLine(text)) {
        if (special.contains(c))
            result.append(QLatin1Char('\\'));
        result.append(c);
    }
    return result;
}

QString toHTML(const QList<const Mod*>& mods, OptionalData extraData)
{
    QStringList lines;
    for (const Mod* mod : mods) {
        const QString name = mod->name().toHtmlEscaped();
        QString line = name;
        if (extraData & Url) {
            const QString url = mod->homepage();
            // Both values go into one arg() call, which fills the markers in a single pass. With
            // chained calls, a "%20" in the address would itself be taken for a marker.
            if (!url.isEmpty() && isWebLink(url))
                line = QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), name);
        }
        const QString version = versionOf(*mod);
        if ((extraData & Version) && !version.isEmpty())
            line += QStringLiteral(" [%1]").arg(version.toHtmlEscaped());
        if ((extraData & Authors) && !mod->authors().isEmpty())
            line += QStringLiteral(" by ") + mod->authors().join(QStringLiteral(", ")).toHtmlEscaped();
        if (extraData & FileName)
            line += QStringLiteral(" (%1)").arg(fileNameOf(*mod).toHtmlEscaped());
        lines.append(QStringLiteral("<li>%1</li>").arg(line));
    }
    return QStringLiteral("<html><body><ul>\n\t%1\n</ul></body></html>").arg(lines.join(QStringLiteral("\n\t")));
}

QString toMarkdown(const QList<const Mod*>& mods, OptionalData extraData)
{
    QStringList lines;
    for (const Mod* mod : mods) {
        const QString name = toMarkdownEscaped(mod->name());
        QString line = name;
        if (extraData & Url) {
            const QString url = mod->homepage();
            if (!url.isEmpty() && isWebLink(url)) {
                // Spaces and parentheses are encoded because they could end the link target early:
                // "a (b)" becomes "a%20%28b%29". The percent sign is left alone, so an existing
                // "%20" does not turn into "%2520".
                const QString target = QString::fromLatin1(QUrl::toPercentEncoding(url, ":/?#[]@!$&'*+,;=%~"));
                line = QStringLiteral("[%1](%2)").arg(name, target);
            }
        }
        if (extraData & Version) {
            const QString version = toMarkdownEscaped(versionOf(*mod));
            if (!version.isEmpty())
                line += QStringLiteral(" [%1]").arg(version);
        }
        if ((extraData & Authors) && !mod->authors().isEmpty())
            line += QStringLiteral(" by ") + toMarkdownEscaped(mod->authors().join(QStringLiteral(", ")));
        if (extraData & FileName)
            line += QStringLiteral(" (%1)").arg(toMarkdownEscaped(fileNameOf(*mod)));
        lines.append(QStringLiteral("- ") + line);
    }
    return lines.join(QLatin1Char('\n'));
}

QString toPlainLines(const QList<const Mod*>& mods, OptionalData extraData)
{
    QStringList lines;
    for (const Mod* mod : mods) {
        QString line = mod->name();
        const QString url = mod->homepage();
        // The address is only text here, so its scheme is not checked.
        if ((extraData & Url) && !url.isEmpty())
            line += QStringLiteral(" (%1)").arg(url);
        const QString version = versionOf(*mod);
        if ((extraData & Version) && !version.isEmpty())
            line += QStringLiteral(" [%1]").arg(version);
        if ((extraData & Authors) && !mod->authors().isEmpty())
            line += QStringLiteral(" by ") + mod->authors().join(QStringLiteral(", "));
        if (extraData & FileName)
            line += QStringLiteral(" (%1)").arg(fileNameOf(*mod));
        // Applied to the finished line, which covers the name, address, version, authors and file
        // name at once.
        lines.append(oneLine(line));
    }
    return lines.join(QLatin1Char('\n'));
}

QString toJSON(const QList<const Mod*>& mods, OptionalData extraData)
{
    QJsonArray array;
    for (const Mod* mod : mods) {
        QJsonObject entry;
        // QJsonObject sorts its keys, so the order of the inserts does not show in the output:
        // "authors" comes before "name".
        entry.insert(QStringLiteral("name"), mod->name());
        const QString url = mod->homepage();
        if ((extraData & Url) && !url.isEmpty())
            entry.insert(QStringLiteral("url"), url);
        const QString version = versionOf(*mod);
        if ((extraData & Version) && !version.isEmpty())
            entry.insert(QStringLiteral("version"), version);
        // The authors stay separate strings in an array, and the key is left out when there are
        // none.
        if ((extraData & Authors) && !mod->authors().isEmpty())
            entry.insert(QStringLiteral("authors"), QJsonArray::fromStringList(mod->authors()));
        if (extraData & FileName)
            entry.insert(QStringLiteral("filename"), fileNameOf(*mod));
        array.append(entry);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
}

// The flags alone decide the columns, in the order name, address, version, authors, file name, and
// no header row is written. An empty value keeps its place so that the rows stay aligned: with Url
// and Authors set, mod A without a homepage, by X and Y, gives A,,"X,Y".
QString toCSV(const QList<const Mod*>& mods, OptionalData extraData)
{
    QStringList rows;
    for (const Mod* mod : mods) {
        QStringList fields{csvField(mod->name())};
        if (extraData & Url)
            fields.append(csvField(mod->homepage()));
        if (extraData & Version)
            fields.append(csvField(versionOf(*mod)));
        // Two or more authors share one field; the joining comma makes csvField() quote it.
        if (extraData & Authors)
            fields.append(csvField(mod->authors().join(QLatin1Char(','))));
        if (extraData & FileName)
            fields.append(csvField(fileNameOf(*mod)));
        rows.append(fields.join(QLatin1Char(',')));
    }
    return rows.join(QLatin1Char('\n'));
}

// Replaces every occurrence of the six markers and leaves other text in braces as it is. "{name} -
// {version}" gives "Foo - 1.2" for version 1.2 of Foo, and a missing value leaves an empty gap.
QString toCustom(const QList<const Mod*>& mods, const QString& lineTemplate)
{
    QStringList lines;
    for (const Mod* mod : mods) {
        QString line = lineTemplate;
        line.replace(QLatin1String("{name}"), mod->name());
        line.replace(QLatin1String("{mod_id}"), mod->mod_id());
        line.replace(QLatin1String("{url}"), mod->homepage());
        line.replace(QLatin1String("{version}"), versionOf(*mod));
        line.replace(QLatin1String("{authors}"), mod->authors().join(QStringLiteral(", ")));
        line.replace(QLatin1String("{filename}"), fileNameOf(*mod));
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace ExportToModList
