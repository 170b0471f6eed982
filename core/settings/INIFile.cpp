#include "INIFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryFile>
#include <QtEndian>
#include <cstring>
#include <optional>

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
    // Most keys have no group at all, or no empty one.
    if (!key.startsWith(QLatin1Char('/')) && !key.endsWith(QLatin1Char('/')) && !key.contains(u"//"))
        return key;
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

// The INI layout Qt's settings writer produces, read without Qt's reader: that one decodes
// "@Variant(...)" values as serialized binary data, where a few bytes can ask for gigabytes,
// and caches what it read by path. The rules follow Qt's writer; values of types the program
// never writes stay text.

bool isIniSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One logical line: a value in quotes or after a backslash may run over several text lines;
// ';' outside quotes starts a comment.
bool readIniLine(QByteArrayView data, qsizetype& dataPos, qsizetype& lineStart, qsizetype& lineLen, qsizetype& equalsPos)
{
    const qsizetype dataLen = data.size();
    bool inQuotes = false;
    equalsPos = -1;
    lineStart = dataPos;
    while (lineStart < dataLen && isIniSpace(data.at(lineStart)))
        ++lineStart;

    qsizetype i = lineStart;
    while (i < dataLen) {
        const char ch = data.at(i);
        ++i;
        if (ch == '=') {
            if (!inQuotes && equalsPos == -1)
                equalsPos = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < dataLen) {
                const char escaped = data.at(i++);
                if (i < dataLen) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (ch == ';') {
            if (i == lineStart + 1) {
                while (i < dataLen && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                while (i < dataLen && isIniSpace(data.at(i)))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    dataPos = i;
    lineLen = i - lineStart;
    return lineLen > 0;
}

// "%XX" and "%UXXXX" stand for one character, a backslash for '/'.
QString unescapedIniKey(QByteArrayView key)
{
    const QString decoded = QString::fromUtf8(key);
    if (!decoded.contains(QLatin1Char('\\')) && !decoded.contains(QLatin1Char('%')))
        return decoded;
    const qsizetype size = decoded.size();
    QString result;
    result.reserve(size);
    qsizetype i = 0;
    while (i < size) {
        const QChar ch = decoded.at(i);
        if (ch == QLatin1Char('\\')) {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != QLatin1Char('%') || i == size - 1) {
            result += ch;
            ++i;
            continue;
        }
        int digits = 2;
        qsizetype first = i + 1;
        if (decoded.at(first) == QLatin1Char('U')) {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const ushort code = first + digits > size ? 0 : QStringView(decoded).sliced(first, digits).toUShort(&ok, 16);
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

void appendCodePoint(QString& text, char32_t code)
{
    if (code > 0xFFFF && code <= 0x10FFFF)
        text += QChar::fromUcs4(code);
    else
        text += QChar(static_cast<char16_t>(code));
}

void chopTrailingSpaces(QString& text, qsizetype limit)
{
    qsizetype n = text.size() - 1;
    while (n >= limit && (text.at(n) == QLatin1Char(' ') || text.at(n) == QLatin1Char('\t')))
        text.truncate(n--);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// ASCII without the characters a key escapes or groups with: the key reads as it is written.
bool isPlainIniKey(QByteArrayView key)
{
    for (const char c : key) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\\' || c == '%' || c == '/')
            return false;
    }
    return true;
}

// A value's text: quotes group, backslashes escape, unquoted commas make a list. True for a
// list, which is then in list; otherwise the text is in text.
bool unescapedIniValue(QByteArrayView str, QString& text, QStringList& list)
{
    // Most values hold none of those: their text is what stands between the spaces around them.
    {
        qsizetype begin = 0;
        qsizetype end = str.size();
        while (begin < end && (str.at(begin) == ' ' || str.at(begin) == '\t'))
            ++begin;
        bool plain = true;
        for (qsizetype k = begin; k < end && plain; ++k) {
            const char c = str.at(k);
            plain = c != '\\' && c != '"' && c != ',';
        }
        if (plain) {
            while (end > begin && (str.at(end - 1) == ' ' || str.at(end - 1) == '\t'))
                --end;
            if (end > begin)
                text = QString::fromUtf8(str.sliced(begin, end - begin));
            return false;
        }
    }

    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;
    const qsizetype size = str.size();
    qsizetype i = 0;
    auto skipSpaces = [&] {
        while (i < size && (str.at(i) == ' ' || str.at(i) == '\t'))
            ++i;
    };
    skipSpaces();
    qsizetype chopLimit = 0;
    while (i < size) {
        const char ch = str.at(i);
        if (ch == '\\') {
            ++i;
            if (i >= size)
                break;
            const char escaped = str.at(i++);
            static const char codes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                            {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            bool named = false;
            for (const auto& code : codes) {
                if (escaped == code[0]) {
                    text += QLatin1Char(code[1]);
                    named = true;
                    break;
                }
            }
            if (!named) {
                if (escaped == 'x' && i < size && hexDigit(str.at(i)) >= 0) {
                    char32_t value = 0;
                    while (i < size && hexDigit(str.at(i)) >= 0)
                        value = (value << 4) + char32_t(hexDigit(str.at(i++)));
                    appendCodePoint(text, value);
                } else if (escaped >= '0' && escaped <= '7') {
                    char32_t value = char32_t(escaped - '0');
                    while (i < size && str.at(i) >= '0' && str.at(i) <= '7')
                        value = (value << 3) + char32_t(str.at(i++) - '0');
                    appendCodePoint(text, value);
                } else if ((escaped == '\n' || escaped == '\r') && i < size) {
                    const char next = str.at(i);
                    if ((next == '\n' || next == '\r') && next != escaped)
                        ++i;
                }
            }
            chopLimit = text.size();
        } else if (ch == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
                chopLimit = text.size();
            }
        } else if (ch == ',' && !inQuotes) {
            if (!quoted)
                chopTrailingSpaces(text, chopLimit);
            isList = true;
            list.append(text);
            text.clear();
            quoted = false;
            ++i;
            skipSpaces();
            chopLimit = 0;
        } else {
            qsizetype j = i + 1;
            while (j < size && str.at(j) != '\\' && str.at(j) != '"' && str.at(j) != ',')
                ++j;
            text += QString::fromUtf8(str.sliced(i, j - i));
            i = j;
        }
    }
    if (!quoted)
        chopTrailingSpaces(text, chopLimit);
    if (isList)
        list.append(text);
    return isList;
}

// Reads the serialized values (stream version 4.0) of the types the program itself has stored
// under "@Variant": maps and lists of texts, numbers and flags. Every count and length is
// checked against the bytes that are left, so nothing grows beyond the input.
class BoundedVariantReader {
public:
    explicit BoundedVariantReader(const QByteArray& data) : m_data(data) {}

    std::optional<QVariant> readWhole()
    {
        auto value = variant(0);
        if (!value || m_pos != m_data.size())
            return std::nullopt;
        return value;
    }

private:
    qsizetype left() const { return m_data.size() - m_pos; }

    template <typename T>
    std::optional<T> number()
    {
        if (left() < qsizetype(sizeof(T)))
            return std::nullopt;
        const T value = qFromBigEndian<T>(m_data.constData() + m_pos);
        m_pos += sizeof(T);
        return value;
    }

    std::optional<QString> string()
    {
        const auto length = number<quint32>();
        if (!length)
            return std::nullopt;
        if (*length == 0xFFFFFFFFu)
            return QString();
        if (*length % 2 != 0 || *length > quint64(left()))
            return std::nullopt;
        QString text(qsizetype(*length / 2), Qt::Uninitialized);
        for (qsizetype k = 0; k < text.size(); ++k)
            text[k] = QChar(qFromBigEndian<quint16>(m_data.constData() + m_pos + 2 * k));
        m_pos += *length;
        return text;
    }

    // Each element takes at least four bytes, so a count above that is a lie.
    std::optional<quint32> count()
    {
        const auto n = number<quint32>();
        if (!n || quint64(*n) * 4 > quint64(left()))
            return std::nullopt;
        return n;
    }

    std::optional<QVariant> variant(int depth)
    {
        if (depth > 16)
            return std::nullopt;
        const auto type = number<quint32>();
        if (!type)
            return std::nullopt;
        switch (*type) {
            case QMetaType::UnknownType: {
                if (!string())
                    return std::nullopt;
                return QVariant();
            }
            case QMetaType::Bool: {
                const auto v = number<qint8>();
                return v ? std::optional<QVariant>(QVariant(*v != 0)) : std::nullopt;
            }
            case QMetaType::Int: {
                const auto v = number<qint32>();
                return v ? std::optional<QVariant>(QVariant(*v)) : std::nullopt;
            }
            case QMetaType::UInt: {
                const auto v = number<quint32>();
                return v ? std::optional<QVariant>(QVariant(*v)) : std::nullopt;
            }
            case QMetaType::LongLong: {
                const auto v = number<qint64>();
                return v ? std::optional<QVariant>(QVariant(*v)) : std::nullopt;
            }
            case QMetaType::ULongLong: {
                const auto v = number<quint64>();
                return v ? std::optional<QVariant>(QVariant(*v)) : std::nullopt;
            }
            case QMetaType::Double: {
                const auto bits = number<quint64>();
                if (!bits)
                    return std::nullopt;
                double v;
                std::memcpy(&v, &*bits, sizeof v);
                return QVariant(v);
            }
            case QMetaType::QString: {
                const auto v = string();
                return v ? std::optional<QVariant>(QVariant(*v)) : std::nullopt;
            }
            case QMetaType::QByteArray: {
                const auto length = number<quint32>();
                if (!length)
                    return std::nullopt;
                if (*length == 0xFFFFFFFFu)
                    return QVariant(QByteArray());
                if (*length > quint64(left()))
                    return std::nullopt;
                const QByteArray bytes = m_data.mid(m_pos, *length);
                m_pos += *length;
                return QVariant(bytes);
            }
            case QMetaType::QStringList: {
                const auto n = count();
                if (!n)
                    return std::nullopt;
                QStringList list;
                for (quint32 k = 0; k < *n; ++k) {
                    const auto item = string();
                    if (!item)
                        return std::nullopt;
                    list.append(*item);
                }
                return QVariant(list);
            }
            case QMetaType::QVariantList: {
                const auto n = count();
                if (!n)
                    return std::nullopt;
                QVariantList list;
                for (quint32 k = 0; k < *n; ++k) {
                    const auto item = variant(depth + 1);
                    if (!item)
                        return std::nullopt;
                    list.append(*item);
                }
                return QVariant(list);
            }
            case QMetaType::QVariantMap: {
                const auto n = count();
                if (!n)
                    return std::nullopt;
                QVariantMap map;
                for (quint32 k = 0; k < *n; ++k) {
                    const auto key = string();
                    const auto item = key ? variant(depth + 1) : std::nullopt;
                    if (!item)
                        return std::nullopt;
                    map.insert(*key, *item);
                }
                return QVariant(map);
            }
            default:
                return std::nullopt;
        }
    }

    const QByteArray& m_data;
    qsizetype m_pos = 0;
};

QVariant iniStringToVariant(const QString& text, INIFile::Source source)
{
    if (source == INIFile::Source::Outside || !text.startsWith(QLatin1Char('@')))
        return text;
    if (text.endsWith(QLatin1Char(')'))) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QStringView(text).sliced(11).chopped(1).toLatin1();
        if (text.startsWith(QLatin1String("@String(")))
            return QStringView(text).sliced(8).chopped(1).toString();
        if (text.startsWith(QLatin1String("@Variant("))) {
            const QByteArray data = QStringView(text).sliced(9).chopped(1).toLatin1();
            if (const auto value = BoundedVariantReader(data).readWhole())
                return *value;
            qWarning() << "Keeping a stored value of a type the program does not write as text";
            return text;
        }
        if (text == QLatin1String("@Invalid()"))
            return QVariant();
    }
    if (text.startsWith(QLatin1String("@@")))
        return text.sliced(1);
    return text;
}

QVariant iniListToVariant(const QStringList& list, INIFile::Source source)
{
    if (source == INIFile::Source::Outside)
        return list;
    QStringList texts = list;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (!texts.at(i).startsWith(QLatin1Char('@')))
            continue;
        if (texts.at(i).size() < 2 || texts.at(i).at(1) != QLatin1Char('@')) {
            QVariantList values;
            values.reserve(list.size());
            for (const QString& item : list)
                values.append(iniStringToVariant(item, source));
            return values;
        }
        texts[i].remove(0, 1);
    }
    return texts;
}

// False for a section header without its closing bracket, as Qt's reader reports it.
bool parseIniText(QByteArrayView data, INIFile::Source source, QMap<QString, QVariant>& values)
{
    if (data.startsWith("\xef\xbb\xbf"))
        data = data.sliced(3);
    bool ok = true;
    QString section;
    qsizetype dataPos = 0;
    qsizetype lineStart = 0;
    qsizetype lineLen = 0;
    qsizetype equalsPos = -1;
    while (readIniLine(data, dataPos, lineStart, lineLen, equalsPos)) {
        const QByteArrayView line = data.sliced(lineStart, lineLen);
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            if (close == -1)
                ok = false;
            const QByteArrayView name = line.first(close == -1 ? lineLen : close).sliced(1).trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0) {
                section.clear();
            } else {
                section = name.compare("%general", Qt::CaseInsensitive) == 0 ? QString::fromLatin1(name.sliced(1)) : unescapedIniKey(name);
                section += QLatin1Char('/');
            }
            continue;
        }
        if (equalsPos == -1)
            continue;
        equalsPos -= lineStart;
        const QByteArrayView rawKey = line.first(equalsPos).trimmed();
        const QString key =
            section.isEmpty() && isPlainIniKey(rawKey) ? QString::fromLatin1(rawKey) : normalizedKey(section + unescapedIniKey(rawKey));
        QString text;
        QStringList list;
        const bool isList = unescapedIniValue(line.sliced(equalsPos + 1), text, list);
        if (key.isEmpty())
            continue;
        values.insert(key, isList ? iniListToVariant(list, source) : iniStringToVariant(text, source));
    }
    return ok;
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
    QByteArray data;
    try {
        data = FS::read(path);
    } catch (const Exception&) {
        // A short read would load half the keys and let the next save drop the rest.
        qCritical() << "An access error occurred while loading INI file" << path;
        return false;
    }
    return load(data, path, Source::Own);
}

bool INIFile::loadFile(const QByteArray& data)
{
    return load(data, QString(), Source::Outside);
}

bool INIFile::loadData(const QByteArray& data, const QString& path)
{
    return load(data, path, Source::Own);
}

bool INIFile::load(const QByteArray& data, const QString& path, Source source)
{
    QMap<QString, QVariant> read;
    if (!parseIniText(data, source, read)) {
        qCritical() << "A format error occurred while loading INI file" << path << "(is the file malformed or corrupted?)";
        return false;
    }

    const QVariant version = read.value(configVersionKey);
    if (version.isValid()) {
        const QString versionText = version.toString();
        const bool first = versionText == QLatin1String("1.1");
        if (first || versionText == QLatin1String("1.2")) {
            for (auto it = read.begin(); it != read.end(); ++it) {
                QVariant migrated = migrateQByteArrayToBase64(it.key(), it.value());
                if (first) {
                    const QString text = migrated.toString();
                    const QString unquoted = unquote(text);
                    if (unquoted != text)
                        migrated = unquoted;
                }
                it.value() = std::move(migrated);
            }
            read.insert(configVersionKey, currentConfigVersion);
        }
        // The usual first load takes the values over as they are; a reload keeps what the
        // file no longer holds.
        if (isEmpty()) {
            swap(read);
        } else {
            for (auto it = read.cbegin(); it != read.cend(); ++it)
                insert(it.key(), it.value());
        }
        return true;
    }

    const QMap<QString, QString> legacy = parseLegacyText(QString::fromUtf8(data));
    for (auto it = legacy.cbegin(); it != legacy.cend(); ++it)
        insert(it.key(), migrateQByteArrayToBase64(it.key(), it.value()));
    insert(configVersionKey, currentConfigVersion);
    return true;
}

namespace {

// A writer killed while saving leaves its scratch file behind, with the lock Qt's writer takes
// on it and the writer's own staged copy of it; the next save clears those of its own target, so they never pile up. Only regular
// files of exactly our naming are touched.
void removeStaleScratchFiles(const QFileInfo& target)
{
    const QRegularExpression scratchName(
        QStringLiteral("^\\.%1\\.[A-Za-z0-9]{6}(\\.lock|\\.[A-Za-z0-9]{6})?$").arg(QRegularExpression::escape(target.fileName())));
    const QDir folder = target.absoluteDir();
    const QStringList candidates =
        folder.entryList({QStringLiteral(".") + target.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates) {
        const QFileInfo info(folder.filePath(name));
        if (scratchName.match(name).hasMatch() && info.isFile() && !info.isSymLink())
            QFile::remove(info.absoluteFilePath());
    }
}

}  // namespace

bool INIFile::saveFile(const QString& path, bool makeFolder)
{
    if (!contains(configVersionKey))
        insert(configVersionKey, currentConfigVersion);

    // Qt's writer goes to a private scratch file beside the target (the system's temporary
    // folder may be full or gone while the data folder is fine); its text then replaces the
    // target in one atomic step, so a failed write never leaves a half-written settings file.
    const QFileInfo target(path);
    if (makeFolder)
        QDir().mkpath(target.absolutePath());
    else if (!target.absoluteDir().exists())
        return false;
    removeStaleScratchFiles(target);
    QTemporaryFile scratch(target.absoluteDir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".XXXXXX")));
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
            // Gone before the target is replaced, so a writer killed now leaves one temporary.
            scratch.remove();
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
