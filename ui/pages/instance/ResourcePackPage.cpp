/*
 * Turns the shared folder page into the one for resource packs by wording and arranging the
 * toolbar's actions and wiring them to the slots below. Those slots check their conditions first
 * and then either open a dialog or act on m_model, which translates the view's selection into
 * packs. Downloading and changing a version end in the same runDownloadDialog call, while updating
 * goes through runUpdateCheck. What a slot reads from the selection, and whether it does so before
 * or after a question, matters because the folder can be rescanned while a dialog is open.
 */
#include "ResourcePackPage.h"
#include "ui_ExternalResourcesPage.h"

#include <QDebug>
#include <QMenu>
#include <QMessageBox>

#include "ApplicationServices.h"
#include "BaseInstance.h"
#include "MinecraftInstance.h"
#include "content/ResourcePack.h"
#include "content/ResourcePackFolderModel.h"
#include "dialogs/DialogRunner.h"
#include "resourcedownload/ResourceDownloadDialog.h"
#include "settings/SettingsObject.h"
#include "widgets/InfoFrame.h"
#include "widgets/WideBar.h"

ResourcePackPage::ResourcePackPage(MinecraftInstance* instance, ResourcePackFolderModel* model, QWidget* parent)
    : ExternalResourcesPage(instance, model, parent), m_model(model)
{
    ui->actionDownloadItem->setText(tr("Download Packs"));
    ui->actionDownloadItem->setToolTip(tr("Download resource packs from online mod platforms"));
    ui->actionDownloadItem->setEnabled(true);
    // Together with the later insertions the bar reads download, update, change version, metadata
    // reset, add: the first two go before the add action in turn, the others are chained after
    // update.
    ui->actionsToolbar->insertActionBefore(ui->actionAddItem, ui->actionDownloadItem);
    connect(ui->actionDownloadItem, &QAction::triggered, this, &ResourcePackPage::downloadResourcePacks);

    ui->actionUpdateItem->setToolTip(tr("Try to check or update all selected resource packs (all resource packs if none are selected)"));
    connect(ui->actionUpdateItem, &QAction::triggered, this, &ResourcePackPage::updateResourcePacks);
    ui->actionsToolbar->insertActionBefore(ui->actionAddItem, ui->actionUpdateItem);

    auto* updateMenu = new QMenu(this);
    // A second action with the same text repeats the check inside the menu, because
    // actionUpdateItem is the one that carries this menu.
    QAction* check = updateMenu->addAction(ui->actionUpdateItem->text());
    connect(check, &QAction::triggered, this, &ResourcePackPage::updateResourcePacks);
    // The same action object serves the menu and the bar, so one connection covers both places.
    updateMenu->addAction(ui->actionResetItemMetadata);
    connect(ui->actionResetItemMetadata, &QAction::triggered, this, &ResourcePackPage::deleteResourcePackMetadata);
    ui->actionUpdateItem->setMenu(updateMenu);

    ui->actionChangeVersion->setToolTip(tr("Change a resource pack's version."));
    connect(ui->actionChangeVersion, &QAction::triggered, this, &ResourcePackPage::changeResourcePackVersion);
    ui->actionsToolbar->insertActionAfter(ui->actionUpdateItem, ui->actionChangeVersion);

    // Until then the metadata reset, which needs no dialog, sits on the bar itself.
    ui->actionsToolbar->insertActionAfter(ui->actionChangeVersion, ui->actionResetItemMetadata);
}

bool ResourcePackPage::shouldDisplay() const
{
    // Either trait alone hides the page; without an instance there are no traits to ask and it is
    // shown.
    return !m_instance || (!m_instance->traits().contains(QStringLiteral("no-texturepacks")) &&
                           !m_instance->traits().contains(QStringLiteral("texturepacks")));
}

void ResourcePackPage::updateFrame(const QModelIndex& current, const QModelIndex&)
{
    // The view hands over a row of the filtered list, which can differ from the row in m_model:
    // with a filter on, row 0 may be row 5 there. When nothing is current the mapped index is
    // invalid and the frame keeps what it shows.
    const QModelIndex source = m_filterModel->mapToSource(current);
    if (!source.isValid() || source.row() >= m_model->size())
        return;
    ui->frame->updateWithResourcePack(static_cast<ResourcePack&>(m_model->at(source.row())));
}

void ResourcePackPage::downloadResourcePacks()
{
    if (!isGameInstance())
        return;
    ResourceDownload::ResourcePackDownloadDialog dialog(this, m_model, m_instance);
    ResourceDownload::runDownloadDialog(this, dialog, m_model);
}

void ResourcePackPage::updateResourcePacks()
{
    // Taken before any question: a rescan while one is open may empty the selection, and an
    // empty one would widen the check to every pack.
    const QList<Resource::Ptr> chosen = m_model->selectedSharedResources(selection().indexes());
    if (!isGameInstance() || !metadataAllowed(tr("Resource pack updates are unavailable when metadata is disabled!")))
        return;
    // The question comes up only while the game runs, and declining it ends the update before the
    // check starts.
    if (m_instance->isRunning() &&
        !confirm(tr("Confirm Update"), tr("Updating resource packs while the game is running may cause pack duplication and game crashes.\n"
                                          "The old files may not be deleted as they are in use.\nAre you sure you want to do this?")))
        return;
    runUpdateCheck(chosen, false, {},
                   {tr("The resource pack updater was aborted!"), tr("All resource packs are up-to-date! :)"),
                    tr("All selected resource packs are up-to-date! :)")});
}

void ResourcePackPage::deleteResourcePackMetadata()
{
    // Held through the question: its ranges follow their rows through a rescan.
    const QItemSelection held = selection();
    // With 0 packs nothing happens, 1 pack is reset without a question, and from 2 on the user has
    // to confirm.
    const qsizetype count = m_model->selectedResources(held.indexes()).size();
    if (count == 0)
        return;
    if (count > 1 &&
        !confirm(tr("Confirm Removal"), tr("You are about to remove the metadata for %1 resource packs.\nAre you sure?").arg(count)))
        return;
    // The indexes are read from the held selection again, not kept from the count above, since
    // rows may have moved during the question.
    m_model->deleteMetadata(held.indexes());
}

void ResourcePackPage::changeResourcePackVersion()
{
    if (!isGameInstance() || !metadataAllowed(tr("Resource pack updates are unavailable when metadata is disabled!")))
        return;
    const QList<Resource*> selected = m_model->selectedResources(selection().indexes());
    // The size is tested first, so first() is not reached on an empty list. A pack without
    // metadata names no project whose versions could be offered, so it is left alone.
    if (selected.size() != 1 || !selected.first()->metadata())
        return;
    ResourceDownload::ResourcePackDownloadDialog dialog(this, m_model, m_instance, true);
    // Has to precede the run, so that the dialog starts from the selected pack. The raw pointers
    // in the selection are not used after that point.
    dialog.setResourceMetadata(selected.first()->metadata());
    ResourceDownload::runDownloadDialog(this, dialog, m_model);
}
