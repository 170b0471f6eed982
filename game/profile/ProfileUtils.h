#pragma once

#include <QFileInfo>
#include <QString>

#include "versionfile/VersionFile.h"

namespace Meta {
class Index;
}

// Reading and writing the component files of an instance's "patches" folder.
namespace ProfileUtils {

// The file's version data, or an error version file naming what went wrong; never null, never throws.
VersionFile::Ptr parseJsonFile(const QFileInfo& fileInfo, bool requireOrder = false);
// A version file with the id as uid and name and one error problem with the text.
VersionFile::Ptr createErrorVersionFile(const QString& fileId, const QString& error);

// Writes the file as indented component JSON through an atomic save; the old file stays on failure.
// The error text, when asked for, is the device's.
bool saveJsonFile(const VersionFile::Ptr& file, const QString& path, QString* error = nullptr);

// Whether the text is a component uid: runs of letters, digits, "-" and "_" separated by single dots.
// Only such a uid may name a patch file.
bool isValidComponentUid(const QString& uid);

// The application's metadata index, or null when no application services are installed.
Meta::Index* metadataIndex();

}  // namespace ProfileUtils
