#pragma once

#include <QString>
#include <QStringList>

// The lists of files a pack's override folders put into an instance, kept in the instance's
// pack-data folder ("mrpack" or "flame") as "<name>.txt", one path per line, so that the next
// update can remove what the old version copied.
namespace Override {

// Lists the files under overrideFolder (hidden ones too, links not followed) into
// parentFolder/name.txt, replacing an older list. Failures are only logged.
void createOverrides(const QString& name, const QString& parentFolder, const QString& overrideFolder);
// The lines of parentFolder/name.txt, trimmed; empty when the file is missing or unreadable.
QStringList readOverrides(const QString& name, const QString& parentFolder);
// Removes the files below folder, laid out as a game folder, that lie in a folder whose page lists
// its files under a name storedFileName refuses (a hidden one): that page would not show them, so
// they are refused as a named file is. Their paths below folder, for the task's warnings.
QStringList removeUnlistedFiles(const QString& folder);

}  // namespace Override
