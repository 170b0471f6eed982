/*
 * Shows the PNG files of one folder as a grid of pictures and lets the user open, copy, rename,
 * delete or upload them. Files reach the list view from m_model through m_filterModel, so an index
 * taken from the view has to go through mapToSource before m_model can resolve it. The constructor
 * only prepares the models; openedImpl attaches them to the view, and the selection drives which
 * actions are enabled. Deleting and uploading first copy what they need out of the selection, then
 * ask, then act on the copies.
 */
#include "ScreenshotsPage.h"
#include "ui_ScreenshotsPage.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include "ApplicationServices.h"
#include "DesktopServices.h"
#include "FileSystem.h"
#include "ImgurAlbumCreation.h"
#include "ImgurUpload.h"
#include "NetJob.h"
#include "SequentialTask.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/ProgressDialog.h"
#include "pages/instance/screenshots/CenteredEditingDelegate.h"
#include "pages/instance/screenshots/FilterModel.h"
#include "pages/instance/screenshots/ScreenshotsFSModel.h"
#include "settings/SettingsObject.h"
#include "widgets/Toast.h"

namespace {

// The box deletes itself when closed, so callers neither keep nor free it. Boxes whose answer is
// awaited through DialogRunner::exec are released with deleteLater instead.
void showNotice(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon)
{
    QMessageBox* box = CustomMessageBox::selectable(parent, title, text, icon);
    box->setAttribute(Qt::WA_DeleteOnClose);
    DialogRunner::open(box);
}

}  // namespace

ScreenshotsPage::ScreenshotsPage(QString path, QWidget* parent) : QMainWindow(parent), ui(new Ui::ScreenshotsPage)
{
    m_model = std::make_shared<ScreenshotsFSModel>();
    m_filterModel = std::make_shared<FilterModel>();
    m_filterModel->setSourceModel(m_model.get());
    m_model->setFilter(QDir::Files);
    // A file system model is read-only by default, and its items then refuse the in-place editing
    // that renaming relies on.
    m_model->setReadOnly(false);
    m_model->setNameFilters({QStringLiteral("*.png")});
    // Files that don't match the name filter are hidden; with true they would stay in the list,
    // greyed out.
    m_model->setNameFilterDisables(false);
    m_model->sort(3, Qt::DescendingOrder);
    m_folder = std::move(path);
    // A failure here is not final: openedImpl tries again each time the page opens while this is
    // false.
    m_valid = FS::ensureFolderPathExists(m_folder);

    ui->setupUi(this);
    ui->toolBar->insertSpacer(ui->actionView_Folder);
    // Without a client id the image host refuses every upload.
    ui->actionUpload->setVisible(!ImgurUpload::clientId().isEmpty());

    ui->listView->setIconSize(QSize(128, 128));
    // A long name wraps onto a second line under its picture instead of being cut at its width.
    ui->listView->setWordWrap(true);
    // The cell's height is the picture, two lines of text and 16 pixels of room: with a line
    // spacing of 17 that gives 128 + 34 + 16 = 178. If the icon size changes, the 128 here has to
    // follow.
    ui->listView->setGridSize(QSize(192, 128 + 2 * ui->listView->fontMetrics().lineSpacing() + 16));
    ui->listView->setSpacing(9);
    ui->listView->setViewMode(QListView::IconMode);
    ui->listView->setLayoutMode(QListView::Batched);
    ui->listView->setResizeMode(QListView::Adjust);
    ui->listView->setMovement(QListView::Snap);
    ui->listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui->listView->setSelectionBehavior(QAbstractItemView::SelectItems);
    ui->listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Clicks and keys don't start an editor by themselves; renaming begins with the explicit
    // edit() call in on_actionRename_triggered.
    ui->listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->listView->setDropIndicatorShown(false);
    ui->listView->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* delegate = new CenteredEditingDelegate(ui->listView);
    ui->listView->setItemDelegate(delegate);
    connect(delegate, &CenteredEditingDelegate::renameRefused, this,
            [this](const QString& reason) { showNotice(this, tr("Rename failed"), reason, QMessageBox::Warning); });
    // Lets eventFilter see the view's key presses before the view handles them.
    ui->listView->installEventFilter(this);
    connect(ui->listView, &QWidget::customContextMenuRequested, this, &ScreenshotsPage::showContextMenu);
    connect(ui->listView, &QAbstractItemView::activated, this, &ScreenshotsPage::onItemActivated);
}

