/*
 * Gathers the choices for copying an instance and keeps the link and clone options consistent with
 * one another and with the file system. The constructor fills the form, then applyFilesystemType()
 * sets the two support flags. After that a tick runs its stateChanged slot, which writes a field
 * of m_selectedOptions and lets the update methods work out the dependent boxes again. Those
 * methods tick and untick boxes themselves and so start further slots; this ends because
 * setChecked() with an unchanged value emits nothing. When embedded, the dialog reports its end
 * through embeddedFinished and does not close itself.
 */
#include "CopyInstanceDialog.h"
#include "ui_CopyInstanceDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "ApplicationServices.h"
#include "BaseInstance.h"
#include "BuildConfig.h"
#include "DesktopServices.h"
#include "InstanceList.h"
#include "ShellServices.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/IconPickerDialog.h"
#include "icons/IconList.h"
#include "widgets/TarvelUI.h"

namespace {

// A partially checked state counts as unchecked.
bool isChecked(int state)
{
    return state == Qt::Checked;
}

// Null when there are no services or their icon object is not an IconList, so callers must test
// the result.
IconList* iconStore()
{
    Tarvel::ApplicationServices* services = Tarvel::services();
    return services ? dynamic_cast<IconList*>(services->instanceIcons()) : nullptr;
}

QIcon iconOf(const QString& key)
{
    IconList* icons = iconStore();
    return icons ? icons->getIcon(key) : QIcon();
}

}  // namespace

CopyInstanceDialog::CopyInstanceDialog(BaseInstance* original, QWidget* parent, bool embedded)
    : QDialog(parent), ui(new Ui::CopyInstanceDialog), m_original(original), m_embedded(embedded)
{
    // setupUi() also connects the slots that follow the on_object_signal naming pattern, so the
    // setters further down already run them. accept() and reject() do not follow it and are
    // connected by hand.
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/icons/toolbar/copy")));
    ui->iconButton->setIcon(QIcon(QStringLiteral(":/icons/instances/grass")));
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &CopyInstanceDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &CopyInstanceDialog::reject);

    if (!m_embedded) {
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    }

    m_selectedIconKey = m_original ? m_original->iconKey() : QString();
    ui->iconButton->setIcon(iconOf(m_selectedIconKey));
    ui->instNameTextBox->setText(m_original ? m_original->name() : QString());
    ui->instNameTextBox->setFocus();

    Tarvel::ShellServices* shell = Tarvel::shellServices();
    InstanceList* instances = shell ? shell->instanceList() : nullptr;
    QStringList groups = instances ? instances->getGroups() : QStringList();
    // The empty entry at index 0 stands for no group. With groups A and B the list is "", A, B: an
    // instance in B selects index 2, while a group that is not found gives -1 and falls back to 0.
    groups.prepend(QString());
    ui->groupBox->addItems(groups);
    const QString group = instances && m_original ? instances->getInstanceGroup(m_original->id()) : QString();
    const int index = int(groups.indexOf(group));
    ui->groupBox->setCurrentIndex(index >= 0 ? index : 0);
    ui->groupBox->lineEdit()->setPlaceholderText(tr("No group"));

    // The copy boxes go from unchecked to checked here, so their slots fill select-all too.
    ui->copySavesCheckbox->setChecked(m_selectedOptions.copySaves);
    ui->keepPlaytimeCheckbox->setChecked(m_selectedOptions.keepPlaytime);
    ui->copyGameOptionsCheckbox->setChecked(m_selectedOptions.copyGameOptions);
    ui->copyResPacksCheckbox->setChecked(m_selectedOptions.copyResPacks);
    ui->copyShaderPacksCheckbox->setChecked(m_selectedOptions.copyShaderPacks);
    ui->copyServersCheckbox->setChecked(m_selectedOptions.copyServers);
    ui->copyModsCheckbox->setChecked(m_selectedOptions.copyMods);
    ui->copyScreenshotsCheckbox->setChecked(m_selectedOptions.copyScreenshots);
    ui->symbolicLinksCheckbox->setChecked(m_selectedOptions.symbolicLinks);
    ui->hardLinksCheckbox->setChecked(m_selectedOptions.hardLinks);
    ui->recursiveLinkCheckbox->setChecked(m_selectedOptions.recursiveLink);
    ui->dontLinkSavesCheckbox->setChecked(m_selectedOptions.dontLinkSaves);

    // Both support flags are false until this call, which sets them and then refreshes the link
    // and clone boxes. A null original is looked up with an empty path.
    applyFilesystemType(FS::statFS(m_original ? m_original->instanceRoot() : QString()).fsType);

    QPushButton* helpButton = ui->buttonBox->button(QDialogButtonBox::Help);
    helpButton->setText(tr("Help"));
    connect(helpButton, &QPushButton::clicked, this, &CopyInstanceDialog::help);

    QPushButton* okButton = ui->buttonBox->button(QDialogButtonBox::Ok);
    QPushButton* cancelButton = ui->buttonBox->button(QDialogButtonBox::Cancel);
    cancelButton->setText(m_embedded ? tr("&Back") : tr("Cancel"));
    okButton->setText(m_embedded ? tr("&Copy Instance") : tr("OK"));
    if (m_embedded) {
        Tarvel::UI::attachHoverAnimation(okButton);
        Tarvel::UI::attachHoverAnimation(cancelButton);
        scrollOptions();
    }
}

