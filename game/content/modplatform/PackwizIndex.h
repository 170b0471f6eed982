#pragma once

#include <QDir>
#include <QString>

#include "content/modplatform/PackwizMod.h"

// The reader and writer of the ".pw.toml" metadata files (the remover is in Packwiz.h).
namespace Packwiz {

// Orders game versions oldest first: as versions, then as plain text.
bool sortMCVersions(const QString& a, const QString& b);

namespace V1 {

// Writes the record's file into the index folder atomically, replacing an earlier file of the
// same slug (in any letter case) only once the new one is in place. Refuses invalid records
// and slugs that are not plain file names.
void updateModIndex(const QDir& index_dir, Mod& mod);

// The record of a slug (a bare slug or an index file name); the empty record on any failure.
Mod getIndexForMod(const QDir& index_dir, QString slug);

}  // namespace V1
}  // namespace Packwiz
