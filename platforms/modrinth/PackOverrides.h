#pragma once

#include <QString>
#include <QStringList>

// The lists of files a pack's override folders put into an instance, kept in the instance's
// pack-data folder ("mrpack" or "flame") as "<name>.txt", one path per line, so that the next
// update can remove what the old version copied.
namespace Override {

// Lists the files under overrideFolder (hidden ones too, links not followed) into
// parentFolder/name.txt, replacing an older list. A path that the list would not give back as it
// is (one that begins or ends with a blank, or holds a line break) would have the next update
// remove another file: the first such path, below overrideFolder, is returned and nothing is
// written. Empty otherwise; a failure to write is only logged.
QString createOverrides(const QString& name, const QString& parentFolder, const QString& overrideFolder);
// Why an install fails over such a path, the path shown with its line breaks as "\n".
QString refusalOf(const QString& path);
// The lines of parentFolder/name.txt, trimmed as lists of earlier versions need; empty when the
// file is missing or unreadable.
QStringList readOverrides(const QString& name, const QString& parentFolder);
// Removes the files below folder, laid out as a game folder, that PackGuard::removeUnlistedFiles
// refuses, before the pack's lists are made. The paths below folder of those removed, for the
// task's warnings; one that could not be removed is not among them (the staging refuses it).
QStringList removeUnlistedFiles(const QString& folder);

}  // namespace Override
