#pragma once

#include <QFlags>
#include <QList>
#include <QString>

class Mod;

// A list of mods as text in one of the formats a user can share; pure functions of the mods.
namespace ExportToModList {

enum Formats { HTML, Markdown, Plaintext, JSON, CSV, Custom };
enum OptionalDataValue { Authors = 1 << 0, Url = 1 << 1, Version = 1 << 2, FileName = 1 << 3 };
Q_DECLARE_FLAGS(OptionalData, OptionalDataValue)

QString toHTML(const QList<const Mod*>& mods, OptionalData extraData);
QString toMarkdown(const QList<const Mod*>& mods, OptionalData extraData);
QString toPlainLines(const QList<const Mod*>& mods, OptionalData extraData);
QString toJSON(const QList<const Mod*>& mods, OptionalData extraData);
QString toCSV(const QList<const Mod*>& mods, OptionalData extraData);
QString toCustom(const QList<const Mod*>& mods, const QString& lineTemplate);
QString toMarkdownEscaped(const QString& text);

}  // namespace ExportToModList

Q_DECLARE_OPERATORS_FOR_FLAGS(ExportToModList::OptionalData)
