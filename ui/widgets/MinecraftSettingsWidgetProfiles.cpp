// The Launch Profiles tab of the game settings: every action here writes at once.
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QJsonValue>

#include "MinecraftInstance.h"
#include "MinecraftSettingsWidget.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "profiles/LaunchProfiles.h"
#include "settings/Setting.h"
#include "widgets/MinecraftSettingsWidgetForm.h"
#include "widgets/Toast.h"

namespace LP = Tarvel::LaunchProfiles;

namespace {

// Asks for a name; nullopt when cancelled.
std::optional<QString> askName(QWidget* parent, const QString& title, const QString& label, const QString& text)
{
    // The text comes back as typed, neither trimmed nor checked, so an accepted empty field gives
    // an empty string and not nullopt; the callers trim it themselves.
    QInputDialog input(parent);
    input.setInputMode(QInputDialog::TextInput);
    input.setWindowTitle(title);
    input.setLabelText(label);
    input.setTextValue(text);
    if (DialogRunner::exec(&input) != QDialog::Accepted)
        return std::nullopt;
    return input.textValue();
}

// True only for Yes. No is the default button, so a stray Enter confirms nothing. The box is
// released with deleteLater once it has closed, or one would be left behind after each question.
bool askYesNo(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox* box =
        CustomMessageBox::selectable(parent, title, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    const int answer = DialogRunner::exec(box);
    box->deleteLater();
    return answer == QMessageBox::Yes;
}

// Shows a message with a single OK button and returns when it is closed; the box is released as in
// askYesNo.
void warn(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox* box = CustomMessageBox::selectable(parent, title, text, QMessageBox::Warning, QMessageBox::Ok);
    DialogRunner::exec(box);
    box->deleteLater();
}

// Turns a JSON value into text, so that a value compares equal even when its JSON type differs:
// the number 4096 and the string "4096" both give 4096, and true matches "true". A missing key,
// null and an empty string all come out empty. Arrays and objects become compact JSON.
QString asText(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return QString();
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble())
        return QString::number(value.toDouble());
    return QString::fromUtf8(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// Index of the first profile with exactly this name, case included, or -1. An empty name stands
// for Default, which has no entry in the list, so it gives -1 just as an unknown name does.
int findProfile(const QList<LP::Profile>& profiles, const QString& name)
{
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < profiles.size(); ++i)
        if (profiles[i].name == name)
            return i;
    return -1;
}

}  // namespace

void MinecraftSettingsWidget::setupLaunchProfilesTab()
{
    // Lives with the widget: a mod profile is applied, and its notice shown, after activate returns.
    m_notifier = new WidgetToastNotifier(this);
    // activated comes only from a choice by the user, not from setCurrentIndex, so refilling the
    // combo cannot start a switch.
    connect(m_ui->launchProfileCombo, &QComboBox::activated, this, &MinecraftSettingsWidget::onLaunchProfileSelected);
    connect(m_ui->launchProfileNewButton, &QAbstractButton::clicked, this, &MinecraftSettingsWidget::newLaunchProfileFromCurrent);
    connect(m_ui->launchProfileUpdateButton, &QAbstractButton::clicked, this, &MinecraftSettingsWidget::updateLaunchProfileFromCurrent);
    connect(m_ui->launchProfileRenameButton, &QAbstractButton::clicked, this, &MinecraftSettingsWidget::renameLaunchProfile);
    connect(m_ui->launchProfileDuplicateButton, &QAbstractButton::clicked, this, &MinecraftSettingsWidget::duplicateLaunchProfile);
    connect(m_ui->launchProfileDeleteButton, &QAbstractButton::clicked, this, &MinecraftSettingsWidget::deleteLaunchProfile);
    // Follows the active name, whoever changes it. Because loadSettings overwrites the form, the
    // methods here that change the name call saveSettings first.
    if (auto active = settings()->getSetting(QStringLiteral("ActiveLaunchProfile")))
        connect(active.get(), &Setting::SettingChanged, this, [this] {
            loadSettings();
            reloadLaunchProfilesTab();
        });
    reloadLaunchProfilesTab();
}

// Refills the combo from the stored profiles and selects the active one; it writes no setting.
void MinecraftSettingsWidget::reloadLaunchProfilesTab()
{
    if (!m_instance)
        return;
    const SettingsObjectPtr s = settings();
    const QList<LP::Profile> profiles = LP::loadProfiles(*s);
    const int active = findProfile(profiles, LP::activeProfileName(*s));
    {
        // Clearing and filling move the current index several times; the block hides this from
        // listeners and ends with the scope.
        const QSignalBlocker block(m_ui->launchProfileCombo);
        m_ui->launchProfileCombo->clear();
        m_ui->launchProfileCombo->addItem(tr("Default"));
        for (const LP::Profile& profile : profiles)
            m_ui->launchProfileCombo->addItem(profile.name);
        // Row 0 is Default, so profile i sits in row i + 1: index 2 selects row 3, and -1, for an
        // empty or unknown active name, selects Default.
        m_ui->launchProfileCombo->setCurrentIndex(active + 1);
    }
    // These four act on the active profile, so they are off while Default is selected.
    for (QPushButton* button : {m_ui->launchProfileUpdateButton, m_ui->launchProfileRenameButton, m_ui->launchProfileDuplicateButton,
                                m_ui->launchProfileDeleteButton})
        button->setEnabled(active >= 0);
    m_ui->launchProfileNewButton->setEnabled(true);
}

void MinecraftSettingsWidget::onLaunchProfileSelected(int index)
{
    if (!m_instance)
        return;
    // Row 0 becomes an empty name, which stands for Default. Choosing what is already active ends
    // below without saving anything.
    const QString target = index >= 1 ? m_ui->launchProfileCombo->itemText(index) : QString();
    const SettingsObjectPtr s = settings();
    const QString activeName = LP::activeProfileName(*s);
    if (target == activeName)
        return;
    // Edits in the other tabs reach the settings before anything is compared or switched.
    saveSettings();
    const QList<LP::Profile> profiles = LP::loadProfiles(*s);
    if (const int active = findProfile(profiles, activeName); active >= 0) {
        const QJsonObject current = LP::captureManagedSettings(*s);
        const QJsonObject& stored = profiles[active].settings;
        // Both key sets are joined, so a setting present on one side only is compared too: with A
        // and B current and B and C stored, A, B and C are all checked, a missing one counting as
        // empty text.
        QStringList keys = current.keys() + stored.keys();
        keys.removeDuplicates();
        bool differs = false;
        for (const QString& key : keys)
            if (asText(current.value(key)) != asText(stored.value(key))) {
                differs = true;
                break;
            }
        if (differs &&
            !askYesNo(
                this, tr("Switch launch profile"),
                tr("The current settings differ from what is stored in profile \"%1\". Switching will discard those changes. Continue?")
                    .arg(profiles[active].name))) {
            // The combo already shows the refused choice, so it is put back on the active profile.
            // The edits saved above stay in the settings.
            reloadLaunchProfilesTab();
            return;
        }
    }
    LP::activate(m_instance, target, m_notifier);
    // The form shows the old values until it is read again from the settings.
    loadSettings();
    reloadLaunchProfilesTab();
}

void MinecraftSettingsWidget::newLaunchProfileFromCurrent()
{
    if (!m_instance)
        return;
    const std::optional<QString> answer = askName(this, tr("New launch profile"), tr("Profile name:"), QString());
    if (!answer)
        return;
    const QString name = answer->trimmed();
    const SettingsObjectPtr s = settings();
    QList<LP::Profile> profiles = LP::loadProfiles(*s);
    // A name already in the list leads to the overwrite question, a new one to the name check.
    const int existing = findProfile(profiles, name);
    if (existing >= 0) {
        if (!askYesNo(this, tr("Overwrite launch profile"), tr("A launch profile named \"%1\" already exists. Overwrite it?").arg(name)))
            return;
    } else {
        QString error;
        if (!LP::isValidProfileName(profiles, name, &error)) {
            warn(this, tr("New launch profile"), error);
            return;
        }
    }
    // Comes after the questions, so cancelling writes nothing, and before the capture, which reads
    // the settings and not the form.
    saveSettings();
    LP::Profile profile{name, s->get(QStringLiteral("ActiveModProfile")).toString(), LP::captureManagedSettings(*s)};
    if (existing >= 0)
        profiles[existing] = profile;
    else
        profiles.append(profile);
    // activate is given just the name, so the list that holds the profile is stored first.
    LP::saveProfiles(*s, profiles);
    LP::activate(m_instance, name, m_notifier);
    reloadLaunchProfilesTab();
}

void MinecraftSettingsWidget::updateLaunchProfileFromCurrent()
{
    if (!m_instance)
        return;
    const SettingsObjectPtr s = settings();
    QList<LP::Profile> profiles = LP::loadProfiles(*s);
    const int active = findProfile(profiles, LP::activeProfileName(*s));
    if (active < 0)
        return;
    // Brings pending edits into the settings, from which the snapshot is taken. The active name
    // stays the same, so the tab needs no reload.
    saveSettings();
    profiles[active].modProfile = s->get(QStringLiteral("ActiveModProfile")).toString();
    profiles[active].settings = LP::captureManagedSettings(*s);
    LP::saveProfiles(*s, profiles);
    Toast::show(this, tr("Launch profile \"%1\" updated.").arg(profiles[active].name));
}

void MinecraftSettingsWidget::renameLaunchProfile()
{
    if (!m_instance)
        return;
    const SettingsObjectPtr s = settings();
    QList<LP::Profile> profiles = LP::loadProfiles(*s);
    const int active = findProfile(profiles, LP::activeProfileName(*s));
    if (active < 0)
        return;
    const QString current = profiles[active].name;
    const std::optional<QString> answer = askName(this, tr("Rename launch profile"), tr("New name:"), current);
    if (!answer)
        return;
    const QString name = answer->trimmed();
    // An unchanged name ends here, before the check against a list that still contains it.
    if (name == current)
        return;
    QString error;
    if (!LP::isValidProfileName(profiles, name, &error)) {
        warn(this, tr("Rename launch profile"), error);
        return;
    }
    // The change of the active name reloads the whole form; edits in the other tabs are kept.
    saveSettings();
    profiles[active].name = name;
    // The list goes first: a change of the active name triggers a reload that looks the name up,
    // and in the old list it would not be found, so the combo would show Default.
    LP::saveProfiles(*s, profiles);
    s->set(QStringLiteral("ActiveLaunchProfile"), name);
    reloadLaunchProfilesTab();
    Toast::show(this, tr("Launch profile renamed to \"%1\".").arg(name));
}

void MinecraftSettingsWidget::duplicateLaunchProfile()
{
    if (!m_instance)
        return;
    const SettingsObjectPtr s = settings();
    QList<LP::Profile> profiles = LP::loadProfiles(*s);
    const int active = findProfile(profiles, LP::activeProfileName(*s));
    if (active < 0)
        return;
    const std::optional<QString> answer =
        askName(this, tr("Duplicate launch profile"), tr("Profile name:"), tr("%1 (copy)").arg(profiles[active].name));
    if (!answer)
        return;
    const QString name = answer->trimmed();
    QString error;
    if (!LP::isValidProfileName(profiles, name, &error)) {
        warn(this, tr("Duplicate launch profile"), error);
        return;
    }
    // Copies the profile as stored, without pending edits from the form, and does not activate the
    // copy. With the active name unchanged the form is not reloaded, so no saveSettings is needed.
    LP::Profile copy = profiles[active];
    copy.name = name;
    profiles.append(copy);
    LP::saveProfiles(*s, profiles);
    reloadLaunchProfilesTab();
    Toast::show(this, tr("Launch profile \"%1\" created.").arg(name));
}

void MinecraftSettingsWidget::deleteLaunchProfile()
{
    if (!m_instance)
        return;
    const SettingsObjectPtr s = settings();
    QList<LP::Profile> profiles = LP::loadProfiles(*s);
    const int active = findProfile(profiles, LP::activeProfileName(*s));
    if (active < 0)
        return;
    // Copied out, as the entry is gone by the time the closing message names it.
    const QString name = profiles[active].name;
    if (!askYesNo(this, tr("Delete launch profile"),
                  tr("Delete launch profile \"%1\"? The instance goes back to the Default profile.").arg(name)))
        return;
    // Going back to Default reloads the whole form; edits in the other tabs are kept.
    saveSettings();
    // The profile leaves the stored list before the empty name, Default, is activated, so a reload
    // caused by the switch no longer lists it.
    profiles.removeAt(active);
    LP::saveProfiles(*s, profiles);
    LP::activate(m_instance, QString(), m_notifier);
    reloadLaunchProfilesTab();
    Toast::show(this, tr("Launch profile \"%1\" deleted.").arg(name));
}