void CopyInstanceDialog::scrollOptions()
{
    // In the main window the options are taller than a small screen leaves: they scroll between
    // the name and the buttons, which stay in sight.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("copyOptionsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* options = new QWidget(scroll);
    auto* column = new QVBoxLayout(options);
    column->setContentsMargins(0, 0, 0, 0);
    // Read before the loop, which takes copyOptionsGroup out of this layout; afterwards its
    // position could no longer be found. The scroll area goes in at the same index.
    const int at = ui->verticalLayout->indexOf(ui->copyOptionsGroup);
    const QList<QWidget*> parts{ui->copyOptionsGroup, ui->line_2, ui->advancedOptionsLabel, ui->linkFilesGroup, ui->horizontalGroupBox};
    for (QWidget* part : parts) {
        // removeWidget() does nothing on a layout that does not hold the part, so both can be
        // called without knowing where it sits. addWidget() then moves the part under the new
        // options widget.
        ui->verticalLayout->removeWidget(part);
        ui->copyModeLayout->removeWidget(part);
        column->addWidget(part);
    }
    // The stretch takes up spare height, so the sections stay packed at the top when the scroll
    // area is taller than they are.
    column->addStretch(1);
    scroll->setWidget(options);
    ui->verticalLayout->insertWidget(at, scroll, 1);
}

// Frees only the struct of widget pointers; the widgets are children of the dialog and go with it.
CopyInstanceDialog::~CopyInstanceDialog()
{
    delete ui;
}

// Cloning is allowed for listed types, linking for types that are not on the exclusion list. A
// type in neither list can therefore be linked but not cloned.
void CopyInstanceDialog::applyFilesystemType(FS::FilesystemType type)
{
    m_cloneSupported = FS::s_clone_filesystems.contains(type);
    m_linkSupported = !FS::s_non_link_filesystems.contains(type);
    const QString name = FS::getFilesystemTypeName(type);
    ui->cloneSupportedLabel->setText(m_cloneSupported ? tr("Reflinks are supported on %1").arg(name)
                                                      : tr("Reflinks aren't supported on %1").arg(name));
    // The link boxes are settled first, because the clone box is enabled only if neither of them
    // is checked.
    updateLinkOptions();
    updateUseCloneCheckbox();
}

QString CopyInstanceDialog::instanceName() const
{
    return ui->instNameTextBox->text().trimmed();
}

QString CopyInstanceDialog::iconKey() const
{
    return m_selectedIconKey;
}

// The box is editable, so this can be a group that does not exist yet; empty means no group.
// Unlike the name, the text is not trimmed.
QString CopyInstanceDialog::instanceGroup() const
{
    return ui->groupBox->currentText();
}

void CopyInstanceDialog::help()
{
    DesktopServices::openUrl(QUrl(QString(BuildConfig.helpUrlTemplate).replace(QStringLiteral("%1"), QStringLiteral("instance-copy"))));
}

