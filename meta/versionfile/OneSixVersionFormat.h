#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "Library.h"
#include "ProblemContainer.h"
#include "VersionFile.h"

// The launcher's own component file format: a superset of the vendor's version JSON, used by the
// metadata's version files and by the component files in an instance's "patches" folder.
namespace OneSixVersionFormat {

// Throws Json::JsonException on hard faults; soft faults become problems on the returned file.
// filename only appears in messages.
VersionFile::Ptr versionFileFromJson(const QJsonDocument& doc, const QString& filename, bool requireOrder);
QJsonDocument versionFileToJson(const VersionFile::Ptr& patch);

Library::Ptr libraryFromJson(ProblemContainer& problems, const QJsonObject& libObj, const QString& filename);
QJsonObject libraryToJson(Library* library);

}  // namespace OneSixVersionFormat
