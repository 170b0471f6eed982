#pragma once

#include "modplatform/PackInstallQuestions.h"

// Puts the pack installations' questions to the user in message boxes over their parent.
class PackInstallQuestionBoxes : public PackInstallQuestions {
public:
    UpdateAnswer askUpdate(QWidget* parent, const QString& versionText) override;
    bool confirmMissingIndex(QWidget* parent) override;
    // Until the optional files dialog is there, every optional file is installed disabled.
    std::optional<QStringList> chooseOptionalFiles(QWidget* parent, const QStringList& files) override;
    // Until the blocked files dialog is there, a pack with blocked files is not installed.
    bool supplyBlockedFiles(QWidget* parent, QList<BlockedMod>& files) override;
    bool supplyBlockedFilesWithHash(QWidget* parent, QList<BlockedMod>& files, const QString& hashType) override;
    bool confirmRename(QWidget* parent, const QString& oldName, const QString& newName) override;

    // Installs the program's one set of boxes for the rest of its run, with the instance
    // creation's own question (removing old saves) beside it.
    static void installForProgram();
};