// The embedded path does not reach QDialog::accept(), so the dialog neither hides nor emits
// finished; the host has to react to embeddedFinished. Its value 1 equals QDialog::Accepted, and
// the 0 sent by reject() equals QDialog::Rejected.
void CopyInstanceDialog::accept()
{
    if (m_embedded) {
        Q_EMIT embeddedFinished(1);
        return;
    }
    QDialog::accept();
}

// Escape arrives here too, so in embedded mode it acts like the Back button.
void CopyInstanceDialog::reject()
{
    if (m_embedded) {
        Q_EMIT embeddedFinished(0);
        return;
    }
    QDialog::reject();
}

void CopyInstanceDialog::updateSelectAllCheckbox()
{
    const InstanceCopyPrefs& o = m_selectedOptions;
    const bool all = o.copySaves && o.keepPlaytime && o.copyGameOptions && o.copyResPacks && o.copyShaderPacks && o.copyServers &&
                     o.copyMods && o.copyScreenshots;
    // Without the block, setChecked() would run the select-all slot, which copies its state to the
    // eight boxes. Unticking mods alone would then untick the other seven as well.
    const bool blocked = ui->selectAllCheckbox->blockSignals(true);
    ui->selectAllCheckbox->setChecked(all);
    ui->selectAllCheckbox->blockSignals(blocked);
}

// Cloning needs file system support and excludes both kinds of link. If this clears a ticked box,
// its slot stores useClone as false, so the choice does not come back when linking is switched
// off.
void CopyInstanceDialog::updateUseCloneCheckbox()
{
    const bool linking = ui->symbolicLinksCheckbox->isChecked() || ui->hardLinksCheckbox->isChecked();
    ui->useCloneCheckbox->setEnabled(m_cloneSupported && !linking);
    ui->useCloneCheckbox->setChecked(m_cloneSupported && m_selectedOptions.useClone && !linking);
}

// Symbolic links, hard links and cloning exclude one another. Ticking hard links, for example,
// disables the symbolic box here and the clone box through updateUseCloneCheckbox(), and locks the
// recursive box in its ticked state.
void CopyInstanceDialog::updateLinkOptions()
{
    const bool cloning = ui->useCloneCheckbox->isChecked();
    ui->symbolicLinksCheckbox->setEnabled(m_linkSupported && !ui->hardLinksCheckbox->isChecked() && !cloning);
    ui->hardLinksCheckbox->setEnabled(m_linkSupported && !ui->symbolicLinksCheckbox->isChecked() && !cloning);
    ui->symbolicLinksCheckbox->setChecked(m_linkSupported && m_selectedOptions.symbolicLinks && !ui->useCloneCheckbox->isChecked());
    ui->hardLinksCheckbox->setChecked(m_linkSupported && m_selectedOptions.hardLinks && !ui->useCloneCheckbox->isChecked());

    // Read after the two calls above, which may have cleared a link box. With no link in use, both
    // dependent boxes are unticked and disabled, and a box that was ticked stores false through
    // its slot.
    const bool linksInUse = ui->symbolicLinksCheckbox->isChecked() || ui->hardLinksCheckbox->isChecked();
    ui->recursiveLinkCheckbox->setEnabled(m_linkSupported && linksInUse && !ui->hardLinksCheckbox->isChecked());
    ui->dontLinkSavesCheckbox->setEnabled(m_linkSupported && linksInUse);
    ui->recursiveLinkCheckbox->setChecked(m_linkSupported && linksInUse && m_selectedOptions.recursiveLink);
    ui->dontLinkSavesCheckbox->setChecked(m_linkSupported && linksInUse && m_selectedOptions.dontLinkSaves);
}

void CopyInstanceDialog::on_iconButton_clicked()
{
    IconPickerDialog picker(this);
    picker.preselect(m_selectedIconKey);
    if (DialogRunner::exec(&picker) != QDialog::Accepted)
        return;
    m_selectedIconKey = picker.selectedIconKey;
    ui->iconButton->setIcon(iconOf(m_selectedIconKey));
}

// Uses the same trimming as instanceName(), so a name made only of spaces disables OK.
void CopyInstanceDialog::on_instNameTextBox_textChanged(const QString& text)
{
    QPushButton* ok = ui->buttonBox->button(QDialogButtonBox::Ok);
    const bool valid = !text.trimmed().isEmpty();
    if (ok->isEnabled() != valid)
        ok->setEnabled(valid);
}

