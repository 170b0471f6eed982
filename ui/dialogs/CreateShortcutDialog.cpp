/*
 * Collects the settings of an instance shortcut and hands them to ShortcutUtils, which writes it.
 * The constructor offers only the targets, worlds and accounts that can be used here. Changes to
 * the join target run stateChanged(), which derives the default name and decides whether OK is
 * enabled. createShortcut() reads the widgets when it is called, so the dialog must still exist
 * after acceptance. When embedded, the end is reported through embeddedFinished and the dialog
 * does not close itself.
 */
#include "CreateShortcutDialog.h"
#include "ui_CreateShortcutDialog.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include "AccountList.h"
#include "ApplicationServices.h"
#include "FileDialogs.h"
#include "FileSystem.h"
#include "MinecraftAccount.h"
#include "MinecraftInstance.h"
#include "WorldList.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/IconPickerDialog.h"
#include "icons/IconList.h"
#include "shortcuts/ShortcutUtils.h"
#include "widgets/TarvelUI.h"

namespace {

// Null without services or when their icon object is not an IconList; iconOf() then returns an
// empty icon.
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

const QString kDesktopSuffix = QStringLiteral(".desktop");
// Beside the level name (the item's data) each world item holds its folder's name.
constexpr int WorldFolderRole = Qt::UserRole + 1;

}  // namespace

// setupUi() connects the slots named after widgets, so filling the boxes here can already run
// stateChanged(). It relies on m_instance, which the initialiser list has set by then.
CreateShortcutDialog::CreateShortcutDialog(BaseInstance* instance, QWidget* parent, bool embedded)
    : QDialog(parent), ui(new Ui::CreateShortcutDialog), m_instance(instance), m_embedded(embedded)
{
    ui->setupUi(this);
    ui->iconButton->setIcon(QIcon(QStringLiteral(":/icons/instances/grass")));
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &CreateShortcutDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &CreateShortcutDialog::reject);

    QPushButton* ok = ui->buttonBox->button(QDialogButtonBox::Ok);
    QPushButton* cancel = ui->buttonBox->button(QDialogButtonBox::Cancel);
    if (m_embedded) {
        ok->setText(tr("&Create Shortcut"));
        cancel->setText(tr("&Back"));
        Tarvel::UI::attachHoverAnimation(ok);
        Tarvel::UI::attachHoverAnimation(cancel);
    }

    m_iconKey = m_instance ? m_instance->iconKey() : QString();
    ui->iconButton->setIcon(iconOf(m_iconKey));
    ui->instNameTextBox->setPlaceholderText(m_instance ? m_instance->name() : QString());

    shared_qobject_ptr<WorldList> worlds;
    // The cast also gives null for a null instance, which leaves world joining off.
    if (auto* game = dynamic_cast<MinecraftInstance*>(m_instance)) {
        m_quickJoinSupported = game->traits().contains(QStringLiteral("feature:is_quick_play_singleplayer"));
        worlds = game->worldList();
        if (worlds)
            worlds->update();
    }
    // With no world to join, the server is the one remaining target, so its radio button gives way
    // to a plain label. It is still checked, because stateChanged() and createShortcut() read the
    // hidden button to learn the target.
    if (!m_quickJoinSupported || !worlds || worlds->allWorlds().isEmpty()) {
        ui->worldTarget->hide();
        ui->worldSelectionBox->hide();
        ui->serverTarget->setChecked(true);
        ui->serverTarget->hide();
        ui->serverLabel->show();
    }

    // Inside Flatpak the two fixed folders are not offered, and elsewhere a folder without a known
    // location is left out. "Other..." is added in every case, so the box is never empty and its
    // current data holds a target.
    if (!FS::isFlatpak()) {
        if (!QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).isEmpty())
            ui->saveTargetSelectionBox->addItem(tr("Desktop"), QVariant::fromValue(ShortcutTarget::Desktop));
        if (!QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation).isEmpty())
            ui->saveTargetSelectionBox->addItem(tr("Applications"), QVariant::fromValue(ShortcutTarget::Applications));
    }
    ui->saveTargetSelectionBox->addItem(tr("Other..."), QVariant::fromValue(ShortcutTarget::Other));

    if (m_quickJoinSupported && worlds) {
        for (const World& world : worlds->allWorlds()) {
            // The three values go in with a single arg() call, so a world whose name contains "%2"
            // is shown as it is; chained calls would replace that text too.
            ui->worldSelectionBox->addItem(
                tr("%1 [%2] - Last Played: %3")
                    .arg(world.levelName(), world.gameType().toTranslatedString(), world.lastPlayed().toString(Qt::ISODate)),
                world.levelName());
            // The game joins a world by its folder, which need not carry the world's name.
            ui->worldSelectionBox->setItemData(ui->worldSelectionBox->count() - 1, world.folderName(), WorldFolderRole);
        }
    }

    Tarvel::ApplicationServices* services = Tarvel::services();
    AccountList* accounts = services ? services->accounts() : nullptr;
    // This return leaves the constructor, so setup that does not concern accounts has to come
    // before it.
    if (!accounts || accounts->rowCount() == 0) {
        ui->overrideAccountCheckbox->setEnabled(false);
        return;
    }
    for (int row = 0; row < accounts->rowCount(); ++row) {
        const MinecraftAccountPtr account = accounts->at(row);
        // The shortcut names its account by the game profile: one without a profile cannot be named.
        const QString profile = account->accountData()->profile.name;
        if (profile.isEmpty())
            continue;
        QString label = profile;
        if (account->isInUse())
            label = tr("%1 (in use)").arg(label);
        const QImage face = account->getFace(64, 64);
        const QIcon icon = face.isNull() ? QIcon::fromTheme(QStringLiteral("noaccount")) : QIcon(QPixmap::fromImage(face));
        // The label may carry the "in use" note, while the data keeps the bare profile name that
        // createShortcut() passes on.
        ui->accountSelectionBox->addItem(icon, label, profile);
        // Uses the box's own index because skipped accounts make it differ from the row. If row 0
        // has no profile and row 1 is the default, the default sits at index 0.
        if (account == accounts->defaultAccount())
            ui->accountSelectionBox->setCurrentIndex(ui->accountSelectionBox->count() - 1);
    }
    // Reached with an empty box when no account has a profile. An override would then have no name
    // to pass.
    if (ui->accountSelectionBox->count() == 0)
        ui->overrideAccountCheckbox->setEnabled(false);
}

