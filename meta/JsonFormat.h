#pragma once

#include <QJsonObject>
#include <memory>

#include "MetaVersion.h"
#include "MetaVersionList.h"

// The readers of the metadata files. They throw Json::JsonException for missing or mistyped keys;
// the entities' parse() adds the format-version check (Meta::ParseException).
namespace Meta {

// 1 when "formatVersion" is accepted (0 or 1; a missing key only when not required), -1 when not.
int parseFormatVersion(const QJsonObject& obj, bool required = true);

// The keys shared by a version-list entry and a version file.
Version::Ptr parseCommonVersion(const QString& uid, const QJsonObject& obj);
// A whole version file, with its component file.
Version::Ptr parseVersionInternal(const QJsonObject& obj);
// A whole version-list file, newest first.
VersionList::Ptr parseVersionListInternal(const QJsonObject& obj);

}  // namespace Meta
