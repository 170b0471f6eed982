/*
 * Extends the common resource folder page with download, update, version change and metadata reset
 * for shader packs. The constructor relabels actions that the base class's UI already has, places
 * them on the toolbar and connects them to the slots below. Each slot checks its preconditions,
 * asks the user where needed, and then hands the work to a dialog, the shared update check or the
 * folder model.
 */
#include "ShaderPackPage.h"
#include "ui_ExternalResourcesPage.h"

#include <QDebug>
#include <QMenu>
#include <QMessageBox>

#include "ApplicationServices.h"
#include "BaseInstance.h"
#include "MinecraftInstance.h"
#include "content/ShaderPackFolderModel.h"
#include "dialogs/DialogRunner.h"
#include "resourcedownload/ResourceDownloadDialog.h"
#include "settings/SettingsObject.h"
#include "widgets/InfoFrame.h"
#include "widgets/WideBar.h"

ShaderPackPage::ShaderPackPage(MinecraftInstance* instance, ShaderPackFolderModel* model, QWidget* parent)
    : ExternalResourcesPage(instance, model, parent), m_model(model)
{
    ui->actionDownloadItem->setText(tr("Download Packs"));
    ui->actionDownloadItem->setToolTip(tr("Download shader packs from online mod platforms"));
    ui->actionDownloadItem->setEnabled(true);
    // The order of these insertions sets the toolbar: download and then update go before add,
    // version change goes after update, and metadata reset after that. The result is download,
    // update, change version, reset metadata, add.
    ui->actionsToolbar->insertActionBefore(ui->actionAddItem, ui->actionDownloadItem);
    connect(ui->actionDownloadItem, &QAction::triggered, this, &ShaderPackPage::downloadShaderPack);

    ui->actionUpdateItem->setToolTip(tr("Try to check or update all selected shader packs (all shader packs if none are selected)"));
    connect(ui->actionUpdateItem, &QAction::triggered, this, &ShaderPackPage::updateShaderPacks);
    ui->actionsToolbar->insertActionBefore(ui->actionAddItem, ui->actionUpdateItem);

    auto* updateMenu = new QMenu(this);
    QAction* check = updateMenu->addAction(ui->actionUpdateItem->text());
    connect(check, &QAction::triggered, this, &ShaderPackPage::updateShaderPacks);
    // The same QAction sits in this menu and on the toolbar, so one connection serves both places.
    updateMenu->addAction(ui->actionResetItemMetadata);
    connect(ui->actionResetItemMetadata, &QAction::triggered, this, &ShaderPackPage::deleteShaderPackMetadata);
    ui->actionUpdateItem->setMenu(updateMenu);

    ui->actionChangeVersion->setToolTip(tr("Change a shader pack's version."));
    connect(ui->actionChangeVersion, &QAction::triggered, this, &ShaderPackPage::changeShaderPackVersion);
    ui->actionsToolbar->insertActionAfter(ui->actionUpdateItem, ui->actionChangeVersion);

    // Until then the metadata reset, which needs no dialog, sits on the bar itself.
    ui->actionsToolbar->insertActionAfter(ui->actionChangeVersion, ui->actionResetItemMetadata);
}

bool ShaderPackPage::shouldDisplay() const
{
    return true;
}

void ShaderPackPage::downloadShaderPack()
{
    if (!isGameInstance())
        return;
    ResourceDownload::ShaderPackDownloadDialog dialog(this, m_model, m_instance);
    ResourceDownload::runDownloadDialog(this, dialog, m_model);
}

void ShaderPackPage::updateShaderPacks()
{
    // Taken before any question: a rescan while one is open may empty the selection, and an
    // empty one would widen the check to every pack.
    const QList<Resource::Ptr> chosen = m_model->selectedSharedResources(selection().indexes());
    // The metadata check comes second, so its message is shown only where an update is possible at
    // all.
    if (!isGameInstance() || !metadataAllowed(tr("Shader pack updates are unavailable when metadata is disabled!")))
        return;
    // The question is asked only for a running game; otherwise the check starts without one.
    if (m_instance->isRunning() &&
        !confirm(tr("Confirm Update"), tr("Updating shader packs while the game is running may cause pack duplication and game crashes.\n"
                                          "The old files may not be deleted as they are in use.\nAre you sure you want to do this?")))
        return;
    // The three texts are for an aborted run, for all packs being current, and for the selected
    // ones being current.
    runUpdateCheck(chosen, false, {},
                   {tr("The shader pack updater was aborted!"), tr("All shader packs are up-to-date! :)"),
                    tr("All selected shader packs are up-to-date! :)")});
}

void ShaderPackPage::deleteShaderPackMetadata()
{
    // Held through the question: its ranges follow their rows through a rescan.
    const QItemSelection held = selection();
    const qsizetype count = m_model->selectedResources(held.indexes()).size();
    if (count == 0)
        return;
    // A single pack is reset without a question; from two on, the user must confirm.
    if (count > 1 &&
        !confirm(tr("Confirm Removal"), tr("You are about to remove the metadata for %1 shader packs.\nAre you sure?").arg(count)))
        return;
    // The indexes are read from the held selection again, because those taken for the count may be
    // stale once the question has been open.
    m_model->deleteMetadata(held.indexes());
}

void ShaderPackPage::changeShaderPackVersion()
{
    if (!isGameInstance() || !metadataAllowed(tr("Shader pack updates are unavailable when metadata is disabled!")))
        return;
    const QList<Resource*> selected = m_model->selectedResources(selection().indexes());
    // The version dialog works on one pack and starts from its metadata, so no selection, several
    // packs, or a pack without metadata ends here.
    if (selected.size() != 1 || !selected.first()->metadata())
        return;
    ResourceDownload::ShaderPackDownloadDialog dialog(this, m_model, m_instance, true);
    // The metadata is handed over before the dialog runs; the plain Resource pointers are not used
    // afterwards, when a rescan could have replaced them.
    dialog.setResourceMetadata(selected.first()->metadata());
    ResourceDownload::runDownloadDialog(this, dialog, m_model);
}