CreateShortcutDialog::~CreateShortcutDialog()
{
    delete ui;
}

// Creates nothing itself. In embedded mode QDialog::accept() is not called, so the dialog stays
// open and finished is not emitted.
void CreateShortcutDialog::accept()
{
    if (m_embedded) {
        Q_EMIT embeddedFinished(1);
        return;
    }
    QDialog::accept();
}

void CreateShortcutDialog::reject()
{
    if (m_embedded) {
        Q_EMIT embeddedFinished(0);
        return;
    }
    QDialog::reject();
}

// Recomputes the default name and the OK button from the current widgets, so it can be called in
// any order and repeatedly. The placeholder is more than a hint: createShortcut() uses it when the
// name is left empty. Untranslated, instance Sky with world Base gives "Sky - Base", and with
// server abc "Sky - Server abc".
void CreateShortcutDialog::stateChanged()
{
    const QString name = m_instance ? m_instance->name() : QString();
    QString placeholder = name;
    if (ui->targetCheckbox->isChecked()) {
        if (ui->worldTarget->isChecked())
            placeholder = tr("%1 - %2").arg(name, ui->worldSelectionBox->currentData().toString());
        else if (ui->serverTarget->isChecked())
            placeholder = tr("%1 - Server %2").arg(name, ui->serverAddressBox->text());
    }
    ui->instNameTextBox->setPlaceholderText(placeholder);

    // Without a join target there is nothing to complete. With one, a world must be selected or
    // the address must be non-empty. The name is not tested, since the placeholder stands in for
    // it.
    bool enabled = true;
    if (ui->targetCheckbox->isChecked()) {
        enabled = (ui->worldTarget->isChecked() && ui->worldSelectionBox->currentIndex() != -1) ||
                  (ui->serverTarget->isChecked() && !ui->serverAddressBox->text().isEmpty());
    }
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(enabled);
}

void CreateShortcutDialog::on_iconButton_clicked()
{
    IconPickerDialog picker(this);
    picker.preselect(m_iconKey);
    if (DialogRunner::exec(&picker) != QDialog::Accepted)
        return;
    m_iconKey = picker.selectedIconKey;
    ui->iconButton->setIcon(iconOf(m_iconKey));
}

// Disabling the group keeps the selected account; createShortcut() looks at the checkbox, not at
// the group.
void CreateShortcutDialog::on_overrideAccountCheckbox_stateChanged(int state)
{
    ui->accountOptionsGroup->setEnabled(state == Qt::Checked);
}

