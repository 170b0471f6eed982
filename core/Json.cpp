/*
 * Reads JSON step by step and throws a JsonException at the first mismatch. Callers get a document
 * from bytes or a file, take its object or array, then pull typed members out of that. The member
 * readers look the key up, test the type themselves, and pass a value of the wrong type on to the
 * matching value reader, whose check throws with the finished message. The conversions between
 * text and lists or maps report bad text as an empty result instead.
 */
#include "Json.h"

#include <cmath>
#include <limits>

#include "FileSystem.h"

namespace Json {

namespace {

// With the default what, the key id gives 'id' in quotes, and a missing member reads: 'id's parent
// does not contain 'id'. A what without the placeholder comes back unchanged, so the message then
// does not name the key.
QString describe(const QString& what, const QString& key)
{
    QString description = what;
    description.replace(QStringLiteral("__placeholder__"), QLatin1Char('\'') + key + QLatin1Char('\''));
    return description;
}

// The message names the member; it is only put together when the member is missing or of the
// wrong type, since readers of large files look members up by the thousand.
QJsonValue requireMember(const QJsonObject& parent, const QString& key, const QString& what)
{
    // One lookup tells a missing member from one that is present but null. A null passes through
    // here and is left to the caller's type check.
    const auto it = parent.constFind(key);
    if (it == parent.constEnd()) {
        const QString description = describe(what, key);
        throw JsonException(description + QStringLiteral("s parent does not contain ") + description);
    }
    return it.value();
}

bool requireBool(const QJsonValue& value, const QString& what)
{
    if (!value.isBool())
        throw JsonException(what + QStringLiteral(" is not a bool"));
    return value.toBool();
}

}  // namespace

QJsonDocument requireDocument(const QByteArray& data, const QString& what)
{
    // Tested before parsing so that the binary format gets its own message rather than a general
    // syntax error.
    if (data.startsWith("qbjs"))
        throw JsonException(what + QStringLiteral(": Invalid JSON. Binary JSON unsupported"));
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonException(what + QStringLiteral(": Error parsing JSON: ") + error.errorString());
    return document;
}

QJsonDocument requireDocument(const QString& fileName, const QString& what)
{
    return requireDocument(FS::read(fileName), what);
}

QJsonObject requireObject(const QJsonDocument& document, const QString& what)
{
    if (!document.isObject())
        throw JsonException(what + QStringLiteral(" is not an object"));
    return document.object();
}

QJsonArray requireArray(const QJsonDocument& document, const QString& what)
{
    if (!document.isArray())
        throw JsonException(what + QStringLiteral(" is not an array"));
    return document.array();
}

template <>
QString requireIsType<QString>(const QJsonValue& value, const QString& what)
{
    if (!value.isString())
        throw JsonException(what + QStringLiteral(" is not a string"));
    return value.toString();
}

template <>
int requireIsType<int>(const QJsonValue& value, const QString& what)
{
    // QJsonValue has one number kind, so whole numbers count as doubles here too.
    if (!value.isDouble())
        throw JsonException(what + QStringLiteral(" is not a double"));
    const double number = value.toDouble();
    // 3.0 passes as 3, while 3.5 is refused rather than rounded.
    if (std::trunc(number) != number)
        throw JsonException(what + QStringLiteral(" is not an integer"));
    // Whole numbers beyond the int range saturate rather than wrap.
    if (number >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    // With both ends handled, the cast below sees a whole number strictly inside the range and is
    // exact. For example 3000000000 has already returned 2147483647.
    if (number <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(number);
}

template <>
QJsonObject requireIsType<QJsonObject>(const QJsonValue& value, const QString& what)
{
    if (!value.isObject())
        throw JsonException(what + QStringLiteral(" is not an object"));
    return value.toObject();
}

template <>
QJsonArray requireIsType<QJsonArray>(const QJsonValue& value, const QString& what)
{
    if (!value.isArray())
        throw JsonException(what + QStringLiteral(" is not an array"));
    return value.toArray();
}

template <>
QString requireIsType<QString>(const QJsonObject& parent, const QString& key, const QString& what)
{
    const QJsonValue value = requireMember(parent, key, what);
    // The message is built just on the failing branch; the value reader repeats the check there
    // and throws.
    return value.isString() ? value.toString() : requireIsType<QString>(value, describe(what, key));
}

template <>
int requireIsType<int>(const QJsonObject& parent, const QString& key, const QString& what)
{
    const QJsonValue value = requireMember(parent, key, what);
    // Mirrors the two checks of the value reader. When both hold it cannot throw, so an empty text
    // is passed and the cost of building a message is saved; the value reader still does the
    // saturating. If its checks change, this condition must change with them, or errors would
    // carry no name.
    const bool whole = value.isDouble() && std::trunc(value.toDouble()) == value.toDouble();
    return requireIsType<int>(value, whole ? QString() : describe(what, key));
}

template <>
bool requireIsType<bool>(const QJsonObject& parent, const QString& key, const QString& what)
{
    const QJsonValue value = requireMember(parent, key, what);
    return value.isBool() ? value.toBool() : requireBool(value, describe(what, key));
}

template <>
QJsonObject requireIsType<QJsonObject>(const QJsonObject& parent, const QString& key, const QString& what)
{
    const QJsonValue value = requireMember(parent, key, what);
    return value.isObject() ? value.toObject() : requireIsType<QJsonObject>(value, describe(what, key));
}

template <>
QJsonArray requireIsType<QJsonArray>(const QJsonObject& parent, const QString& key, const QString& what)
{
    const QJsonValue value = requireMember(parent, key, what);
    return value.isArray() ? value.toArray() : requireIsType<QJsonArray>(value, describe(what, key));
}

template <>
QList<QJsonObject> requireIsArrayOf<QJsonObject>(const QJsonObject& parent, const QString& key, const QString& what)
{
    // A missing member throws, but toArray turns a member of another kind into an empty array, so
    // null or a string gives an empty list.
    const QJsonArray array = requireMember(parent, key, what).toArray();
    QList<QJsonObject> objects;
    objects.reserve(array.size());
    // One element that is not an object abandons the whole list. Its message says Document, not
    // the key or the position.
    for (const QJsonValue& element : array)
        objects.append(requireIsType<QJsonObject>(element, QStringLiteral("Document")));
    return objects;
}

QString optionalString(const QJsonObject& object, const QString& key, const QString& fallback)
{
    // A missing key yields an undefined value, which is not a string and so gives the fallback. A
    // string that is present but empty is returned as it is.
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

void writeString(QJsonObject& to, const QString& key, const QString& value)
{
    // An empty value does not remove a member already in the object; its old value stays.
    if (!value.isEmpty())
        to.insert(key, value);
}

void writeStringList(QJsonObject& to, const QString& key, const QStringList& values)
{
    if (!values.isEmpty())
        to.insert(key, QJsonArray::fromStringList(values));
}

void write(const QJsonObject& object, const QString& fileName)
{
    FS::write(fileName, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

QStringList toStringList(const QString& jsonText)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(jsonText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QStringList result;
    // One element that is not a string empties the whole result: ["a", 1] gives no entries, not
    // just "a". Callers therefore cannot tell bad text from an empty array.
    try {
        const QJsonArray array = requireArray(document, QStringLiteral("Document"));
        for (const QJsonValue& element : array)
            result.append(requireIsType<QString>(element, QStringLiteral("Document")));
    } catch (const JsonException&) {
        return {};
    }
    return result;
}

QString fromStringList(const QStringList& list)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

QVariantMap toMap(const QString& jsonText)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(jsonText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object().toVariantMap();
}

QString fromMap(const QVariantMap& map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

QJsonDocument parseUntilGarbage(const QByteArray& data, QJsonParseError* error)
{
    QJsonParseError local;
    QJsonParseError* record = error ? error : &local;
    QJsonDocument document = QJsonDocument::fromJson(data, record);
    // Success and every error but trailing bytes end here, with the first parse's outcome in
    // record.
    if (record->error != QJsonParseError::GarbageAtEnd)
        return document;
    // The offset is where the unrelated bytes begin: for {"a":1}xyz it is 7, so the second parse
    // sees just {"a":1}.
    const qsizetype end = qMax<qsizetype>(0, record->offset);
    // Writing to the same record replaces the trailing-bytes error, so the caller sees the outcome
    // of the shortened text.
    return QJsonDocument::fromJson(data.left(end), record);
}

}  // namespace Json
