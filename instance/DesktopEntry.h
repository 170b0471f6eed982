#pragma once

#include <QString>
#include <QStringList>

// Writing values of freedesktop desktop entries: the quoting of the Exec key and the escapes of
// string values, shared by the shortcut writer and the check that a shortcut is an instance's.
namespace DesktopEntry {

// True when the text holds a character a desktop entry line cannot carry (a control character).
bool hasControlCharacter(const QString& text);
// One Exec argument: in double quotes, with '"', '`', '$' and '\' escaped and '%' doubled.
QString quoteArgument(const QString& argument);
// A string value as it stands in the file: each backslash doubled.
QString escapeValue(const QString& value);
// The Exec value as it stands in the file: every part quoted, joined by spaces, escaped.
QString execValue(const QString& program, const QStringList& arguments);
// How "--launch" and the instance id stand in an Exec line written by execValue.
QString launchArguments(const QString& instanceId);

}  // namespace DesktopEntry
