#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cmath>
#include <limits>

#include "Exception.h"

// Readers of JSON that turn every structural problem into a JsonException naming the item,
// and a few writers. "what" describes the item being read, for the message.
namespace Json {

class JsonException : public ::Exception {
public:
    using ::Exception::Exception;
};

// A number read from outside as a whole number of type T: truncated, saturated at T's ends and 0
// for NaN, so that no value of a file or an answer reaches an undefined conversion.
template <typename T>
T saturatedInteger(double number)
{
    if (std::isnan(number))
        return 0;
    // The limits as doubles: the largest of a 64-bit type rounds up to 2^63, so compare with >=.
    constexpr double high = double(std::numeric_limits<T>::max());
    constexpr double low = double(std::numeric_limits<T>::min());
    if (number >= high)
        return std::numeric_limits<T>::max();
    if (number <= low)
        return std::numeric_limits<T>::min();
    return T(number);
}

QJsonDocument requireDocument(const QByteArray& data, const QString& what = QStringLiteral("Document"));
// Reads the whole file first; FS::FileSystemException passes through.
QJsonDocument requireDocument(const QString& fileName, const QString& what = QStringLiteral("Document"));
QJsonObject requireObject(const QJsonDocument& document, const QString& what = QStringLiteral("Document"));
QJsonArray requireArray(const QJsonDocument& document, const QString& what = QStringLiteral("Document"));

// The value as T; for QString, int, QJsonObject and QJsonArray. An int must be a whole number.
template <typename T>
T requireIsType(const QJsonValue& value, const QString& what);

template <>
QString requireIsType<QString>(const QJsonValue& value, const QString& what);
template <>
int requireIsType<int>(const QJsonValue& value, const QString& what);
template <>
QJsonObject requireIsType<QJsonObject>(const QJsonValue& value, const QString& what);
template <>
QJsonArray requireIsType<QJsonArray>(const QJsonValue& value, const QString& what);

// The member key of parent as T; for QString, int, bool, QJsonObject and QJsonArray.
// "__placeholder__" in what stands for the key in single quotes.
template <typename T>
T requireIsType(const QJsonObject& parent, const QString& key, const QString& what = QStringLiteral("__placeholder__"));

template <>
QString requireIsType<QString>(const QJsonObject& parent, const QString& key, const QString& what);
template <>
int requireIsType<int>(const QJsonObject& parent, const QString& key, const QString& what);
template <>
bool requireIsType<bool>(const QJsonObject& parent, const QString& key, const QString& what);
template <>
QJsonObject requireIsType<QJsonObject>(const QJsonObject& parent, const QString& key, const QString& what);
template <>
QJsonArray requireIsType<QJsonArray>(const QJsonObject& parent, const QString& key, const QString& what);

// The member key of parent as a list of T; for QJsonObject. A member that is not an array
// gives an empty list; each element must be an object.
template <typename T>
QList<T> requireIsArrayOf(const QJsonObject& parent, const QString& key, const QString& what = QStringLiteral("__placeholder__"));

template <>
QList<QJsonObject> requireIsArrayOf<QJsonObject>(const QJsonObject& parent, const QString& key, const QString& what);

// The member key when it is a string; fallback when it is missing, null or of another kind.
QString optionalString(const QJsonObject& object, const QString& key, const QString& fallback = QString());

// Empty values are left out rather than written empty.
void writeString(QJsonObject& to, const QString& key, const QString& value);
void writeStringList(QJsonObject& to, const QString& key, const QStringList& values);

// Indented JSON through FS::write; its exception passes through.
void write(const QJsonObject& object, const QString& fileName);

// These never throw: bad input gives an empty result.
QStringList toStringList(const QString& jsonText);
QString fromStringList(const QStringList& list);
QVariantMap toMap(const QString& jsonText);
QString fromMap(const QVariantMap& map);

// Parses a JSON text that may be followed by unrelated bytes, ignoring those. error may be null.
QJsonDocument parseUntilGarbage(const QByteArray& data, QJsonParseError* error);

}  // namespace Json
