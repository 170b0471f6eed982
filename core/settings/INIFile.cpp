#include "INIFile.h"

#include <QDebug>
#include <QFile>
#include <QSet>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>

#include "Exception.h"
#include "FileSystem.h"
#include "Json.h"

namespace {

const QString configVersionKey = QStringLiteral("ConfigVersion");
const QString currentConfigVersion = QStringLiteral("1.3");

bool isPlainTextByteArrayKey(const QString& key)
{
    static const QStringList keys = {
        QStringLiteral("MainWindowState"),        QStringLiteral("MainWindowGeometry"), QStringLiteral("ConsoleWindowState"),
        QStringLiteral("ConsoleWindowGeometry"),  QStringLiteral("PagedGeometry"),      QStringLiteral("NewInstanceGeometry"),
        QStringLiteral("ModDownloadGeometry"),    QStringLiteral("RPDownloadGeometry"), QStringLiteral("TPDownloadGeometry"),
        QStringLiteral("ShaderDownloadGeometry"),
    };
    return keys.contains(key);
}

// Key=value text of the first layout: '#' starts a comment unless escaped, values use
// backslash escapes and may be wrapped in quotes.
QMap<QString, QString> parseLegacyText(const QString& text)
{
    QMap<QString, QString> values;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line.at(i) == QLatin1Char('#') && (i == 0 || line.at(i - 1) != QLatin1Char('\\'))) {
                line.truncate(i);
                break;
            }
        }
        line = line.trimmed();

        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString rawValue = line.mid(equals + 1).trimmed();

        QString value;
        value.reserve(rawValue.size());
        for (qsizetype i = 0; i < rawValue.size(); ++i) {
            const QChar c = rawValue.at(i);
            if (c != QLatin1Char('\\')) {
                value.append(c);
                continue;
            }
            if (++i >= rawValue.size())
                break;
            const QChar escaped = rawValue.at(i);
            if (escaped == QLatin1Char('n'))
                value.append(QLatin1Char('\n'));
            else if (escaped == QLatin1Char('t'))
                value.append(QLatin1Char('\t'));
            else
                value.append(escaped);
        }
        values.insert(key, unquote(value));
    }
    return values;
}

// The key as Qt files it: empty groups vanish ("/a//b/" is "a/b").
QString normalizedKey(const QString& key)
{
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

// Qt's writer ignores short writes (a full disk, a file size limit) and commits what it
// got. It ends every line with a line feed and writes one line per key besides section
// headers and blank lines, so a cut text lacks the last line feed or some key lines.
bool isCompleteText(const QByteArray& text, qsizetype keyCount)
{
    if (!text.endsWith('\n'))
        return false;
    qsizetype keyLines = 0;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.isEmpty() && !line.startsWith('['))
            ++keyLines;
    }
    return keyLines == keyCount;
}

}  // namespace

QString unquote(const QString& text)
{
    if (text.isEmpty())
        return text;
    const bool special = text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('=')) || text.contains(QLatin1Char(','));
    if (special && text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

QVariant migrateQByteArrayToBase64(const QString& key, const QVariant& value)
{
    if (key.startsWith(QLatin1String("WideBarVisibility_")) ||
        (key.startsWith(QLatin1String("UI/")) && key.endsWith(QLatin1String("_Page/Columns"))))
        return QString::fromLatin1(value.toByteArray().toBase64());
    if (isPlainTextByteArrayKey(key))
        return QString::fromUtf8(value.toByteArray());
    if (key == QLatin1String("linkedInstances"))
        return Json::fromStringList(value.toStringList());
    // Only a stored map converts; a text (a legacy file's value) would turn into "{}".
    if (key == QLatin1String("Env") && (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash))
        return Json::fromMap(value.toMap());
    return value;
}

bool INIFile::loadFile(const QString& path)
{
    QFile file(path);
    // A missing file is an empty legacy file that cannot be opened: no message.
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "An access error occurred while loading INI file" << path;
        return false;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        qCritical() << "An access error occurred while loading INI file" << path;
        return false;
    }
    return load(data, path);
}

bool INIFile::loadFile(const QByteArray& data)
{
    return load(data, QString());
}