void CreateShortcutDialog::on_targetCheckbox_stateChanged(int state)
{
    // Widgets in a disabled group stay disabled whatever is set on them, so the next two lines
    // take effect only while the group is enabled. They make each input follow its radio button.
    ui->targetOptionsGroup->setEnabled(state == Qt::Checked);
    ui->worldSelectionBox->setEnabled(ui->worldTarget->isChecked());
    ui->serverAddressBox->setEnabled(ui->serverTarget->isChecked());
    stateChanged();
}

void CreateShortcutDialog::on_worldTarget_toggled(bool checked)
{
    ui->worldSelectionBox->setEnabled(checked);
    stateChanged();
}

void CreateShortcutDialog::on_serverTarget_toggled(bool checked)
{
    ui->serverAddressBox->setEnabled(checked);
    stateChanged();
}

void CreateShortcutDialog::on_worldSelectionBox_currentIndexChanged(int)
{
    stateChanged();
}

void CreateShortcutDialog::on_serverAddressBox_textChanged(const QString&)
{
    stateChanged();
}

void CreateShortcutDialog::showMessage(bool critical, const QString& text)
{
    QMessageBox box(critical ? QMessageBox::Critical : QMessageBox::Information, tr("Create Shortcut"), text, QMessageBox::Ok, this);
    DialogRunner::exec(&box);
}

// Expects that OK was enabled, since it does not check the selection or address again. With the
// target box unticked, no join argument is added and the shortcut just starts the instance.
void CreateShortcutDialog::createShortcut()
{
    QString targetString = tr("instance");
    QStringList extraArgs;
    if (ui->targetCheckbox->isChecked()) {
        if (ui->worldTarget->isChecked()) {
            targetString = tr("world");
            // Takes the folder name, not the item's default data: a world Base stored in folder
            // Base-2 gives "--world Base-2".
            extraArgs << QStringLiteral("--world") << ui->worldSelectionBox->currentData(WorldFolderRole).toString();
        } else if (ui->serverTarget->isChecked()) {
            targetString = tr("server");
            extraArgs << QStringLiteral("--server") << ui->serverAddressBox->text();
        }
    }
    const auto target = ui->saveTargetSelectionBox->currentData().value<ShortcutTarget>();
    QString name = ui->instNameTextBox->text();
    if (name.isEmpty())
        name = ui->instNameTextBox->placeholderText();
    if (ui->overrideAccountCheckbox->isChecked())
        extraArgs << QStringLiteral("--profile") << ui->accountSelectionBox->currentData().toString();

    // Without an instance nothing is written and no message appears.
    if (!m_instance)
        return;
    const ShortcutUtils::Shortcut shortcut{m_instance, name, targetString, this, extraArgs, m_iconKey, target};
    // Only the file name is filtered; the shortcut itself receives the name as entered.
    const QString fileName = FS::RemoveInvalidFilenameChars(name);

    switch (target) {
        case ShortcutTarget::Desktop:
        // Both fixed targets share this branch and differ only in folder and messages.
        case ShortcutTarget::Applications: {
            const bool desktop = target == ShortcutTarget::Desktop;
            const QString folder =
                QStandardPaths::writableLocation(desktop ? QStandardPaths::DesktopLocation : QStandardPaths::ApplicationsLocation);
            if (folder.isEmpty()) {
                showMessage(true, desktop ? tr("Couldn't find desktop?!") : tr("Couldn't find applications folder?!"));
                return;
            }
            // Joined without lexical clean-up: a name such as ".." must not lead out of the folder.
            if (ShortcutUtils::createInstanceShortcut(shortcut, folder + QLatin1Char('/') + fileName)) {
                showMessage(false, desktop ? tr("Created a shortcut to this %1 on your desktop!").arg(targetString)
                                           : tr("Created a shortcut to this %1 in your applications folder!").arg(targetString));
            }
            return;
        }
        case ShortcutTarget::Other: {
            // The suggestion includes the suffix, which is taken off the chosen path again below.
            // Sky is offered as "Sky.desktop", and a returned path ending in that reaches the
            // writer ending in "Sky". An empty path means the user cancelled.
            const QString defaultFile =
                FS::PathCombine(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), fileName + kDesktopSuffix);
            QString path = FileDialogs::saveFile(this, tr("Create Shortcut"), defaultFile,
                                                 tr("Desktop Entries") + QStringLiteral(" (*") + kDesktopSuffix + QStringLiteral(")"));
            if (path.isEmpty())
                return;
            // The writer adds the suffix itself.
            if (path.endsWith(kDesktopSuffix))
                path.chop(kDesktopSuffix.size());
            if (ShortcutUtils::createInstanceShortcut(shortcut, path))
                showMessage(false, tr("Created a shortcut to this %1!").arg(targetString));
            return;
        }
    }
}
