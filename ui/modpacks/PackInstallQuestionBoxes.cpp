/*
 * Turns the questions of a pack installation into dialogs over a given parent and hands the user's
 * answer back as a plain value. CustomMessageBox builds the message boxes, and DialogRunner runs
 * them as well as the blocked files dialog, so the caller has its answer when the method returns.
 * In the yes-or-no questions whatever is not the agreeing button counts as a refusal. One shared
 * object, registered by installForProgram(), serves the whole program.
 */
#include "PackInstallQuestionBoxes.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDebug>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "InstanceCreationTask.h"
#include "dialogs/BlockedModsDialog.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/OptionalModDialog.h"

// versionText lands directly behind the word "modpack", so it has to bring its own leading space:
// " 1.2" gives "this same modpack 1.2.", and an empty text leaves the sentence intact.
PackInstallQuestions::UpdateAnswer PackInstallQuestionBoxes::askUpdate(QWidget* parent, const QString& versionText)
{
    const std::unique_ptr<QMessageBox> box(CustomMessageBox::selectable(
        parent, QObject::tr("Similar modpack was found!"),
        QObject::tr("One or more of your instances are from this same modpack%1. Do you want to create a separate instance, or update "
                    "the existing one?\n\nNOTE: Make sure you made a backup of your important instance data before updating, as "
                    "worlds can be corrupted and some configuration may be lost (due to pack overrides).")
            .arg(versionText),
        QMessageBox::Information, QMessageBox::Cancel));
    QAbstractButton* update = box->addButton(QObject::tr("Update existing instance"), QMessageBox::AcceptRole);
    QAbstractButton* create = box->addButton(QObject::tr("Create new instance"), QMessageBox::ResetRole);
    DialogRunner::exec(box.get());
    // The two added buttons have no standard button value to compare with, so the answer is read
    // from the clicked button while the box still exists. The Cancel button, or closing the box,
    // matches neither and ends in Cancel.
    if (box->clickedButton() == update)
        return UpdateExisting;
    if (box->clickedButton() == create)
        return CreateNew;
    return Cancel;
}

bool PackInstallQuestionBoxes::confirmMissingIndex(QWidget* parent)
{
    const std::unique_ptr<QMessageBox> box(
        CustomMessageBox::selectable(parent, QObject::tr("No index file."),
                                     QObject::tr("We couldn't find a suitable index file for the older version. This may cause some "
                                                 "of the files to be duplicated. Do you want to continue?"),
                                     QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel));
    return DialogRunner::exec(box.get()) == QMessageBox::Ok;
}

std::optional<QStringList> PackInstallQuestionBoxes::chooseOptionalFiles(QWidget* parent, const QStringList& files)
{
    return OptionalModDialog::ask(parent, files);
}

bool PackInstallQuestionBoxes::supplyBlockedFiles(QWidget* parent, QList<BlockedMod>& files)
{
    return supplyBlockedFilesWithHash(parent, files, QStringLiteral("sha1"));
}

// The dialog works on the caller's own list, which is passed by reference along with the hash
// type. Only an accepted dialog gives true.
bool PackInstallQuestionBoxes::supplyBlockedFilesWithHash(QWidget* parent, QList<BlockedMod>& files, const QString& hashType)
{
    qWarning() << "Blocked mods found, displaying mod list";
    BlockedModsDialog dialog(parent, QObject::tr("Blocked mods found"),
                             QObject::tr("The following files are not available for download in third party launchers.<br/>You will need "
                                         "to manually download them and add them to the instance."),
                             files, hashType);
    return DialogRunner::exec(&dialog) == QDialog::Accepted;
}

bool PackInstallQuestionBoxes::confirmRename(QWidget* parent, const QString& oldName, const QString& newName)
{
    // Both names go into one arg() call, which fills the places in a single pass; with two chained
    // calls an old name containing "%2" would itself be replaced.
    const std::unique_ptr<QMessageBox> box(CustomMessageBox::selectable(
        parent, QObject::tr("Change instance name"),
        QObject::tr("The instance's name seems to include the old version. Would you like to update it?\n\nOld name: %1\nNew name: %2")
            .arg(oldName, newName),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No));
    return DialogRunner::exec(box.get()) == QMessageBox::Yes;
}

void PackInstallQuestionBoxes::installForProgram()
{
    // Static, because its address is handed out here and must stay valid after this function
    // returns.
    static PackInstallQuestionBoxes boxes;
    PackInstallQuestions::install(&boxes);
    InstanceCreationTask::setQuestionHandler([](QWidget* parent, const QString& title, const QString& question) {
        // No is the default button, so pressing Enter at once declines.
        const std::unique_ptr<QMessageBox> box(CustomMessageBox::selectable(parent, title, question, QMessageBox::Warning,
                                                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No));
        return DialogRunner::exec(box.get()) == QMessageBox::Yes;
    });
}