ScreenshotsPage::~ScreenshotsPage()
{
    delete ui;
}

void ScreenshotsPage::retranslate()
{
    ui->retranslateUi(this);
}

QMenu* ScreenshotsPage::createPopupMenu()
{
    // The base class returns null when it has nothing to list. The bar's own toggle is taken out
    // so that the user can't hide the whole toolbar from this menu.
    QMenu* menu = QMainWindow::createPopupMenu();
    if (menu)
        menu->removeAction(ui->toolBar->toggleViewAction());
    return menu;
}

void ScreenshotsPage::openedImpl()
{
    if (!m_valid)
        m_valid = FS::ensureFolderPathExists(m_folder);
    if (m_valid) {
        const QModelIndex root = m_model->setRootPath(QFileInfo(m_folder).absoluteFilePath());
        if (root.isValid()) {
            // setModel gives the view a new selection model, so the connection has to come after
            // it. Skipping both when the model is already attached keeps a reopened page from
            // connecting twice, which would run the slot twice for one change.
            if (ui->listView->model() != m_filterModel.get()) {
                ui->listView->setModel(m_filterModel.get());
                connect(ui->listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                        &ScreenshotsPage::onCurrentSelectionChanged);
            }
            // Sets the actions' state at opening, when no change of selection has been signalled
            // yet.
            onCurrentSelectionChanged(ui->listView->selectionModel()->selection());
            // The view works on the filter model, so the folder's index has to be mapped into it;
            // an index of m_model would not belong to the view's model.
            ui->listView->setRootIndex(m_filterModel->mapFromSource(root));
        } else {
            ui->listView->setModel(nullptr);
        }
    }
    if (auto* services = Tarvel::services(); services && services->settings()) {
        // Kept in a member so that closedImpl can write the bar's state back to the same setting.
        // The state is raw bytes, so it is stored as Base64 text.
        m_wideBarSetting = services->settings()->getOrRegisterSetting(QStringLiteral("WideBarVisibility_%1").arg(id()), QString());
        ui->toolBar->setVisibilityState(QByteArray::fromBase64(m_wideBarSetting->get().toString().toUtf8()));
    }
}

void ScreenshotsPage::closedImpl()
{
    // Stays null when no settings were available at opening; the state is then not saved.
    if (m_wideBarSetting)
        m_wideBarSetting->set(QString::fromUtf8(ui->toolBar->getVisibilityState().toBase64()));
}

QModelIndexList ScreenshotsPage::selectedFiles() const
{
    // Before a model is first attached the view has no selection model. The empty list makes that
    // look like an empty selection, which the callers already handle.
    if (!ui->listView->selectionModel())
        return {};
    return ui->listView->selectionModel()->selectedIndexes();
}

void ScreenshotsPage::onCurrentSelectionChanged(const QItemSelection&)
{
    // The signal's argument holds just the newly selected items, while the actions depend on the
    // whole selection, so that is read afresh.
    const QModelIndexList selected = selectedFiles();
    // Starting from false for an empty selection disables all five actions. One unfit file is
    // enough to clear a flag: with two files selected, one of them read-only, Delete and Rename go
    // off, uploading and copying files stay on, and Copy Image is off because it needs exactly
    // one.
    bool allReadable = !selected.isEmpty();
    bool allWritable = !selected.isEmpty();
    for (const QModelIndex& index : selected) {
        if (!index.isValid())
            break;
        const QFileInfo info = m_model->fileInfo(m_filterModel->mapToSource(index));
        if (!info.isReadable())
            allReadable = false;
        if (!info.isWritable())
            allWritable = false;
    }
    ui->actionUpload->setEnabled(allReadable);
    ui->actionCopy_Image->setEnabled(allReadable && selected.size() == 1);
    ui->actionCopy_File_s->setEnabled(allReadable);
    ui->actionDelete->setEnabled(allWritable);
    ui->actionRename->setEnabled(allWritable);
}

