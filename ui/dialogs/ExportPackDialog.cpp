/*
 * Turns a game instance into a CurseForge or Modrinth pack. The constructor fills the form from
 * the instance's settings and the tree from its game folder, and done() writes both back before
 * anything else happens. On acceptance done() asks for a file, gathers the form into a request,
 * gets a task for it from makeExportTask() and runs that under a progress dialog. The tree's proxy
 * is also the task's file filter, so what is unticked is what the pack lacks. An accepted export
 * that does not go through returns without finish(), leaving the form open for another try.
 */
#include "ExportPackDialog.h"
#include "flame/FlamePackExportTask.h"
#include "modrinth/ModrinthPackExportTask.h"
#include "ui_ExportPackDialog.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>

#include "FileDialogs.h"
#include "FileSystem.h"
#include "MinecraftInstance.h"
#include "content/DataPackFolderModel.h"
#include "content/ModFolderModel.h"
#include "content/ResourcePackFolderModel.h"
#include "content/ShaderPackFolderModel.h"
#include "content/TexturePackFolderModel.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/FileIgnoreProxy.h"
#include "dialogs/ProgressDialog.h"
#include "settings/SettingsObject.h"
#include "widgets/OpeningSize.h"
#include "widgets/TarvelUI.h"

namespace {

// The proposed recommendation never goes above this, whatever the instance may use.
constexpr int kMaxProposedMemory = 12288;

}  // namespace

