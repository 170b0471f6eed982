/*
 * Writes a desktop entry that starts one instance. createInstanceShortcut settles the command and
 * the icon first, refuses text that cannot be written, then creates the icon file, the entry and
 * finally the record in the instance's settings. Failures after the icon is written go through
 * failShortcut, which removes that icon, tells the user and returns false. The program path, icon
 * store and folders come from the shared object behind platform(), so values set there apply to
 * later calls.
 */
#include "shortcuts/ShortcutUtils.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QStandardPaths>

#include "BuildConfig.h"
#include "DesktopEntry.h"
#include "FileSystem.h"
#include "icons/IconList.h"
#include "settings/SettingsObject.h"

namespace ShortcutUtils {

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("", text);
}

void showCritical(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, translated("Create Shortcut"), text, QMessageBox::Ok, QMessageBox::NoButton);
}

// Returns false so that a caller can report and leave in one statement. An empty iconPath means
// that no icon has been written yet and nothing is removed.
bool failShortcut(const Shortcut& shortcut, const QString& iconPath)
{
    if (!iconPath.isEmpty())
        QFile::remove(iconPath);
    showCritical(shortcut.parent, translated("Failed to create %1 shortcut!").arg(shortcut.targetString));
    return false;
}

}  // namespace

// Hands out one object that lives until the program ends; a change through the reference is seen
// by later callers.
Platform& platform()
{
    static Platform current;
    return current;
}

bool createInstanceShortcut(const Shortcut& shortcut, QString filePath)
{
    BaseInstance* instance = shortcut.instance;
    if (!instance)
        return false;

    QString program = platform().programPath.isEmpty() ? QCoreApplication::applicationFilePath() : platform().programPath;

    IconList* icons = platform().icons;
    const QString key = shortcut.iconKey.isEmpty() ? instance->iconKey() : shortcut.iconKey;
    const ZVTIcon* icon = icons ? icons->findIcon(key) : nullptr;
    // An unknown key falls back to the grass icon; if that is missing too, icon stays null and the
    // icon step below fails.
    if (!icon && icons)
        icon = icons->findIcon(QStringLiteral("grass"));

    // An AppImage runs from a temporary mount that is gone after it exits, so the entry has to
    // name the image file given in $APPIMAGE.
    if (program.startsWith(QStringLiteral("/tmp/.mount_"))) {
        program = qEnvironmentVariable("APPIMAGE");
        if (program.isEmpty())
            showCritical(shortcut.parent,
                         translated("Launcher is running as misconfigured AppImage? ($APPIMAGE environment variable is missing)"));
        else if (program.endsWith(QLatin1Char('/')))
            program.chop(1);
    }

    QStringList arguments;
    // Under Flatpak the command becomes flatpak run, the application id, then the launcher's own
    // arguments such as --launch and the instance id.
    if (FS::isFlatpak()) {
        program = QStringLiteral("flatpak");
        arguments << QStringLiteral("run") << BuildConfig.applicationId;
    }
    // Started from the desktop the program would otherwise look for the instance in its default data folder.
    if (!platform().dataFolder.isEmpty())
        arguments << QStringLiteral("--dir") << platform().dataFolder;
    arguments << QStringLiteral("--launch") << instance->id() << shortcut.extraArgs;

    // A line break or other control character would end the Exec or Name line early and let
    // the rest of the value become keys of its own.
    bool unwritable = DesktopEntry::hasControlCharacter(program) || DesktopEntry::hasControlCharacter(shortcut.name);
    for (const QString& argument : std::as_const(arguments))
        unwritable = unwritable || DesktopEntry::hasControlCharacter(argument);
    if (unwritable)
        return failShortcut(shortcut, QString());

    const QString iconPath = FS::PathCombine(instance->instanceRoot(), QStringLiteral("icon.png"));
    {
        QFile iconFile(iconPath);
        if (!iconFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            showCritical(shortcut.parent, translated("Failed to create icon for shortcut: %1").arg(iconFile.errorString()));
            return false;
        }
        // A null pixmap cannot be saved, so a missing icon ends in the failure branch, which also
        // removes the file opened above.
        const QPixmap picture = icon ? icon->image().pixmap(64, 64, QIcon::Normal, QIcon::Off) : QPixmap();
        const bool saved = !picture.isNull() && picture.save(&iconFile, "PNG");
        iconFile.close();
        if (!saved) {
            iconFile.remove();
            showCritical(shortcut.parent, translated("Failed to create icon for shortcut."));
            return false;
        }
    }

    if (filePath.isEmpty()) {
        const QString desktop = platform().desktopFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                                                                   : platform().desktopFolder;
        // The name may hold characters that a file name cannot, such as a slash; only the file
        // name is changed, the entry keeps the name as given.
        filePath = FS::PathCombine(desktop, FS::RemoveInvalidFilenameChars(shortcut.name, QLatin1Char('-')));
    }
    if (!FS::ensureFilePathExists(filePath)) {
        qWarning() << "Destination path can't be created!";
        return failShortcut(shortcut, iconPath);
    }
    // Play becomes Play.desktop, while a path that already ends so is kept.
    if (!filePath.endsWith(QStringLiteral(".desktop")))
        filePath += QStringLiteral(".desktop");

    QFile entry(filePath);
    if (!entry.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "Failed to open file" << entry.fileName() << "for writing:" << entry.errorString();
        return failShortcut(shortcut, iconPath);
    }
    QByteArray text = "[Desktop Entry]\nType=Application\nCategories=Game;ActionGame;AdventureGame;Simulation\n";
    text += "Exec=" + DesktopEntry::execValue(program, arguments).toUtf8() + '\n';
    text += "Name=" + DesktopEntry::escapeValue(shortcut.name).toUtf8() + '\n';
    const QString absoluteIcon = QFileInfo(iconPath).absoluteFilePath();
    if (!absoluteIcon.isEmpty())
        text += "Icon=" + DesktopEntry::escapeValue(absoluteIcon).toUtf8() + '\n';
    // write() may only fill a buffer, so a full disk can show up first in flush(); both have to
    // succeed.
    const bool written = entry.write(text) == text.size() && entry.flush();
    entry.close();
    if (!written) {
        qWarning() << "Failed to open file" << entry.fileName() << "for writing:" << entry.errorString();
        entry.remove();
        return failShortcut(shortcut, iconPath);
    }
    // Some desktops refuse to start an entry without the executable bit.
    entry.setPermissions(entry.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);

    // The whole list is written back, with the new record at the end and filePath including its
    // suffix.
    QList<ShortcutData> shortcuts = instance->shortcuts();
    shortcuts.append(ShortcutData{shortcut.name, filePath, shortcut.target});
    qDebug() << "Registering shortcut for instance" << instance->id() << "with name" << shortcut.name << "and path" << filePath;
    QJsonArray records;
    for (const ShortcutData& data : std::as_const(shortcuts))
        records.append(QJsonObject{{QStringLiteral("filePath"), data.filePath},
                                   {QStringLiteral("name"), data.name},
                                   {QStringLiteral("target"), static_cast<int>(data.target)}});
    instance->settings()->set(QStringLiteral("shortcuts"), QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact)));
    return true;
}

}  // namespace ShortcutUtils