bool ScreenshotsPage::eventFilter(QObject* object, QEvent* event)
{
    // The slots are called directly, past the actions' enabled state, so their own checks for an
    // empty selection matter here. Returning true keeps the view from handling the key as well.
    if (object == ui->listView && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            on_actionCopy_File_s_triggered();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            on_actionDelete_triggered();
            return true;
        }
        if (key->key() == Qt::Key_F2) {
            on_actionRename_triggered();
            return true;
        }
    }
    return QMainWindow::eventFilter(object, event);
}

void ScreenshotsPage::showContextMenu(const QPoint& pos)
{
    QMenu* menu = ui->toolBar->createContextMenu(this, tr("Context menu"), ui->listView);
    // Copying an image takes just the first selected file, so the entry is dropped for a larger
    // selection.
    if (selectedFiles().size() > 1)
        menu->removeAction(ui->actionCopy_Image);
    menu->exec(ui->listView->mapToGlobal(pos));
    // exec returns once the menu has closed, so it can be deleted right away.
    delete menu;
}

void ScreenshotsPage::onItemActivated(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    DesktopServices::openPath(m_model->fileInfo(m_filterModel->mapToSource(index)), false);
}

void ScreenshotsPage::on_actionCopy_Image_triggered()
{
    const QModelIndexList selected = selectedFiles();
    if (selected.isEmpty())
        return;
    // Loads the picture itself, so that it can be pasted into an image editor; copying files puts
    // their locations on the clipboard instead.
    const QImage image(m_model->filePath(m_filterModel->mapToSource(selected.first())));
    QApplication::clipboard()->setImage(image);
}

