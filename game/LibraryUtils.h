#pragma once

#include <QString>
#include <QStringList>

// Where shared libraries live on this machine: the path the dynamic loader would load a
// library from, and the MangoHud library that its Vulkan layer manifests name. Used once per
// run to detect the platform's capabilities and at each launch for the MangoHud preload.
namespace LibraryUtils {

// The folder the dynamic loader loads the library of that file name from, joined with the name
// (so it may name a symbolic link); empty, with a critical log line, when it cannot be loaded.
QString find(const QString& libraryName);

// The MangoHud library from the first Vulkan implicit-layer manifest that names one; empty when
// none does.
QString findMangoHud();

// The folders findMangoHud searches for manifests, in order, from the environment.
QStringList mangoHudManifestFolders();

}  // namespace LibraryUtils
