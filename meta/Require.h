#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <set>

namespace Meta {

// One requirement on (or conflict with) another component. Ordered and compared by uid alone, so
// a set holds at most one requirement per component.
struct Require {
    QString uid;
    QString equals;    // JSON "equals": the exact version; empty when none
    QString suggests;  // a suggested version; empty when none

    bool operator<(const Require& other) const { return uid < other.uid; }
    bool operator==(const Require& other) const { return uid == other.uid; }

    // Whether every field is the same; the set ordering only looks at the uid.
    bool deepEquals(const Require& other) const { return uid == other.uid && equals == other.equals && suggests == other.suggests; }
};

using RequireSet = std::set<Require>;

// Adds the requirements listed under key, if present; the first one per uid wins. Throws
// Json::JsonException on a non-array, a non-object element or an element without a string "uid".
void parseRequires(const QJsonObject& obj, RequireSet* ptr, const QString& keyName = QStringLiteral("requires"));
// Writes the set under key in uid order; nothing for an empty set.
void serializeRequires(QJsonObject& obj, const RequireSet* ptr, const QString& keyName = QStringLiteral("requires"));
// Whether the two sets hold the same requirements, field by field.
bool deepEquals(const RequireSet& a, const RequireSet& b);

}  // namespace Meta

Q_DECLARE_METATYPE(Meta::RequireSet)
