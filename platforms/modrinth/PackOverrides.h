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
// Removes the files below folder, laid out as a game folder, that PackGuard::removeUnlistedFiles
// refuses, before the pack's lists are made. The paths below folder of those removed, for the
// task's warnings; one that could not be removed is not among them (the staging refuses it).
QStringList removeUnlistedFiles(const QString& folder);

}  // namespace Override