// The cast yields null for any other kind of instance. The constructor then skips the settings and
// the folder reading, and done() can only end as rejected.
ExportPackDialog::ExportPackDialog(BaseInstance* instance, QWidget* parent, ModPlatform::ResourceProvider provider, bool embedded)
    : QDialog(parent),
      m_instance(dynamic_cast<MinecraftInstance*>(instance)),
      ui(new Ui::ExportPackDialog),
      m_proxy(nullptr),
      m_provider(provider),
      m_embedded(embedded)
{
    ui->setupUi(this);
    Tarvel::UI::openRoomy(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setTabOrder(ui->files, ui->optionalFiles);

    // Only game instances are exported as packs; anything else gets an empty form.
    SettingsObjectPtr settings = m_instance ? m_instance->settings() : nullptr;
    // The placeholder shows the name that done() falls back to when the field is left empty.
    ui->name->setPlaceholderText(m_instance ? m_instance->name() : QString());
    if (settings) {
        ui->name->setText(settings->get(QStringLiteral("ExportName")).toString());
        ui->version->setText(settings->get(QStringLiteral("ExportVersion")).toString());
        ui->optionalFiles->setChecked(settings->get(QStringLiteral("ExportOptionalFiles")).toBool());
    }
    // Connected before the stored value is applied below, so ticking the box there also enables
    // the field.
    connect(ui->recommendedMemoryCheckBox, &QCheckBox::toggled, ui->recommendedMemory, &QWidget::setEnabled);

    // The form differs by platform: CurseForge packs take an author and a recommended memory,
    // Modrinth packs a summary. The fields that do not apply are hidden, and done() does not store
    // them.
    if (m_provider == ModPlatform::ResourceProvider::Flame) {
        setWindowTitle(tr("Export CurseForge Pack"));
        ui->summaryLabel->hide();
        ui->summary->hide();
        // Zero or less counts as no stored recommendation. A stored 4096 ticks the box and shows
        // 4096.
        const int stored = settings ? settings->get(QStringLiteral("ExportRecommendedRAM")).toInt() : 0;
        if (stored > 0) {
            ui->recommendedMemoryCheckBox->setChecked(true);
            ui->recommendedMemory->setValue(stored);
        } else {
            ui->recommendedMemoryCheckBox->setChecked(false);
            // Only a proposal, shown with the box unticked: a limit of 16384 proposes 12288, one
            // of 8192 proposes 8192. Without settings it is 0.
            const int maximum = settings ? settings->get(QStringLiteral("MaxMemAlloc")).toInt() : 0;
            ui->recommendedMemory->setValue(qMin(maximum, kMaxProposedMemory));
        }
        if (settings)
            ui->author->setText(settings->get(QStringLiteral("ExportAuthor")).toString());
    } else {
        setWindowTitle(tr("Export Modrinth Pack"));
        ui->authorLabel->hide();
        ui->author->hide();
        ui->recommendedMemoryWidget->hide();
        if (settings)
            ui->summary->setPlainText(settings->get(QStringLiteral("ExportSummary")).toString());
    }

    // textEdited fires for typing but not for setText(), so the text restored above needs the
    // direct validate() call that follows.
    connect(ui->name, &QLineEdit::textEdited, this, &ExportPackDialog::validate);
    connect(ui->version, &QLineEdit::textEdited, this, &ExportPackDialog::validate);
    validate();

    const QString root = m_instance ? m_instance->instanceRoot() : QString();
    const QString gameRoot = m_instance ? m_instance->gameRoot() : QString();
    auto* model = new QFileSystemModel(this);
    model->setIconProvider(&m_iconProvider);
    // The proxy is rooted at the instance, although the tree below shows only the game folder. Its
    // paths therefore look like "minecraft/logs" when the game folder is "minecraft", and the list
    // in .packignore is relative to that same root.
    m_proxy = new FileIgnoreProxy(root, this);
    const QString gameFolder = QDir(root).relativeFilePath(gameRoot);
    for (const char* path : {"logs", "crash-reports", ".cache", ".fabric", ".quilt"})
        m_proxy->ignoredPaths().insert(FS::PathCombine(gameFolder, QString::fromLatin1(path)));
    if (m_instance) {
        // Each content folder's metadata index is packed as pack metadata, never as files.
        const QList<ResourceFolderModel*> folders{m_instance->loaderModList().get(),   m_instance->coreModList().get(),
                                                  m_instance->nilModList().get(),      m_instance->resourcePackList().get(),
                                                  m_instance->texturePackList().get(), m_instance->shaderPackList().get(),
                                                  m_instance->dataPackList().get()};
        for (ResourceFolderModel* folder : folders) {
            // A content list may be null for an instance, so each is checked before its folders
            // are asked for.
            if (!folder)
                continue;
            const QDir index = folder->indexDir();
            // An index folder can be the content folder itself. Ignoring it then would drop all of
            // that folder's content from the pack, so only a separate one, such as an index inside
            // mods, is added.
            if (index.exists() && index.absolutePath() != folder->dir().absolutePath())
                m_proxy->ignoredPaths().insert(QDir(root).relativeFilePath(index.absolutePath()));
        }
    }
    m_proxy->ignoredNames() << QStringLiteral(".DS_Store") << QStringLiteral("thumbs.db") << QStringLiteral("Thumbs.db");
    m_proxy->ignoredSuffixes() << QStringLiteral(".pw.toml");
    m_proxy->setSourceModel(model);
    // ignoreFileName() uses m_instance without a check, so it may be called only where one is
    // known to exist.
    if (m_instance)
        m_proxy->loadBlockedPathsFromFile(ignoreFileName());

    ui->files->setModel(m_proxy);
    // Files beside the game folder, elsewhere in the instance, are not offered in this tree.
    ui->files->setRootIndex(m_proxy->mapFromSource(model->index(gameRoot)));
    ui->files->sortByColumn(0, Qt::AscendingOrder);

    model->setFilter(QDir::AllEntries | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot);
    // Starts the background reading, so it comes after the view and the ignore lists are set up.
    // Without an instance it is not called, and no folder is read.
    if (m_instance)
        model->setRootPath(gameRoot);
    QHeaderView* header = ui->files->header();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Needs the model to be set, since the section must exist, and has to follow the call for all
    // sections, which would undo it.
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

ExportPackDialog::~ExportPackDialog()
{
    delete ui;
}

// The instance export dialog reads and writes the same file with the same root, so a choice made
// in one dialog shows up in the other.
QString ExportPackDialog::ignoreFileName() const
{
    return FS::PathCombine(m_instance->instanceRoot(), QStringLiteral(".packignore"));
}

void ExportPackDialog::validate()
{
    // Modrinth packs need a version, CurseForge packs may go without one. The name is not checked
    // because done() has a fallback for it.
    const bool valid = m_provider != ModPlatform::ResourceProvider::Modrinth || !ui->version->text().isEmpty();
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(valid);
}

Task::Ptr ExportPackDialog::makeExportTask(const ExportRequest& request)
{
    // Null means no task could be made. done() answers it with a message and keeps the form open.
    if (!m_instance)
        return nullptr;
    FileIgnoreProxy* proxy = m_proxy;
    // The filter asks the proxy anew for each file and returns true for one to leave out. It holds
    // a bare pointer to a child of this dialog, so the task must not call it once the dialog is
    // gone.
    auto leftOut = [proxy](const QFileInfo& file) { return proxy->filterFile(file); };
    if (m_provider == ModPlatform::ResourceProvider::Flame) {
        FlamePackExportOptions options;
        options.packName = request.name;
        options.packVersion = request.version;
        options.packAuthor = request.author;
        options.disabledAsOptional = request.optionalFiles;
        options.gameInstance = m_instance;
        options.outputPath = request.output;
        options.fileFilter = leftOut;
        options.recommendedRAM = request.recommendedRam;
        return makeShared<FlamePackExportTask>(options);
    }
    // Every provider other than CurseForge takes this path. The author and the recommended memory
    // have no place in this task, just as the summary has none in the one above.
    return makeShared<ModrinthPackExportTask>(request.name, request.version, request.summary, request.optionalFiles, m_instance,
                                              request.output, leftOut);
}

void ExportPackDialog::finish(int result)
{
    // When embedded the dialog only announces its result and leaves the next step to the listener.
    // Otherwise the base class closes it; calling the override instead would run the export again.
    if (m_embedded) {
        Q_EMIT embeddedFinished(result);
        return;
    }
    QDialog::done(result);
}

void ExportPackDialog::done(int result)
{
    if (!m_instance) {
        finish(QDialog::Rejected);
        return;
    }
    const bool flame = m_provider == ModPlatform::ResourceProvider::Flame;
    // The choice and the form are stored before the result is looked at, so cancelling the dialog
    // or a failed export loses none of the user's input.
    m_proxy->saveBlockedPathsToFile(ignoreFileName());
    SettingsObjectPtr settings = m_instance->settings();
    settings->set(QStringLiteral("ExportName"), ui->name->text());
    settings->set(QStringLiteral("ExportVersion"), ui->version->text());
    settings->set(QStringLiteral("ExportOptionalFiles"), ui->optionalFiles->isChecked());
    if (flame) {
        settings->set(QStringLiteral("ExportAuthor"), ui->author->text());
        // An unticked box resets the setting, so the number merely proposed in the field is not
        // stored as the user's choice.
        if (ui->recommendedMemoryCheckBox->isChecked())
            settings->set(QStringLiteral("ExportRecommendedRAM"), ui->recommendedMemory->value());
        else
            settings->reset(QStringLiteral("ExportRecommendedRAM"));
    } else {
        settings->set(QStringLiteral("ExportSummary"), ui->summary->toPlainText());
    }

    if (result != QDialog::Accepted) {
        finish(result);
        return;
    }

    // Only the file name is cleaned. The pack itself and the window title keep the name as typed.
    const QString name = ui->name->text().isEmpty() ? m_instance->name() : ui->name->text();
    const QString stem = FS::RemoveInvalidFilenameChars(name);
    const QString extension = flame ? QStringLiteral(".zip") : QStringLiteral(".mrpack");
    const QString filter =
        flame ? tr("CurseForge pack") + QStringLiteral(" (*.zip)") : tr("Modrinth pack") + QStringLiteral(" (*.mrpack *.zip)");
    QString output = FileDialogs::saveFile(this, tr("Export %1").arg(name), FS::PathCombine(QDir::homePath(), stem + extension), filter);
    // Cancelling the file dialog returns without finish(), so the user is back at the filled form.
    if (output.isEmpty())
        return;
    // Makes sure of an extension the platform knows. For CurseForge "Pack" becomes "Pack.zip"; for
    // Modrinth "Pack" becomes "Pack.mrpack", while "Pack.zip" stays as it is. The comparison minds
    // case, so "Pack.ZIP" gets another ending.
    if (flame) {
        if (!output.endsWith(QStringLiteral(".zip")))
            output += QStringLiteral(".zip");
    } else if (!output.endsWith(QStringLiteral(".zip")) && !output.endsWith(QStringLiteral(".mrpack"))) {
        output += QStringLiteral(".mrpack");
    }

    ExportRequest request;
    request.name = name;
    request.version = ui->version->text();
    request.author = ui->author->text();
    request.summary = ui->summary->toPlainText();
    request.optionalFiles = ui->optionalFiles->isChecked();
    request.output = output;
    // Both conditions are needed: with 4096 in the field, an unticked box or a Modrinth pack still
    // sends 0.
    request.recommendedRam = flame && ui->recommendedMemoryCheckBox->isChecked() ? ui->recommendedMemory->value() : 0;
    const Task::Ptr task = makeExportTask(request);
    if (!task) {
        QMessageBox box(QMessageBox::Critical, tr("Error"), tr("Exporting modpacks is not available in this build."), QMessageBox::Ok,
                        this);
        DialogRunner::exec(&box);
        return;
    }
    // Both handlers are connected before the task runs, so an early failure is still reported.
    // They show their box without waiting for it, which lets the signal return at once.
    connect(task.get(), &Task::failed, this,
            [this](const QString& reason) { CustomMessageBox::selectable(this, tr("Error"), reason, QMessageBox::Critical)->show(); });
    connect(task.get(), &Task::aborted, this, [this] {
        CustomMessageBox::selectable(this, tr("Task aborted"), tr("The task has been aborted by the user."), QMessageBox::Information)
            ->show();
    });
    ProgressDialog progress(this);
    progress.setSkipButton(true, tr("Abort"));
    // After a failure or an abort, the handlers above tell the user why and the form stays open.
    if (progress.execWithTask(task.get()) != QDialog::Accepted)
        return;
    // The pack is written, but what the export left out (links leading out of the instances
    // folder) or could not look up is not in it as the user may think.
    if (task->wasSuccessful() && !task->warnings().isEmpty()) {
        QMessageBox* box = CustomMessageBox::selectable(
            this, tr("Export warnings"),
            tr("The pack was exported, with these warnings:\n%1").arg(task->warnings().join(QLatin1Char('\n'))), QMessageBox::Warning);
        DialogRunner::exec(box);
        box->deleteLater();
    }
    finish(result);
}