void CopyInstanceDialog::on_selectAllCheckbox_stateChanged(int state)
{
    // Taken before the loop because the select-all box changes during it. Ticking it with the
    // others empty sets the first box, whose slot finds the set incomplete and unticks select-all;
    // the eighth box completes the set and ticks it again.
    const bool checked = isChecked(state);
    for (QCheckBox* box : {ui->keepPlaytimeCheckbox, ui->copySavesCheckbox, ui->copyGameOptionsCheckbox, ui->copyResPacksCheckbox,
                           ui->copyShaderPacksCheckbox, ui->copyServersCheckbox, ui->copyModsCheckbox, ui->copyScreenshotsCheckbox})
        box->setChecked(checked);
}

void CopyInstanceDialog::on_copySavesCheckbox_stateChanged(int state)
{
    m_selectedOptions.copySaves = isChecked(state);
    // Without saves in the copy there is nothing to exempt from linking, so that choice is
    // dropped, and its own slot stores the change.
    if (!m_selectedOptions.copySaves)
        ui->dontLinkSavesCheckbox->setChecked(false);
    updateSelectAllCheckbox();
}

void CopyInstanceDialog::on_keepPlaytimeCheckbox_stateChanged(int state)
{
    m_selectedOptions.keepPlaytime = isChecked(state);
    updateSelectAllCheckbox();
}

void CopyInstanceDialog::on_copyGameOptionsCheckbox_stateChanged(int state)
{
    m_selectedOptions.copyGameOptions = isChecked(state);
    updateSelectAllCheckbox();
}

void CopyInstanceDialog::on_copyResPacksCheckbox_stateChanged(int state)
{
    m_selectedOptions.copyResPacks = isChecked(state);
    updateSelectAllCheckbox();
}

void CopyInstanceDialog::on_copyShaderPacksCheckbox_stateChanged(int state)
{
    m_selectedOptions.copyShaderPacks = isChecked(state);
    updateSelectAllCheckbox();
}

void CopyInstanceDialog::on_copyServersCheckbox_stateChanged(int state)
{
    m_selectedOptions.copyServers = isChecked(state);
    updateSelectAllCheckbox();
}

void CopyInstanceDialog::on_copyModsCheckbox_stateChanged(int state)
{
    m_selectedOptions.copyMods = isChecked(state);
    updateSelectAllCheckbox();
}

void CopyInstanceDialog::on_copyScreenshotsCheckbox_stateChanged(int state)
{
    m_selectedOptions.copyScreenshots = isChecked(state);
    updateSelectAllCheckbox();
}

void CopyInstanceDialog::on_symbolicLinksCheckbox_stateChanged(int state)
{
    m_selectedOptions.symbolicLinks = isChecked(state);
    updateUseCloneCheckbox();
    updateLinkOptions();
}

void CopyInstanceDialog::on_hardLinksCheckbox_stateChanged(int state)
{
    // Must be stored before the recursive box is ticked: that box's slot runs updateLinkOptions(),
    // which sets the hard-link box from this field and would untick it. Recursion is forced
    // because directories cannot normally be hard-linked, so links have to be made file by file.
    m_selectedOptions.hardLinks = isChecked(state);
    if (m_selectedOptions.hardLinks && !ui->recursiveLinkCheckbox->isChecked())
        ui->recursiveLinkCheckbox->setChecked(true);
    updateUseCloneCheckbox();
    updateLinkOptions();
}

void CopyInstanceDialog::on_recursiveLinkCheckbox_stateChanged(int state)
{
    m_selectedOptions.recursiveLink = isChecked(state);
    updateLinkOptions();
}

void CopyInstanceDialog::on_dontLinkSavesCheckbox_stateChanged(int state)
{
    m_selectedOptions.dontLinkSaves = isChecked(state);
}

void CopyInstanceDialog::on_useCloneCheckbox_stateChanged(int state)
{
    // Masked with the support flag, so useClone cannot become true on a file system without
    // reflinks; the next call brings the box into line.
    m_selectedOptions.useClone = isChecked(state) && m_cloneSupported;
    updateUseCloneCheckbox();
    updateLinkOptions();
}
