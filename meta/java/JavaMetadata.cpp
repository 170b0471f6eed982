/*
 * Reads and writes descriptions of Java downloads as JSON and defines how they are ordered.
 * parseJavaMeta accepts missing keys and fills in defaults, but throws when "checksum" or
 * "version" is present and not an object. javaMetaToJson is its counterpart and leaves out what is
 * unset, so that reading the result gives the defaults again.
 */
#include "JavaMetadata.h"

#include "Json.h"
#include "StringUtils.h"

namespace Java {

namespace {

// Gives the whole number under key, or 0 for anything else: 17 stays 17, while a missing key, the
// string "17" and 17.5 all give 0.
int integerOf(const QJsonObject& obj, const QString& key)
{
    const QJsonValue value = obj.value(key);
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    const int whole = Json::saturatedInteger<int>(number);
    // The comparison catches fractions and values outside int alike: 1e12 saturates to the largest
    // int, no longer equals the original and gives 0.
    return number == double(whole) ? whole : 0;
}

// A missing key throws too, as an undefined value is no object, so callers test contains() first
// for an optional member.
QJsonObject requireObjectMember(const QJsonObject& obj, const QString& key)
{
    const QJsonValue value = obj.value(key);
    if (!value.isObject())
        throw Json::JsonException(QLatin1Char('\'') + key + QStringLiteral("' is not an object"));
    return value.toObject();
}

}  // namespace

// Orders by Java version, then release time, then name. Each pair of tests moves on to the next
// criterion only when neither side is smaller, so an older version sorts first even if it was
// released later.
bool Metadata::operator<(const Metadata& other) const
{
    if (version < other.version)
        return true;
    if (version > other.version)
        return false;
    if (releaseTime < other.releaseTime)
        return true;
    if (releaseTime > other.releaseTime)
        return false;
    return StringUtils::naturalCompare(m_name, other.m_name, Qt::CaseInsensitive) < 0;
}

// The release time plays no part here: the same version under the same name is the same entry.
bool Metadata::operator==(const Metadata& other) const
{
    return version == other.version && m_name == other.m_name;
}

bool Metadata::operator<(BaseVersion& other) const
{
    // Another kind of version has no Java fields to compare, so the base class ordering decides.
    if (auto* meta = dynamic_cast<Metadata*>(&other))
        return *this < *meta;
    return BaseVersion::operator<(other);
}

bool Metadata::operator>(BaseVersion& other) const
{
    // Greater means neither less nor equal, which reuses the two operators above.
    if (auto* meta = dynamic_cast<Metadata*>(&other))
        return !(*this < *meta) && !(*this == *meta);
    return BaseVersion::operator>(other);
}

Metadata::Ptr parseJavaMeta(const QJsonObject& in)
{
    auto meta = std::make_shared<Metadata>();
    meta->m_name = Json::optionalString(in, QStringLiteral("name"));
    meta->vendor = Json::optionalString(in, QStringLiteral("vendor"));
    meta->url = Json::optionalString(in, QStringLiteral("url"));
    // A missing or unreadable date gives an invalid QDateTime, which javaMetaToJson leaves out.
    meta->releaseTime = QDateTime::fromString(Json::optionalString(in, QStringLiteral("releaseTime")), Qt::ISODate);
    // Any other text, or none, becomes Unknown. That value is not written back, so an unrecognised
    // download type is absent from the output.
    const QString downloadType = Json::optionalString(in, QStringLiteral("downloadType"));
    if (downloadType == QLatin1String("manifest"))
        meta->downloadType = DownloadType::Manifest;
    else if (downloadType == QLatin1String("archive"))
        meta->downloadType = DownloadType::Archive;
    else
        meta->downloadType = DownloadType::Unknown;
    meta->packageType = Json::optionalString(in, QStringLiteral("packageType"));
    meta->runtimeOS = Json::optionalString(in, QStringLiteral("runtimeOS"), QStringLiteral("unknown"));

    // Testing for the key keeps the checksum optional while still refusing a malformed one;
    // without it both fields stay empty.
    if (in.contains(QStringLiteral("checksum"))) {
        const QJsonObject checksum = requireObjectMember(in, QStringLiteral("checksum"));
        meta->checksumHash = Json::optionalString(checksum, QStringLiteral("hash"));
        meta->checksumType = Json::optionalString(checksum, QStringLiteral("type"));
    }
    if (in.contains(QStringLiteral("version"))) {
        const QJsonObject version = requireObjectMember(in, QStringLiteral("version"));
        // Parts that are missing or not whole numbers count as 0, so {"major": 17} gives 17 with
        // minor, security and build at 0.
        meta->version = JavaVersion(integerOf(version, QStringLiteral("major")), integerOf(version, QStringLiteral("minor")),
                                    integerOf(version, QStringLiteral("security")), integerOf(version, QStringLiteral("build")),
                                    Json::optionalString(version, QStringLiteral("name")));
    }
    return meta;
}

QJsonObject javaMetaToJson(const Metadata& meta)
{
    QJsonObject out;
    Json::writeString(out, QStringLiteral("name"), meta.m_name);
    Json::writeString(out, QStringLiteral("vendor"), meta.vendor);
    Json::writeString(out, QStringLiteral("url"), meta.url);
    if (meta.releaseTime.isValid())
        out.insert(QStringLiteral("releaseTime"), meta.releaseTime.toString(Qt::ISODate));
    if (meta.downloadType == DownloadType::Manifest)
        out.insert(QStringLiteral("downloadType"), QStringLiteral("manifest"));
    else if (meta.downloadType == DownloadType::Archive)
        out.insert(QStringLiteral("downloadType"), QStringLiteral("archive"));
    Json::writeString(out, QStringLiteral("packageType"), meta.packageType);
    // Written in every case; for an entry read without the key this is "unknown", the same default
    // the reader uses.
    out.insert(QStringLiteral("runtimeOS"), meta.runtimeOS);
    // One filled field is enough to write both, so a hash without a type is kept, with an empty
    // "type" beside it.
    if (!meta.checksumHash.isEmpty() || !meta.checksumType.isEmpty()) {
        QJsonObject checksum;
        checksum.insert(QStringLiteral("hash"), meta.checksumHash);
        checksum.insert(QStringLiteral("type"), meta.checksumType);
        out.insert(QStringLiteral("checksum"), checksum);
    }
    // Only versions built from parts are parseable here; an entry without "version" stays without one.
    if (meta.version.isParseable()) {
        QJsonObject version;
        version.insert(QStringLiteral("name"), meta.version.name());
        version.insert(QStringLiteral("major"), meta.version.major());
        version.insert(QStringLiteral("minor"), meta.version.minor());
        version.insert(QStringLiteral("security"), meta.version.security());
        // The build number comes back out of the prerelease text; text that is not a number is
        // written as 0.
        version.insert(QStringLiteral("build"), meta.version.prerelease().toInt());
        out.insert(QStringLiteral("version"), version);
    }
    return out;
}

}  // namespace Java
