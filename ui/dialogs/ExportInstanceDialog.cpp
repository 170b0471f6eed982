/*
 * Lets the user choose which files of an instance's folder go into a zip and writes it. A proxy
 * over the file system model holds the choice: the tree shows it, and the export asks the same
 * proxy which files to drop. accept() and reject() both land in done(), which stores the choice
 * and then either ends the dialog or runs doExport(). That asks for a target, puts the icon in the
 * folder, collects the files and runs the zip task. Each of its paths ends in finish(), which
 * emits a signal when embedded and closes the window otherwise.
 */
#include "ExportInstanceDialog.h"
#include "ui_ExportInstanceDialog.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QUuid>

#include "ApplicationServices.h"
#include "BaseInstance.h"
#include "FileDialogs.h"
#include "FileSystem.h"
#include "PSaveFile.h"
#include "archive/ExportToZipTask.h"
#include "archive/ZVTZip.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/FileIgnoreProxy.h"
#include "dialogs/ProgressDialog.h"
#include "icons/IconList.h"
#include "widgets/OpeningSize.h"
#include "widgets/SizeKeepingDelegate.h"
#include "widgets/TarvelUI.h"

ExportInstanceDialog::ExportInstanceDialog(BaseInstance* instance, QWidget* parent, bool embedded)
    : QDialog(parent), m_embedded(embedded), ui(new Ui::ExportInstanceDialog), m_instance(instance)
{
    ui->setupUi(this);
    Tarvel::UI::openRoomy(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const QString root = m_instance->instanceRoot();
    auto* model = new QFileSystemModel(this);
    model->setIconProvider(&m_iconProvider);
    m_proxyModel = new FileIgnoreProxy(root, this);
    m_proxyModel->setSourceModel(model);

    // Ignored paths are relative to the instance root, not the game folder. With a root of
    // /inst/Pack and a game folder of /inst/Pack/minecraft, gameFolder is "minecraft" and the
    // first entry becomes "minecraft/logs".
    const QString gameFolder = QDir(root).relativeFilePath(m_instance->gameRoot());
    for (const char* path : {"logs", "crash-reports", ".cache", ".fabric", ".quilt"})
        m_proxyModel->ignoredPaths().insert(FS::PathCombine(gameFolder, QString::fromLatin1(path)));
    m_proxyModel->ignoredNames() << QStringLiteral(".DS_Store") << QStringLiteral("thumbs.db") << QStringLiteral("Thumbs.db");
    // Reads back the choice that done() stored the last time this instance was exported.
    m_proxyModel->loadBlockedPathsFromFile(ignoreFileName());

    // The size column fits its contents, measured again as every folder's files arrive.
    ui->treeView->setItemDelegate(new SizeKeepingDelegate(ui->treeView));
    ui->treeView->setModel(m_proxyModel);
    ui->treeView->setRootIndex(m_proxyModel->mapFromSource(model->index(root)));
    ui->treeView->sortByColumn(0, Qt::AscendingOrder);
    connect(m_proxyModel, &QAbstractItemModel::rowsInserted, this, &ExportInstanceDialog::rowsInserted);

    // setRootPath() starts the model's background reading, and its rows arrive later through
    // rowsInserted(). The view and the slot are therefore connected first, so that no folder's
    // rows are missed.
    model->setFilter(QDir::AllEntries | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot);
    model->setRootPath(root);

    QHeaderView* header = ui->treeView->header();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow both the call for all sections, which would overwrite it, and setModel(), since
    // a single section can only be given a mode once it exists.
    header->setSectionResizeMode(0, QHeaderView::Stretch);

    QPushButton* ok = ui->buttonBox->button(QDialogButtonBox::Ok);
    QPushButton* cancel = ui->buttonBox->button(QDialogButtonBox::Cancel);
    cancel->setText(m_embedded ? tr("&Back") : tr("Cancel"));
    ok->setText(m_embedded ? tr("&Export") : tr("OK"));
    if (m_embedded) {
        Tarvel::UI::attachHoverAnimation(ok);
        Tarvel::UI::attachHoverAnimation(cancel);
    }
}

ExportInstanceDialog::~ExportInstanceDialog()
{
    // The form object is not a QObject, so no parent deletes it. The model and the proxy are
    // children of the dialog and go with it.
    delete ui;
}

QString ExportInstanceDialog::ignoreFileName() const
{
    return FS::PathCombine(m_instance->instanceRoot(), QStringLiteral(".packignore"));
}

// Opens folders step by step. Expanding one makes the view fetch its children, which come back
// here as new rows, so the walk goes deeper until shouldExpand() declines. Rows without a valid
// parent, at the very top of the model, are left closed.
void ExportInstanceDialog::rowsInserted(const QModelIndex& parent, int top, int bottom)
{
    for (int row = top; row <= bottom; ++row) {
        const QModelIndex index = m_proxyModel->index(row, 0, parent);
        if (m_proxyModel->shouldExpand(index) && index.parent().isValid())
            ui->treeView->expand(index);
    }
}

// The choice is saved whatever the result, so cancelling keeps it too. An accepted dialog does not
// close here: doExport() calls finish() itself once the outcome is known.
void ExportInstanceDialog::done(int result)
{
    m_proxyModel->saveBlockedPathsToFile(ignoreFileName());
    if (result == QDialog::Accepted) {
        doExport();
        return;
    }
    finish(result);
}

void ExportInstanceDialog::finish(int result)
{
    if (m_embedded) {
        Q_EMIT embeddedFinished(result);
        return;
    }
    // Named with its class on purpose: a plain done() would reach the override above and start the
    // export again.
    QDialog::done(result);
}

QString ExportInstanceDialog::copyIconIntoInstance()
{
    Tarvel::ApplicationServices* services = Tarvel::services();
    auto* icons = services ? dynamic_cast<IconList*>(services->instanceIcons()) : nullptr;
    const QString key = m_instance->iconKey();
    const ZVTIcon* icon = icons ? icons->findIcon(key) : nullptr;
    // An empty return tells the caller there is nothing to report. That covers a copied icon as
    // well as an unknown key and a built-in icon, neither of which is copied.
    if (!icon || icon->currentKind() == IconKind::Builtin)
        return {};
    const QString root = m_instance->instanceRoot();
    // An icon with a file keeps that file's name, so /icons/castle.svg becomes castle.svg in the
    // root. One without a file is named by its key, so "castle" becomes castle.png.
    const QString name = icon->filePath().isEmpty() ? key + QStringLiteral(".png") : QFileInfo(icon->filePath()).fileName();
    const QString target = FS::PathCombine(root, name);
    const QString leftOut = tr("%1, the instance's icon, was left out: it could not be copied into the instance folder.").arg(name);
    // Both ways replace a copy from an earlier export whole, or keep it as it was.
    if (!icon->filePath().isEmpty()) {
        QString error;
        // Id128 writes the UUID as 32 hex digits without braces or dashes, giving a name like
        // castle.png.new-<32 digits> beside the target that no other export will pick.
        if (FS::replaceWithCopy(icon->filePath(), target, target + QStringLiteral(".new-") + QUuid::createUuid().toString(QUuid::Id128),
                                false, &error))
            return {};
        qWarning() << "Could not copy the icon" << icon->filePath() << "into" << root << ":" << error;
        return leftOut;
    }
    const QIcon image = icon->image();
    const QList<QSize> sizes = image.availableSizes();
    // Without a reported size there is no pixel size to render at, so the icon is named as left
    // out.
    if (sizes.isEmpty())
        return leftOut;
    QSize largest = sizes.first();
    for (const QSize& size : sizes) {
        // Compares by area, so 64x64 (4096) beats 128x16 (2048), and on a tie the earlier size
        // stays. The products are 64-bit because two large int sides could overflow.
        if (qint64(size.width()) * size.height() > qint64(largest.width()) * largest.height())
            largest = size;
    }
    PSaveFile file(target);
    // The checks run left to right, so commit() is reached only after the file opened and the
    // whole PNG was encoded.
    if (file.open(QIODevice::WriteOnly) && image.pixmap(largest).save(&file, "PNG") && file.commit())
        return {};
    return leftOut;
}

void ExportInstanceDialog::doExport()
{
    const QString name = FS::RemoveInvalidFilenameChars(m_instance->name());
    const QString output = FileDialogs::saveFile(this, tr("Export %1").arg(m_instance->name()),
                                                 FS::PathCombine(QDir::homePath(), name + QStringLiteral(".zip")), tr("Zip (*.zip)"));
    // An empty path means the file dialog was cancelled, which ends the whole export as rejected.
    if (output.isEmpty()) {
        finish(QDialog::Rejected);
        return;
    }

    // The dialog ends with the export: the tree behind the progress no longer opens folders, so
    // the window's thread stays free to follow the job.
    disconnect(m_proxyModel, &QAbstractItemModel::rowsInserted, this, &ExportInstanceDialog::rowsInserted);
    // Has to come before the files are collected, or a freshly copied icon would not be on the
    // list.
    const QString iconLeftOut = copyIconIntoInstance();

    const QString root = m_instance->instanceRoot();
    // The same roots go to the collecting and to the task below, so both judge links by one rule.
    const QStringList linkRoots = ZVTZip::instanceLinkRoots(root);
    QFileInfoList files;
    const bool collected = ZVTZip::collectFileListRecursively(
        root, QString(), files, [this](const QFileInfo& file) { return m_proxyModel->filterFile(file); }, linkRoots);
    if (!collected) {
        QMessageBox box(QMessageBox::Warning, tr("Error"), tr("Unable to export instance"), QMessageBox::Ok, this);
        DialogRunner::exec(&box);
        finish(QDialog::Rejected);
        return;
    }

    // Links are followed so the archive holds the files; links out of the instance stay out. The
    // shared pointer deletes the task later, once nothing holds it.
    auto task = makeShared<ZVTZip::ExportToZipTask>(output, QDir(root), files, QString(), true);
    task->setLinkRoots(linkRoots);
    connect(task.get(), &Task::failed, this,
            [this](const QString& reason) { CustomMessageBox::selectable(this, tr("Error"), reason, QMessageBox::Critical)->show(); });

    // Running before its progress dialog is set up, which the dialog allows for: the job does
    // not wait for the window work.
    task->start();
    ProgressDialog progress(this);
    progress.setSkipButton(true, tr("Abort"));
    const int result = progress.execWithTask(task.get());
    QStringList leftOut = task->warnings();
    if (!iconLeftOut.isEmpty())
        leftOut.prepend(iconLeftOut);
    // Leftovers are reported only after a success. A failure has already shown its own reason
    // through the failed signal.
    if (task->wasSuccessful() && !leftOut.isEmpty()) {
        QMessageBox* box = CustomMessageBox::selectable(
            this, tr("Export incomplete"), tr("The instance was exported without these:\n%1").arg(leftOut.join(QLatin1Char('\n'))),
            QMessageBox::Warning);
        DialogRunner::exec(box);
        box->deleteLater();
    }
    // Failure and abort end the dialog as well, carrying the progress dialog's result.
    finish(result);
}
