#pragma once

#include <QDir>
#include <QString>

#include "content/modplatform/PackwizMod.h"

// The ".pw.toml" metadata files of a content folder's index folder, one per platform-sourced
// resource, named after the project's slug. Files are only ever touched through these. A slug
// is used as a file name only when it is a plain name inside the index folder.
namespace Packwiz {

// Orders game versions oldest first: as versions, then as plain text.
bool sortMCVersions(const QString& a, const QString& b);

namespace V1 {

// Writes the record's file into the index folder atomically, replacing an earlier file of the
// same slug (in any letter case) only once the new one is in place. Refuses invalid records.
void updateModIndex(const QDir& index_dir, Mod& mod);

// The record of a slug (a bare slug or an index file name); the empty record on any failure.
Mod getIndexForMod(const QDir& index_dir, QString slug);

// Removes the metadata file of a slug (a bare slug or an index file name), found in any letter case.
void deleteModIndex(const QDir& index_dir, QString& mod_slug);

}  // namespace V1
}  // namespace Packwiz
