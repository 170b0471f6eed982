#pragma once

#include <QDir>
#include <QString>

#include "content/modplatform/PackwizMod.h"

// The ".pw.toml" metadata files of a content folder's index folder, one per platform-sourced
// resource, named after the project's slug. Files are only ever touched through these.
namespace Packwiz::V1 {

// Removes the metadata file of a slug (a bare slug or an index file name), found in any letter case.
void deleteModIndex(const QDir& index_dir, QString& mod_slug);

}  // namespace Packwiz::V1
