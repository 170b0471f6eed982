#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include "Library.h"
#include "MojangDownloadInfo.h"
#include "ProblemContainer.h"
#include "VersionFile.h"

// The game vendor's version JSON keys, which the launcher's own component format embeds. Readers
// throw Json::JsonException on wrong JSON types and record soft faults on the file being read.
namespace MojangVersionFormat {

// The minimumLauncherVersion this launcher understands.
constexpr int CURRENT_MINIMUM_LAUNCHER_VERSION = 18;

void readVersionProperties(const QJsonObject& in, VersionFile* out);
void writeVersionProperties(const VersionFile* in, QJsonObject& out);

Library::Ptr libraryFromJson(ProblemContainer& problems, const QJsonObject& libObj, const QString& filename);
void writeLibraryProperties(const Library& library, QJsonObject& out);

MojangDownloadInfo::Ptr downloadInfoFromJson(const QJsonObject& obj);
QJsonObject downloadInfoToJson(const MojangDownloadInfo::Ptr& info);

// "yyyy-MM-ddTHH:mm:ss" in the date-time's own offset, then "+hh:mm" or "-hh:mm".
QString timeToS3Time(const QDateTime& time);

namespace Bits {
// Fills path (optional), sha1, url and size.
void readDownloadInfo(MojangDownloadInfo* out, const QJsonObject& obj);
}  // namespace Bits

}  // namespace MojangVersionFormat
