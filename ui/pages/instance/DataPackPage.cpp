#include "DataPackPage.h"
#include "ui_ExternalResourcesPage.h"

#include <QDebug>
#include <QMenu>
#include <QMessageBox>

#include "ApplicationServices.h"
#include "BaseInstance.h"
#include "MinecraftInstance.h"
#include "content/DataPack.h"
#include "content/DataPackFolderModel.h"
#include "dialogs/DialogRunner.h"
#include "resourcedownload/ResourceDownloadDialog.h"
#include "settings/SettingsObject.h"
#include "widgets/InfoFrame.h"
#include "widgets/WideBar.h"

DataPackPage::DataPackPage(BaseInstance* instance, DataPackFolderModel* model, QWidget* parent)
    : ExternalResourcesPage(instance, model, parent), m_model(model)
{
    ui->actionDownloadItem->setText(tr("Download Packs"));
    ui->actionDownloadItem->setToolTip(tr("Download data packs from online mod platforms"));
    ui->actionDownloadItem->setEnabled(true);
    ui->actionsToolbar->insertActionBefore(ui->actionAddItem, ui->actionDownloadItem);
    connect(ui->actionDownloadItem, &QAction::triggered, this, &DataPackPage::downloadDataPacks);

    ui->actionUpdateItem->setToolTip(tr("Try to check or update all selected data packs (all data packs if none are selected)"));
    connect(ui->actionUpdateItem, &QAction::triggered, this, &DataPackPage::updateDataPacks);
    ui->actionsToolbar->insertActionBefore(ui->actionAddItem, ui->actionUpdateItem);

    auto* updateMenu = new QMenu(this);
    QAction* check = updateMenu->addAction(ui->actionUpdateItem->text());
    connect(check, &QAction::triggered, this, &DataPackPage::updateDataPacks);
    updateMenu->addAction(ui->actionResetItemMetadata);
    connect(ui->actionResetItemMetadata, &QAction::triggered, this, &DataPackPage::deleteDataPackMetadata);
    ui->actionUpdateItem->setMenu(updateMenu);

    ui->actionChangeVersion->setToolTip(tr("Change a data pack's version."));
    connect(ui->actionChangeVersion, &QAction::triggered, this, &DataPackPage::changeDataPackVersion);
    ui->actionsToolbar->insertActionAfter(ui->actionUpdateItem, ui->actionChangeVersion);

    // Until then the metadata reset, which needs no dialog, sits on the bar itself.
    ui->actionsToolbar->insertActionAfter(ui->actionChangeVersion, ui->actionResetItemMetadata);
}

bool DataPackPage::shouldDisplay() const
{
    return true;
}

void DataPackPage::updateFrame(const QModelIndex& current, const QModelIndex&)
{
    const QModelIndex source = m_filterModel->mapToSource(current);
    if (!source.isValid() || source.row() >= m_model->size())
        return;
    const auto& pack = static_cast<const DataPack&>(m_model->at(source.row()));
    ui->frame->setName(InfoFrame::renderColorCodes(pack.name().toHtmlEscaped()));
    // The description is already an HTML fragment: only its colour codes are rendered.
    ui->frame->setDescription(InfoFrame::renderColorCodes(pack.description()));
    ui->frame->setImage(pack.image({64, 64}, Qt::IgnoreAspectRatio));
}

void DataPackPage::downloadDataPacks()
{
    if (!isGameInstance())
        return;
    ResourceDownload::DataPackDownloadDialog dialog(this, m_model, m_instance);
    ResourceDownload::runDownloadDialog(this, dialog, m_model);
}

void DataPackPage::updateDataPacks()
{
    // Taken before any question: a rescan while one is open may empty the selection, and an
    // empty one would widen the check to every pack.
    const QList<Resource::Ptr> chosen = m_model->selectedSharedResources(selection().indexes());
    if (!isGameInstance() || !metadataAllowed(tr("Data pack updates are unavailable when metadata is disabled!")))
        return;
    if (m_instance->isRunning() &&
        !confirm(tr("Confirm Update"), tr("Updating data packs while the game is running may cause pack duplication and game crashes.\n"
                                          "The old files may not be deleted as they are in use.\nAre you sure you want to do this?")))
        return;
    runUpdateCheck(chosen, false, {ModPlatform::ModLoaderType::DataPack},
                   {tr("The data pack updater was aborted!"), tr("All data packs are up-to-date! :)"),
                    tr("All selected data packs are up-to-date! :)")});
}

void DataPackPage::deleteDataPackMetadata()
{
    // Held through the question: its ranges follow their rows through a rescan.
    const QItemSelection held = selection();
    const qsizetype count = m_model->selectedResources(held.indexes()).size();
    if (count == 0)
        return;
    if (count > 1 &&
        !confirm(tr("Confirm Removal"), tr("You are about to remove the metadata for %1 data packs.\nAre you sure?").arg(count)))
        return;
    m_model->deleteMetadata(held.indexes());
}

void DataPackPage::changeDataPackVersion()
{
    if (!isGameInstance() || !metadataAllowed(tr("Data pack updates are unavailable when metadata is disabled!")))
        return;
    const QList<Resource*> selected = m_model->selectedResources(selection().indexes());
    if (selected.size() != 1 || !selected.first()->metadata())
        return;
    ResourceDownload::DataPackDownloadDialog dialog(this, m_model, m_instance, true);
    dialog.setResourceMetadata(selected.first()->metadata());
    ResourceDownload::runDownloadDialog(this, dialog, m_model);
}
