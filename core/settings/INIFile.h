#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

// The key/value content of one INI settings file, with its reader and writer. The reader
// brings files of older layouts (versions "1.1" and "1.2", and plain key=value text
// without a version) up to the current layout; it also reads Java .properties text.
class INIFile : public QMap<QString, QVariant> {
public:
    // Own: a file the program keeps, whose stored values of the types the program writes are
    // decoded. Outside: text from elsewhere (a file inside a mod), read as plain text.
    enum class Source { Own, Outside };

    INIFile() = default;

    // Merges the file into the map; keys the file lacks stay as they are. A file that cannot
    // be read whole loads nothing.
    bool loadFile(const QString& path);
    // Outside text.
    bool loadFile(const QByteArray& data);
    // The content of the program's own file at path, read by the caller.
    bool loadData(const QByteArray& data, const QString& path);
    // Replaces the file atomically with the map; the old file stays whole on failure. Without
    // makeFolder a missing folder fails the save instead of being made.
    bool saveFile(const QString& path, bool makeFolder = true);
    QVariant get(const QString& key, const QVariant& defaultValue) const;

private:
    // path: the file the data came from, for messages; empty for bytes given directly.
    bool load(const QByteArray& data, const QString& path, Source source);
};

// Drops one pair of outer double quotes from a text that holds ';', '=' or ','.
QString unquote(const QString& text);
// Converts values that older layouts stored as raw bytes or native lists and maps.
QVariant migrateQByteArrayToBase64(const QString& key, const QVariant& value);
