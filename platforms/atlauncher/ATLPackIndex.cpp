/*
 * Reads one entry of the ATLauncher pack index from JSON into an IndexedPack, filling it field by
 * field, so an exception part way leaves the pack half changed.
 */
#include "ATLPackIndex.h"

#include <QRegularExpression>

#include "Json.h"

namespace ATLauncher {

void loadIndexedPack(IndexedPack& pack, const QJsonObject& obj)
{
    static const QRegularExpression notAlphanumeric(QStringLiteral("[^A-Za-z0-9]"));
    pack.id = Json::requireIsType<int>(obj, QStringLiteral("id"));
    pack.position = Json::requireIsType<int>(obj, QStringLiteral("position"));
    pack.name = Json::requireIsType<QString>(obj, QStringLiteral("name"));
    const QString type = Json::requireIsType<QString>(obj, QStringLiteral("type"));
    // Any text other than "private" counts as public; no value is refused.
    pack.type = type == QLatin1String("private") ? PackType::Private : PackType::Public;
    const QJsonArray versions = Json::requireIsType<QJsonArray>(obj, QStringLiteral("versions"));
    // The caller may pass a pack that was filled before; its old versions must not stay.
    pack.versions.clear();
    for (const QJsonValue& value : versions) {
        const QJsonObject versionObject = Json::requireIsType<QJsonObject>(value, QStringLiteral("Value"));
        IndexedVersion version;
        version.version = Json::requireIsType<QString>(versionObject, QStringLiteral("version"));
        version.minecraft = Json::requireIsType<QString>(versionObject, QStringLiteral("minecraft"));
        pack.versions.append(version);
    }
    pack.system = obj.value(QStringLiteral("system")).toBool(false);
    pack.description = obj.value(QStringLiteral("description")).toString();
    // remove() edits in place, hence the copy: "My Pack 2" gives "mypack2.png" and pack.name
    // stays.
    pack.logoFileName = QString(pack.name).remove(notAlphanumeric).toLower() + QStringLiteral(".png");
}

}  // namespace ATLauncher
