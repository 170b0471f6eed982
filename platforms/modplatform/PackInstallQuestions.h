#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "modplatform/BlockedMod.h"

class QWidget;

// The questions a pack installation puts to the user. The tasks run below the user interface,
// which installs the one way they are asked; without one no question changes anything: no
// installed instance is updated, no optional file is enabled, nothing is renamed.
class PackInstallQuestions {
public:
    // The answers of askIfShouldUpdate.
    enum UpdateAnswer { UpdateExisting = 0, CreateNew = 1, Cancel = 2 };

    virtual ~PackInstallQuestions() = default;

    // "Similar modpack was found!": update the installed instance, create a new one, or cancel.
    // versionText goes after "this same modpack" (empty, or " (version 1.2)").
    virtual UpdateAnswer askUpdate(QWidget* parent, const QString& versionText) = 0;
    // "No index file.": go on without the old version's file list? False cancels.
    virtual bool confirmMissingIndex(QWidget* parent) = 0;
    // The optional files to enable, chosen from the given texts; none when the user cancelled.
    virtual std::optional<QStringList> chooseOptionalFiles(QWidget* parent, const QStringList& files) = 0;
    // "Blocked mods found": the user finds the files the platform will not hand out, which fills
    // in the records. False when the user cancelled.
    virtual bool supplyBlockedFiles(QWidget* parent, QList<BlockedMod>& files) = 0;
    // The same for files whose digests are of another kind than SHA-1 ("md5", "sha256"...).
    virtual bool supplyBlockedFilesWithHash(QWidget* parent, QList<BlockedMod>& files, const QString& hashType)
    {
        Q_UNUSED(hashType);
        return supplyBlockedFiles(parent, files);
    }
    // "Change instance name": rename the updated instance from oldName to newName?
    virtual bool confirmRename(QWidget* parent, const QString& oldName, const QString& newName) = 0;

    // The installed questions, or null.
    static PackInstallQuestions* installed();
    // Not owned; the installer keeps them alive while they are installed.
    static void install(PackInstallQuestions* questions);
};

// The update question, unless the global setting "SkipModpackUpdatePrompt" answers it.
PackInstallQuestions::UpdateAnswer askIfShouldUpdate(QWidget* parent, const QString& versionText);
