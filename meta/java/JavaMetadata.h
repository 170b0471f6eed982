#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <memory>

#include "BaseVersion.h"
#include "JavaVersion.h"

namespace Java {

enum class DownloadType { Manifest = 0, Archive = 1, Unknown = 2 };

// One downloadable Java runtime build, an entry of the "runtimes" array of a version file of the
// metadata. Filled only by parseJavaMeta and never changed afterwards.
class Metadata : public BaseVersion {
public:
    using Ptr = std::shared_ptr<Metadata>;

    QString descriptor() const override { return version.toString(); }
    QString name() const override { return m_name; }
    QString typeString() const override { return vendor; }

    bool operator<(BaseVersion& other) const override;
    bool operator>(BaseVersion& other) const override;
    bool operator<(const Metadata& other) const;
    bool operator==(const Metadata& other) const;

    QString m_name;
    QString vendor;
    QString url;
    QDateTime releaseTime;
    QString checksumType;
    QString checksumHash;
    DownloadType downloadType = DownloadType::Unknown;
    QString packageType;
    JavaVersion version;
    QString runtimeOS;
};

// Reads one "runtimes" entry. Throws Json::JsonException when "checksum" or "version" is present
// but not an object; every other malformed member falls back to its default.
Metadata::Ptr parseJavaMeta(const QJsonObject& in);
// The entry in the form parseJavaMeta reads, so that a component file keeps its runtimes when it
// is written back.
QJsonObject javaMetaToJson(const Metadata& meta);

}  // namespace Java
