/*
 * Connects the texture pack folder page's toolbar to downloads, update checks, version changes and
 * metadata resets. The constructor orders the actions and connects them to the slots; a slot
 * checks that it may run and then hands the work to the folder model or to a download dialog.
 * Slots that ask for confirmation read the selection first, because the list can change while a
 * question is open.
 */
#include "TexturePackPage.h"
#include "ui_ExternalResourcesPage.h"

#include <QDebug>
#include <QMenu>
#include <QMessageBox>

#include "ApplicationServices.h"
#include "BaseInstance.h"
#include "MinecraftInstance.h"
#include "content/TexturePack.h"
#include "content/TexturePackFolderModel.h"
#include "dialogs/DialogRunner.h"
#include "resourcedownload/ResourceDownloadDialog.h"
#include "settings/SettingsObject.h"
#include "widgets/InfoFrame.h"
#include "widgets/WideBar.h"

// The base class gets the same model; the pointer kept here has the concrete type that the texture
// pack dialogs are given.
TexturePackPage::TexturePackPage(MinecraftInstance* instance, TexturePackFolderModel* model, QWidget* parent)
    : ExternalResourcesPage(instance, model, parent), m_model(model)
{
    ui->actionDownloadItem->setText(tr("Download Packs"));
    ui->actionDownloadItem->setToolTip(tr("Download texture packs from online mod platforms"));
    ui->actionDownloadItem->setEnabled(true);
    // Every insertion is placed relative to an action already on the bar, so the order of these
    // calls matters. The result reads download, update, change version, reset metadata, add.
    ui->actionsToolbar->insertActionBefore(ui->actionAddItem, ui->actionDownloadItem);
    connect(ui->actionDownloadItem, &QAction::triggered, this, &TexturePackPage::downloadTexturePacks);

    ui->actionUpdateItem->setToolTip(tr("Try to check or update all selected texture packs (all texture packs if none are selected)"));
    connect(ui->actionUpdateItem, &QAction::triggered, this, &TexturePackPage::updateTexturePacks);
    ui->actionsToolbar->insertActionBefore(ui->actionAddItem, ui->actionUpdateItem);

    auto* updateMenu = new QMenu(this);
    // A separate action with the same text and slot, since the menu hangs on actionUpdateItem and
    // adding that action itself would nest the menu inside itself.
    QAction* check = updateMenu->addAction(ui->actionUpdateItem->text());
    connect(check, &QAction::triggered, this, &TexturePackPage::updateTexturePacks);
    updateMenu->addAction(ui->actionResetItemMetadata);
    connect(ui->actionResetItemMetadata, &QAction::triggered, this, &TexturePackPage::deleteTexturePackMetadata);
    ui->actionUpdateItem->setMenu(updateMenu);

    ui->actionChangeVersion->setToolTip(tr("Change a texture pack's version."));
    connect(ui->actionChangeVersion, &QAction::triggered, this, &TexturePackPage::changeTexturePackVersion);
    ui->actionsToolbar->insertActionAfter(ui->actionUpdateItem, ui->actionChangeVersion);
    ui->actionViewHomepage->setToolTip(tr("View the homepages of all selected texture packs."));

    // Until then the metadata reset, which needs no dialog, sits on the bar itself.
    ui->actionsToolbar->insertActionAfter(ui->actionChangeVersion, ui->actionResetItemMetadata);
}

bool TexturePackPage::shouldDisplay() const
{
    // False without an instance. The trait comes from the game version, so the answer can change
    // when another version is resolved.
    return m_instance && m_instance->traits().contains(QStringLiteral("texturepacks"));
}

void TexturePackPage::updateFrame(const QModelIndex& current, const QModelIndex&)
{
    // An index without a row, as after the list is emptied, maps to an invalid source and leaves
    // the frame as it was. The cast below relies on the model holding nothing but TexturePack
    // objects.
    const QModelIndex source = m_filterModel->mapToSource(current);
    if (!source.isValid() || source.row() >= m_model->size())
        return;
    ui->frame->updateWithTexturePack(static_cast<TexturePack&>(m_model->at(source.row())));
}

void TexturePackPage::downloadTexturePacks()
{
    if (!isGameInstance())
        return;
    ResourceDownload::TexturePackDownloadDialog dialog(this, m_model, m_instance);
    ResourceDownload::runDownloadDialog(this, dialog, m_model);
}

void TexturePackPage::updateTexturePacks()
{
    // Taken before any question: a rescan while one is open may empty the selection, and an
    // empty one would widen the check to every pack.
    const QList<Resource::Ptr> chosen = m_model->selectedSharedResources(selection().indexes());
    // The game instance is tested first, so the metadata message is not raised for an instance
    // that could not be updated anyway.
    if (!isGameInstance() || !metadataAllowed(tr("Texture pack updates are unavailable when metadata is disabled!")))
        return;
    if (m_instance->isRunning() &&
        !confirm(tr("Confirm Update"), tr("Updating texture packs while the game is running may cause pack duplication and game crashes.\n"
                                          "The old files may not be deleted as they are in use.\nAre you sure you want to do this?")))
        return;
    // An empty list here means that nothing was selected when the slot began, and the check then
    // covers every pack.
    runUpdateCheck(chosen, false, {},
                   {tr("The texture pack updater was aborted!"), tr("All texture packs are up-to-date! :)"),
                    tr("All selected texture packs are up-to-date! :)")});
}

void TexturePackPage::deleteTexturePackMetadata()
{
    // Held through the question: its ranges follow their rows through a rescan.
    const QItemSelection held = selection();
    // Zero leaves without a question, one pack is reset at once, and two or more need a
    // confirmation that names the count.
    const qsizetype count = m_model->selectedResources(held.indexes()).size();
    if (count == 0)
        return;
    if (count > 1 &&
        !confirm(tr("Confirm Removal"), tr("You are about to remove the metadata for %1 texture packs.\nAre you sure?").arg(count)))
        return;
    // The indexes are derived anew from the held ranges, so they match the rows as they stand
    // after the question.
    m_model->deleteMetadata(held.indexes());
}

void TexturePackPage::changeTexturePackVersion()
{
    if (!isGameInstance() || !metadataAllowed(tr("Texture pack updates are unavailable when metadata is disabled!")))
        return;
    const QList<Resource*> selected = m_model->selectedResources(selection().indexes());
    // The size test comes first so that first() is not called on an empty list. A single pack
    // without metadata is left alone too, as the dialog needs that metadata to know which pack it
    // is changing.
    if (selected.size() != 1 || !selected.first()->metadata())
        return;
    ResourceDownload::TexturePackDownloadDialog dialog(this, m_model, m_instance, true);
    // Set before the dialog runs, so it starts out on the selected pack.
    dialog.setResourceMetadata(selected.first()->metadata());
    ResourceDownload::runDownloadDialog(this, dialog, m_model);
}