void ScreenshotsPage::on_actionCopy_File_s_triggered()
{
    const QModelIndexList selected = selectedFiles();
    if (selected.isEmpty())
        return;
    QList<QUrl> urls;
    for (const QModelIndex& index : selected)
        urls.append(QUrl::fromLocalFile(m_model->fileInfo(m_filterModel->mapToSource(index)).absoluteFilePath()));
    auto* data = new QMimeData();
    data->setUrls(urls);
    // The clipboard takes ownership of the data, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void ScreenshotsPage::on_actionRename_triggered()
{
    const QModelIndexList selected = selectedFiles();
    if (selected.isEmpty())
        return;
    // Just the first of several selected files gets an editor.
    ui->listView->edit(selected.first());
}

void ScreenshotsPage::on_actionDelete_triggered()
{
    // Read before the question: while it is open the folder's model may drop rows, and an index of
    // a dropped row leads to freed memory.
    QStringList paths;
    for (const QModelIndex& index : selectedFiles())
        paths.append(m_model->filePath(m_filterModel->mapToSource(index)));
    const qsizetype count = paths.size();
    if (count == 0)
        return;
    const QString text =
        count < 2
            ? tr("You are about to delete the selected screenshot.\nThis may be permanent and it will be gone from the folder.\n\nAre you "
                 "sure?")
            : tr("You are about to delete %1 screenshots.\nThis may be permanent and they will be gone from the folder.\n\nAre you sure?")
                  .arg(count);
    // No preselected answer would let Enter delete; No is the safe default.
    QMessageBox* box = CustomMessageBox::selectable(this, tr("Confirm Deletion"), text, QMessageBox::Warning,
                                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    const int answer = DialogRunner::exec(box);
    box->deleteLater();
    // Closing the box without an answer counts as No.
    if (answer != QMessageBox::Yes)
        return;
    for (const QString& path : paths) {
        // Outside Flatpak the trash is tried first. Inside it, or when trashing fails, the file is
        // removed through the model, which deletes it for good; that is why the question says it
        // may be permanent.
        if (!FS::isFlatpak() && FS::trash(path))
            continue;
        // A file gone meanwhile has no index, and the model removes the working folder for an invalid one.
        if (const QModelIndex index = m_model->index(path); index.isValid())
            m_model->remove(index);
    }
}

void ScreenshotsPage::on_actionView_Folder_triggered()
{
    DesktopServices::openPath(m_folder, true);
}

void ScreenshotsPage::showUploadResult(const QString& link)
{
    // An empty link stands for an upload that finished without a usable result, and the clipboard
    // is then left as it was.
    if (link.isEmpty()) {
        QMessageBox* box =
            CustomMessageBox::selectable(this, tr("Failed to upload screenshots!"), tr("Unknown error"), QMessageBox::Warning);
        DialogRunner::exec(box);
        box->deleteLater();
        return;
    }
    qDebug() << "ImgurUpload link" << link;
    QApplication::clipboard()->setText(link);
    Toast::show(window(), tr("Link copied to clipboard."));
}

void ScreenshotsPage::on_actionUpload_triggered()
{
    // Read before the question, for the same reason as for a deletion.
    QList<ScreenShot::Ptr> shots;
    // Each shot holds the file's info rather than an index, so it doesn't depend on the model's
    // rows.
    for (const QModelIndex& index : selectedFiles())
        shots.append(std::make_shared<ScreenShot>(m_model->fileInfo(m_filterModel->mapToSource(index))));
    const qsizetype count = shots.size();
    if (count == 0)
        return;
    // Taken from the address the upload really uses, so the question names the host that will
    // receive the pictures.
    const QString host = QUrl(ImgurUpload::apiBaseUrl()).host(QUrl::FullyDecoded);
    const QString text =
        count > 1 ? tr("You are about to upload %1 screenshots to %2.\nYou should double-check for personal information.\n\nAre you sure?")
                        .arg(count)
                        .arg(host)
                  : tr("You are about to upload the selected screenshot to %1.\nYou should double-check for personal information.\n\nAre "
                       "you sure?")
                        .arg(host);
    QMessageBox* box = CustomMessageBox::selectable(this, tr("Confirm Upload"), text, QMessageBox::Warning,
                                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    const int answer = DialogRunner::exec(box);
    box->deleteLater();
    if (answer != QMessageBox::Yes)
        return;

    auto* services = Tarvel::services();
    QNetworkAccessManager* network = services ? services->network() : nullptr;
    auto job = makeShared<NetJob>(QStringLiteral("Screenshot Upload"), network);
    ProgressDialog dialog(this);
    dialog.setSkipButton(true, tr("Abort"));

    // Connected before the dialog starts the task, and to the outermost task alone, so that one
    // failed upload in a batch gives one message. The task is also the connection's context, which
    // ends the connection with it.
    auto reportTo = [this](Task* task) {
        connect(task, &Task::failed, task,
                [this](const QString& reason) { showNotice(this, tr("Failed to upload screenshots!"), reason, QMessageBox::Critical); });
        connect(task, &Task::aborted, task, [this] {
            showNotice(this, tr("Screenshots upload aborted"), tr("The task has been aborted by the user."), QMessageBox::Information);
        });
    };

    if (count > 1) {
        for (const ScreenShot::Ptr& shot : std::as_const(shots))
            job->addNetAction(ImgurUpload::make(shot));
        auto task = makeShared<SequentialTask>(QString());
        auto albumJob = makeShared<NetJob>(QStringLiteral("Imgur Album Creation"), network);
        auto result = std::make_shared<ImgurAlbumCreation::Result>();
        albumJob->addNetAction(ImgurAlbumCreation::make(result, shots));
        // The order counts: the album is made from the same shot objects that the first job
        // uploads, so those uploads have to be finished before it is requested.
        task->addTask(job);
        task->addTask(albumJob);
        reportTo(task.get());
        m_uploadActive = true;
        // An id of "abc" gives the album base followed by "/a/abc". A missing id is passed on as
        // an empty link, not as an address without an album, so that showUploadResult reports the
        // failure.
        if (dialog.execWithTask(task.get()) == 1)
            showUploadResult(result->id.isEmpty() ? QString() : ImgurUpload::albumWebBase() + QStringLiteral("/a/") + result->id);
    } else {
        const ScreenShot::Ptr& shot = shots.first();
        job->addNetAction(ImgurUpload::make(shot));
        reportTo(job.get());
        m_uploadActive = true;
        // A reply without a link is no upload either.
        if (dialog.execWithTask(job.get()) == 1)
            showUploadResult(shot->url);
    }
    // No path returns between setting the flag and this line, so it is cleared after success,
    // failure and abort alike, once the result has been shown.
    m_uploadActive = false;
}
