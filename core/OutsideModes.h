#pragma once

#include <QString>

namespace FS {

// The mode bits a file or folder from outside (a pack, an archive, a dropped file) may keep once
// it lies in the user's folders: the owner may read and write it and enter a folder; nobody else
// may write to it, and no set-id or sticky bit lets it run as, or guard for, someone else.
unsigned outsideMode(unsigned mode, bool folder);
// Gives the file or folder at path that mode; a link, whose mode is its target's, is left alone.
// True when it has it.
bool repairOutsideMode(const QString& path);

}  // namespace FS
