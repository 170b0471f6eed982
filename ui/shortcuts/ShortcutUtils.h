#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include "BaseInstance.h"

class QWidget;
class IconList;

// Desktop shortcuts for instances: a desktop entry that launches the instance, its icon file in
// the instance folder, and the record in the instance's settings that lets trashing the
// instance take its shortcuts along.
namespace ShortcutUtils {

struct Shortcut {
    BaseInstance* instance = nullptr;
    QString name;
    QString targetString;
    QWidget* parent = nullptr;
    QStringList extraArgs;
    QString iconKey;
    ShortcutTarget target = ShortcutTarget::Desktop;
};

// What the shortcut writer reads of the running program; tests point it elsewhere.
struct Platform {
    IconList* icons = nullptr;  // the application's icon store
    QString programPath;        // empty: the running program's own file
    QString desktopFolder;      // empty: the user's desktop folder
    QString dataFolder;         // the data folder, when the start-up was told it; empty: the default one
};
Platform& platform();

// Writes the icon, the desktop entry at filePath (".desktop" appended when missing; empty means
// the desktop folder) and the record. Every failure is shown in a box; false then.
bool createInstanceShortcut(const Shortcut& shortcut, QString filePath);

}  // namespace ShortcutUtils
