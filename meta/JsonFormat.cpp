/*
 * Builds fresh Version and VersionList objects from the JSON of metadata files. List entries and
 * version files both go through parseCommonVersion, so a version gets the same summary fields from
 * either source; a version file then adds its component data. The objects made here are
 * short-lived readings: the entities' parse() checks the format version first, then merges the
 * reading into the object the rest of the program holds.
 */
#include "JsonFormat.h"

#include <QJsonDocument>
#include <cmath>

#include "Json.h"
#include "versionfile/OneSixVersionFormat.h"

namespace Meta {

int parseFormatVersion(const QJsonObject& obj, bool required)
{
    const auto it = obj.constFind(QStringLiteral("formatVersion"));
    if (it == obj.constEnd())
        return required ? -1 : 1;
    // A string such as "1" is refused here; toInt(0) would turn it into 0, which counts as
    // accepted.
    if (!it.value().isDouble())
        return -1;
    // A number that is not a whole 32-bit value reads as 0.
    const int version = it.value().toInt(0);
    return version == 0 || version == 1 ? 1 : -1;
}

Version::Ptr parseCommonVersion(const QString& uid, const QJsonObject& obj)
{
    auto version = std::make_shared<Version>(uid, Json::requireIsType<QString>(obj, QStringLiteral("version")));
    const QDateTime releaseTime = QDateTime::fromString(Json::requireIsType<QString>(obj, QStringLiteral("releaseTime")), Qt::ISODate);
    // A release time that does not parse counts as the epoch rather than failing the whole list.
    version->setTime(releaseTime.isValid() ? releaseTime.toMSecsSinceEpoch() / 1000 : 0);
    version->setType(obj.value(QStringLiteral("type")).toString());
    version->setRecommended(obj.value(QStringLiteral("recommended")).toBool(false));
    version->setVolatile(obj.value(QStringLiteral("volatile")).toBool(false));
    RequireSet requirements;
    RequireSet conflicts;
    parseRequires(obj, &requirements, QStringLiteral("requires"));
    parseRequires(obj, &conflicts, QStringLiteral("conflicts"));
    version->setRequires(requirements, conflicts);
    const QString sha256 = obj.value(QStringLiteral("sha256")).toString();
    // Without a hash the field keeps its empty default, which mergeFromList takes as "nothing
    // new".
    if (!sha256.isEmpty())
        version->setSha256(sha256);
    return version;
}

Version::Ptr parseVersionInternal(const QJsonObject& obj)
{
    const QString uid = Json::requireIsType<QString>(obj, QStringLiteral("uid"));
    Version::Ptr version = parseCommonVersion(uid, obj);
    const bool requireOrder = obj.contains(QStringLiteral("order"));
    version->setData(OneSixVersionFormat::versionFileFromJson(
        QJsonDocument(obj), QStringLiteral("%1/%2.json").arg(version->uid(), version->version()), requireOrder));
    return version;
}

VersionList::Ptr parseVersionListInternal(const QJsonObject& obj)
{
    const QString uid = Json::requireIsType<QString>(obj, QStringLiteral("uid"));
    QList<Version::Ptr> versions;
    for (const QJsonObject& versionObj : Json::requireIsArrayOf<QJsonObject>(obj, QStringLiteral("versions"))) {
        Version::Ptr version = parseCommonVersion(uid, versionObj);
        // Only list entries get this mark. mergeFromList copies the recommended flag only from a
        // marked reading, so loading a version's own file, which stays unmarked, cannot clear a
        // recommendation the list gave.
        version->setProvidesRecommendations(true);
        versions.append(version);
    }
    auto list = std::make_shared<VersionList>(uid);
    list->setName(obj.value(QStringLiteral("name")).toString());
    list->setVersions(versions);
    return list;
}

}  // namespace Meta