// Qt's reader gets a private copy of the text: it caches what it read by path and trusts
// the cache while size and modification time look unchanged, which a quick rewrite of the
// same length defeats.
bool INIFile::load(const QByteArray& data, const QString& path)
{
    QTemporaryFile copy;
    if (!copy.open()) {
        if (!path.isEmpty())
            qCritical() << "An access error occurred while loading INI file" << path;
        return false;
    }
    copy.write(data);
    copy.flush();
    copy.close();
    const QString shownPath = path.isEmpty() ? copy.fileName() : path;

    QSettings reader(copy.fileName(), QSettings::IniFormat);
    reader.setFallbacksEnabled(false);

    switch (reader.status()) {
        case QSettings::AccessError:
            qCritical() << "An access error occurred while loading INI file" << shownPath;
            return false;
        case QSettings::FormatError:
            qCritical() << "A format error occurred while loading INI file" << shownPath << "(is the file malformed or corrupted?)";
            return false;
        case QSettings::NoError:
            break;
    }

    const QVariant version = reader.value(configVersionKey);
    if (version.isValid()) {
        const QString versionText = version.toString();
        const QStringList keys = reader.allKeys();
        for (const QString& key : keys) {
            const QVariant value = reader.value(key);
            if (versionText == QLatin1String("1.1")) {
                const QVariant migrated = migrateQByteArrayToBase64(key, value);
                const QString text = migrated.toString();
                const QString unquoted = unquote(text);
                if (unquoted != text)
                    insert(key, unquoted);
                else
                    insert(key, migrated);
            } else if (versionText == QLatin1String("1.2")) {
                insert(key, migrateQByteArrayToBase64(key, value));
            } else {
                insert(key, value);
            }
        }
        if (versionText == QLatin1String("1.1") || versionText == QLatin1String("1.2"))
            insert(configVersionKey, currentConfigVersion);
        return true;
    }

    const QMap<QString, QString> legacy = parseLegacyText(QString::fromUtf8(data));
    for (auto it = legacy.cbegin(); it != legacy.cend(); ++it)
        insert(it.key(), migrateQByteArrayToBase64(it.key(), it.value()));
    insert(configVersionKey, currentConfigVersion);
    return true;
}

bool INIFile::saveFile(const QString& path)
{
    if (!contains(configVersionKey))
        insert(configVersionKey, currentConfigVersion);

    // Qt's writer goes to a private scratch file; its text then replaces the target in one
    // atomic step, so a failed write never leaves a half-written settings file.
    QTemporaryFile scratch;
    if (!scratch.open()) {
        qCritical() << "An access error occurred while saving INI file" << path << "(is the file read-only?)";
        return false;
    }
    scratch.close();

    QSet<QString> keys;
    QSettings::Status status;
    {
        QSettings writer(scratch.fileName(), QSettings::IniFormat);
        writer.setFallbacksEnabled(false);
        writer.clear();
        for (auto it = cbegin(); it != cend(); ++it) {
            // Qt refuses empty keys; a legacy file yields one from a line that begins with '='.
            const QString key = normalizedKey(it.key());
            if (key.isEmpty())
                continue;
            writer.setValue(it.key(), it.value());
            keys.insert(key);
        }
        writer.sync();
        status = writer.status();
    }

    if (status == QSettings::FormatError) {
        qCritical() << "A format error occurred while saving INI file" << path << "(this shouldn't be possible!)";
        return false;
    }
    bool written = false;
    if (status == QSettings::NoError) {
        try {
            const QByteArray text = FS::read(scratch.fileName());
            if (isCompleteText(text, keys.size())) {
                // Settings files may hold tokens and passwords.
                FS::write(path, text, FS::FileAccess::OwnerOnly);
                written = true;
            }
        } catch (const Exception&) {
            // The exception has logged the reason already.
        }
    }
    if (!written)
        qCritical() << "An access error occurred while saving INI file" << path << "(is the file read-only?)";
    return written;
}

QVariant INIFile::get(const QString& key, const QVariant& defaultValue) const
{
    return value(key, defaultValue);
}
