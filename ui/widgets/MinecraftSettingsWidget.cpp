/*
 * Fills one settings form from a settings object and writes it back, either for a single instance
 * or, when the instance pointer is null, for the global settings. The constructor adapts the form
 * to the mode, connects the handlers and then loads, so the loading code relies on group boxes
 * being checkable and world-join support being known already. In instance mode most group boxes
 * act as override gates: checked stores the group's values, unchecked resets them. Most values
 * wait for saveSettings, but the data pack and mod loader groups write at once from their own
 * handlers, which is why their loading blocks signals.
 */
#include "MinecraftSettingsWidget.h"

#include <QDebug>
#include <QDir>
#include <QUrl>
#include <vector>

#include "AccountList.h"
#include "ApplicationServices.h"
#include "FileDialogs.h"
#include "Json.h"
#include "MinecraftInstance.h"
#include "ModPlatformTypes.h"
#include "ShellServices.h"
#include "WorldList.h"
#include "java/JavaSettingsWidget.h"
#include "profile/PackProfile.h"
#include "themes/StatusColors.h"
#include "widgets/CustomCommands.h"
#include "widgets/EnvironmentVariables.h"
#include "widgets/MinecraftSettingsWidgetForm.h"
#include "widgets/WheelGuard.h"

namespace {

// Beside the row the selector's items carry, the account they show.
constexpr int kAccountInternalIdRole = Qt::UserRole + 1;

// The loader checks' flags, in the order their ids are stored.
const ModPlatform::ModLoaderType kLoaderOrder[] = {
    ModPlatform::ModLoaderType::NeoForge, ModPlatform::ModLoaderType::Forge,        ModPlatform::ModLoaderType::Fabric,
    ModPlatform::ModLoaderType::Quilt,    ModPlatform::ModLoaderType::LiteLoader,   ModPlatform::ModLoaderType::Babric,
    ModPlatform::ModLoaderType::BTA,      ModPlatform::ModLoaderType::LegacyFabric, ModPlatform::ModLoaderType::Ornithe,
    ModPlatform::ModLoaderType::Rift,
};

// Builds the rich text for the warning beside the maximized option. The bold word and the sentence
// are separate spans, which is why both sentences begin with a colon.
QString maximizedWarningText(bool instanceMode)
{
    // A free function has no tr of its own, so the class is named to keep the strings in that
    // class's translation context.
    const QString rest = instanceMode
                             ? MinecraftSettingsWidget::tr(": The maximized option is not fully supported on this Minecraft version.")
                             : MinecraftSettingsWidget::tr(": The maximized option may not be fully supported on all Minecraft versions.");
    // The two-argument form of arg replaces both markers in one pass, so a percent sign and digit
    // inside a translated text would not be taken for a marker.
    return QStringLiteral(
               "<html><head/><body><p><span style=\" font-weight:600; color:#f5c211;\">%1</span>"
               "<span style=\" color:#f5c211;\">%2</span></p></body></html>")
        .arg(MinecraftSettingsWidget::tr("Warning"), rest);
}

}  // namespace

// The order of steps matters: the form is built first, then shaped for instance or global mode,
// then connected, and loadSettings runs last. Loading thus finds the group boxes checkable, and
// the toggled signals it causes reach handlers that keep enabled states and the warning in step.
MinecraftSettingsWidget::MinecraftSettingsWidget(MinecraftInstance* instance, QWidget* parent)
    : QWidget(parent), m_instance(instance), m_ui(new Ui_MinecraftSettingsWidget)
{
    m_ui->setupUi(this);
    WheelGuard::install(this);
    // Shown nowhere, but still loaded and saved.
    m_ui->showGameTime->hide();
    // These two keys are loaded and saved in global mode only; the one hidden above is handled in
    // both modes.
    m_ui->showGlobalGameTime->hide();
    m_ui->showGameTimeWithoutDays->hide();

    if (m_instance) {
        // The pointer stays null in global mode, and loadSettings and saveSettings test it before
        // passing the call on. The scroll area takes over ownership of the widget when it is set.
        m_javaSettings = new JavaSettingsWidget(m_instance, this);
        m_ui->javaScrollArea->setWidget(m_javaSettings);

        m_ui->recordGameTime->setText(tr("&Record time playing this instance"));
        StatusColors::setText(m_ui->maximizedWarning, maximizedWarningText(true));

        // QGroupBox ignores setChecked while it is not checkable, so this has to come before
        // loadSettings, which sets each of these boxes from its override key.
        for (QGroupBox* group : {m_ui->consoleSettingsBox, m_ui->windowSizeGroupBox, m_ui->nativeWorkaroundsGroupBox,
                                 m_ui->perfomanceGroupBox, m_ui->gameTimeGroupBox, m_ui->legacySettingsGroupBox})
            group->setCheckable(true);

        // Sets m_worldJoinSupported, which loadJoinAndAccount reads when loadSettings runs at the
        // end of the constructor.
        updateWorldJoinSupport();
        // A window's component page reads the list again as it opens: the traits read above may
        // be those of a list not resolved yet. The stored choice is shown again once they are.
        connect(m_instance->packProfile(), &PackProfile::resolutionEnded, this, [this] {
            // Reloading the join and account groups discards choices made there but not saved yet,
            // so it happens only when support flips. With support true before and after, only the
            // list of worlds is refreshed.
            const bool before = m_worldJoinSupported;
            updateWorldJoinSupport();
            if (m_worldJoinSupported != before)
                loadJoinAndAccount();
        });

        connect(m_ui->openGlobalSettingsButton, &QAbstractButton::clicked, this, &MinecraftSettingsWidget::openGlobalSettings);
        connect(m_ui->serverJoinAddressButton, &QAbstractButton::toggled, m_ui->serverJoinAddress, &QWidget::setEnabled);
        connect(m_ui->worldJoinButton, &QAbstractButton::toggled, m_ui->worldsCb, &QWidget::setEnabled);
        // Writes immediately instead of waiting for saveSettings, which does not touch the data
        // pack keys. Code that sets this box from stored values must block its signals, or
        // switching it off would reset the stored path.
        connect(m_ui->globalDataPacksGroupBox, &QGroupBox::toggled, this, [this](bool on) {
            auto s = settings();
            s->set(QStringLiteral("GlobalDataPacksEnabled"), on);
            if (!on)
                s->reset(QStringLiteral("GlobalDataPacksPath"));
        });
        // Emitted when the user presses Enter or leaves the field, not on setText, so a path set
        // by code has to be stored separately, as selectDataPacksFolder does.
        connect(m_ui->dataPacksPathEdit, &QLineEdit::editingFinished, this, &MinecraftSettingsWidget::saveDataPacksPath);
        connect(m_ui->dataPacksPathBrowse, &QAbstractButton::clicked, this, &MinecraftSettingsWidget::selectDataPacksFolder);
        // Turning the group on stores the boxes as they stand. After a load without an override
        // these are the loaders the pack supports, so the user starts from that selection rather
        // than from an empty one.
        connect(m_ui->loaderGroup, &QGroupBox::toggled, this, [this](bool on) {
            settings()->set(QStringLiteral("OverrideModDownloadLoaders"), on);
            if (on)
                saveSelectedLoaders();
            else
                settings()->reset(QStringLiteral("ModDownloadLoaders"));
        });
        // Each change rewrites the whole list, so loadLoaders has to silence these boxes while it
        // sets them one by one.
        for (QCheckBox* check : loaderChecks())
            connect(check, &QCheckBox::stateChanged, this, &MinecraftSettingsWidget::saveSelectedLoaders);

        setupLaunchProfilesTab();
    } else {
        StatusColors::setText(m_ui->maximizedWarning, maximizedWarningText(false));
        // The global Java settings have a page of their own; profiles belong to instances.
        for (QWidget* page : {m_ui->javaPage, m_ui->launchProfilesPage}) {
            // The index is looked up afresh for each page because removing a tab shifts those
            // after it. removeTab does not delete the page, so it is kept as a hidden child of
            // this widget and its controls remain valid through m_ui.
            m_ui->settingsTabs->removeTab(m_ui->settingsTabs->indexOf(page));
            page->setParent(this);
            page->hide();
        }
        // The casts give the braced list a single element type, since the pointers are to
        // different widget classes. All of these controls concern one instance and have no global
        // counterpart here.
        for (QWidget* widget : {static_cast<QWidget*>(m_ui->openGlobalSettingsButton), static_cast<QWidget*>(m_ui->instanceAccountGroupBox),
                                static_cast<QWidget*>(m_ui->forceOfflineSessionCheckBox), static_cast<QWidget*>(m_ui->serverJoinGroupBox),
                                static_cast<QWidget*>(m_ui->globalDataPacksGroupBox), static_cast<QWidget*>(m_ui->loaderGroup)})
            widget->hide();
    }

    // The toggled signal comes only on a change. If the box starts unchecked and the stored value
    // is off, no signal arrives, so the hidden state has to be set here.
    m_ui->maximizedWarning->hide();
    connect(m_ui->maximizedCheckBox, &QAbstractButton::toggled, this, &MinecraftSettingsWidget::updateMaximizedWarning);

    // Without application services the mask is 0, so both feature checks below fail and both
    // options are disabled. Their check states are still loaded and saved, so a stored choice
    // survives on a system that lacks the tool.
    const int capabilities = Tarvel::services() ? Tarvel::services()->capabilities() : 0;
    if (!(capabilities & Tarvel::ApplicationServices::SupportsGameMode)) {
        m_ui->enableFeralGamemodeCheck->setDisabled(true);
        m_ui->enableFeralGamemodeCheck->setToolTip(tr("Feral Interactive's GameMode could not be found on your system."));
    }
    if (!(capabilities & Tarvel::ApplicationServices::SupportsMangoHud)) {
        m_ui->enableMangoHud->setDisabled(true);
        m_ui->enableMangoHud->setToolTip(tr("MangoHud could not be found on your system."));
    }

    connect(m_ui->useNativeOpenALCheck, &QAbstractButton::toggled, m_ui->lineEditOpenALPath, &QWidget::setEnabled);
    connect(m_ui->useNativeGLFWCheck, &QAbstractButton::toggled, m_ui->lineEditGLFWPath, &QWidget::setEnabled);

    loadSettings();
}

MinecraftSettingsWidget::~MinecraftSettingsWidget()
{
    // The form object is created with plain new and given no parent, so it has to be deleted by
    // hand.
    delete m_ui;
}

// The one place that picks the store for the mode: the instance's own settings, or the
// application's when there is no instance. The global branch needs the application services to
// exist.
SettingsObjectPtr MinecraftSettingsWidget::settings() const
{
    return m_instance ? m_instance->settings() : Tarvel::services()->settings();
}

// Position i here must match position i of kLoaderOrder, because loading and saving pair the two
// by index: index 2 is the Fabric box and the Fabric flag. A new loader has to be added at the
// same place in both lists.
QList<QCheckBox*> MinecraftSettingsWidget::loaderChecks() const
{
    return {m_ui->neoForge, m_ui->forge,     m_ui->fabric,       m_ui->quilt,   m_ui->liteLoader,
            m_ui->babric,   m_ui->btaBabric, m_ui->legacyFabric, m_ui->ornithe, m_ui->rift};
}

void MinecraftSettingsWidget::updateMaximizedWarning()
{
    // Global mode shows the warning whenever the option is on, as the setting may apply to many
    // versions. With an instance it is shown only if that instance is not legacy.
    const bool show = m_ui->maximizedCheckBox->isChecked() && (!m_instance || !m_instance->isLegacy());
    m_ui->maximizedWarning->setVisible(show);
}

// Copies stored values into the controls and can be called again to refresh them. Setting a
// control emits its usual signals, so groups whose handlers write to the settings are filled with
// signals blocked.
void MinecraftSettingsWidget::loadSettings()
{
    const SettingsObjectPtr s = settings();
    const auto get = [&s](const char* key) { return s->get(QString::fromLatin1(key)); };
    // In global mode the groups are not checkable and stay enabled.
    const auto gate = [this, &get](QGroupBox* group, const char* key) {
        if (m_instance)
            group->setChecked(get(key).toBool());
    };

    // One box stands for two override keys. With OverrideWindow off and OverrideMiscellaneous on
    // the box is checked, and the next save turns both keys on and stores the whole group, window
    // size included.
    if (m_instance)
        m_ui->windowSizeGroupBox->setChecked(get("OverrideWindow").toBool() || get("OverrideMiscellaneous").toBool());
    m_ui->maximizedCheckBox->setChecked(get("LaunchMaximized").toBool());
    m_ui->windowWidthSpinBox->setValue(get("MinecraftWinWidth").toInt());
    m_ui->windowHeightSpinBox->setValue(get("MinecraftWinHeight").toInt());
    m_ui->closeAfterLaunchCheck->setChecked(get("CloseAfterLaunch").toBool());
    m_ui->minimizeOnLaunchCheck->setChecked(get("MinimizeOnGameStart").toBool());
    m_ui->quitAfterGameStopCheck->setChecked(get("QuitAfterGameStop").toBool());

    gate(m_ui->gameTimeGroupBox, "OverrideGameTime");
    m_ui->showGameTime->setChecked(get("ShowGameTime").toBool());
    m_ui->recordGameTime->setChecked(get("RecordGameTime").toBool());
    // The short circuit keeps an instance's settings from being asked for this key and the next,
    // which saveSettings writes in global mode only.
    m_ui->showGlobalGameTime->setChecked(!m_instance && get("ShowGlobalGameTime").toBool());
    m_ui->showGameTimeWithoutDays->setChecked(!m_instance && get("ShowGameTimeWithoutDays").toBool());

    gate(m_ui->consoleSettingsBox, "OverrideConsole");
    m_ui->showConsoleCheck->setChecked(get("ShowConsole").toBool());
    m_ui->autoCloseConsoleCheck->setChecked(get("AutoCloseConsole").toBool());
    m_ui->showConsoleErrorCheck->setChecked(get("ShowConsoleOnError").toBool());
    m_ui->crashAssistantCheck->setVisible(!m_instance);
    // Read from the global settings in both modes, though the box is visible and saved in global
    // mode only.
    m_ui->crashAssistantCheck->setChecked(Tarvel::services()->settings()->get(QStringLiteral("CrashAssistantEnabled")).toBool());

    if (m_javaSettings)
        m_javaSettings->loadSettings();

    m_ui->customCommands->loadCommands(m_instance != nullptr, !m_instance || get("OverrideCommands").toBool(),
                                       get("PreLaunchCommand").toString(), get("WrapperCommand").toString(),
                                       get("PostExitCommand").toString());
    // The variables are stored as one JSON text under Env, which saveSettings produces again with
    // Json::fromMap.
    m_ui->environmentVariables->loadVariables(m_instance != nullptr, !m_instance || get("OverrideEnv").toBool(),
                                              Json::toMap(get("Env").toString()));

    gate(m_ui->legacySettingsGroupBox, "OverrideLegacySettings");
    m_ui->onlineFixes->setChecked(get("OnlineFixes").toBool());

    gate(m_ui->nativeWorkaroundsGroupBox, "OverrideNativeWorkarounds");
    m_ui->useNativeGLFWCheck->setChecked(get("UseNativeGLFW").toBool());
    m_ui->lineEditGLFWPath->setText(get("CustomGLFWPath").toString().trimmed());
    m_ui->useNativeOpenALCheck->setChecked(get("UseNativeOpenAL").toBool());
    m_ui->lineEditOpenALPath->setText(get("CustomOpenALPath").toString().trimmed());
    if (auto* services = Tarvel::services()) {
        // A placeholder shows only while the field is empty and is not part of its text, so the
        // detected library is a hint and is not saved as a custom path.
        m_ui->lineEditGLFWPath->setPlaceholderText(services->detectedGlfwLibrary());
        m_ui->lineEditOpenALPath->setPlaceholderText(services->detectedOpenalLibrary());
    }

    gate(m_ui->perfomanceGroupBox, "OverridePerformance");
    m_ui->enableFeralGamemodeCheck->setChecked(get("EnableFeralGamemode").toBool());
    m_ui->enableMangoHud->setChecked(get("EnableMangoHud").toBool());
    m_ui->useDiscreteGpuCheck->setChecked(get("UseDiscreteGpu").toBool());
    m_ui->useZink->setChecked(get("UseZink").toBool());

    if (m_instance) {
        // Relies on m_worldJoinSupported and the list of worlds, both prepared by
        // updateWorldJoinSupport in the constructor.
        loadJoinAndAccount();
        m_ui->forceOfflineSessionCheckBox->setChecked(m_instance->isForceOfflineSession());
        loadLoaders();
    }

    // The toggled handler would write to the settings, and on switching off it would reset the
    // path before the line that reads it below.
    const QSignalBlocker blockGroup(m_ui->globalDataPacksGroupBox);
    const QSignalBlocker blockPath(m_ui->dataPacksPathEdit);
    // The global settings hold neither key; the hidden group reads them as off and empty.
    m_ui->globalDataPacksGroupBox->setChecked(m_instance && get("GlobalDataPacksEnabled").toBool());
    m_ui->dataPacksPathEdit->setText(m_instance ? get("GlobalDataPacksPath").toString().trimmed() : QString());
}

// Decides from the instance's traits whether a world can be joined on launch and refills the world
// selector to match. It runs again whenever the pack profile ends a resolution, so old entries are
// removed first to avoid duplicates. It reads m_instance without a test and is for instance mode
// only.
void MinecraftSettingsWidget::updateWorldJoinSupport()
{
    m_worldJoinSupported = m_instance->traits().contains(QStringLiteral("feature:is_quick_play_singleplayer"));
    // The plain world entries; a missing one (with data) is the join choice's own.
    for (int i = m_ui->worldsCb->count() - 1; i >= 0; --i)
        if (m_ui->worldsCb->itemData(i).toString().isEmpty())
            m_ui->worldsCb->removeItem(i);
    m_ui->worldsCb->setVisible(m_worldJoinSupported);
    m_ui->worldJoinButton->setVisible(m_worldJoinSupported);
    if (m_worldJoinSupported) {
        m_ui->serverJoinAddressButton->setStyleSheet(QString());
        auto worlds = m_instance->worldList();
        worlds->update();
        for (const World& world : worlds->allWorlds())
            m_ui->worldsCb->addItem(world.containerFile().fileName());
    } else {
        // With worlds unsupported the server address is the only choice left. The field is enabled
        // directly because an already checked button emits no toggled signal.
        m_ui->serverJoinAddressButton->setChecked(true);
        m_ui->serverJoinAddress->setEnabled(true);
        // The lone radio button reads as a label.
        m_ui->serverJoinAddressButton->setStyleSheet(QStringLiteral("QRadioButton::indicator { width: 0px; height: 0px; }"));
    }
}

// Restores the join target and the account selector from the settings. It may run repeatedly, so
// it removes its own leftover entries before adding any, and it expects updateWorldJoinSupport to
// have run.
void MinecraftSettingsWidget::loadJoinAndAccount()
{
    const SettingsObjectPtr s = settings();
    // Checked first, so that the enabled states set below survive an unchecked group.
    m_ui->serverJoinGroupBox->setChecked(true);
    const QString address = s->get(QStringLiteral("JoinServerOnLaunchAddress")).toString();
    const QString world = s->get(QStringLiteral("JoinWorldOnLaunch")).toString();
    // Enabled states are set outright rather than left to the toggled connections, which do
    // nothing when a button already has the wanted state.
    const auto chooseServer = [this] {
        m_ui->serverJoinAddressButton->setChecked(true);
        m_ui->worldJoinButton->setChecked(false);
        m_ui->serverJoinAddress->setEnabled(true);
        m_ui->worldsCb->setEnabled(false);
    };
    // A missing entry from an earlier load goes; it comes back below when still stored.
    for (int i = m_ui->worldsCb->count() - 1; i >= 0; --i)
        if (!m_ui->worldsCb->itemData(i).toString().isEmpty())
            m_ui->worldsCb->removeItem(i);
    // An address takes precedence if both targets are stored. saveSettings resets one key when it
    // writes the other, so normally at most one is set.
    if (!address.isEmpty()) {
        m_ui->serverJoinAddress->setText(address);
        chooseServer();
    } else if (world.isEmpty() || !m_worldJoinSupported) {
        chooseServer();
    } else {
        int index = m_ui->worldsCb->findText(world, Qt::MatchExactly);
        // For a stored world "Home" that no longer exists, the entry reads "Home (missing)" in the
        // current language and carries "Home" as its data. Saving takes the data, so the suffix
        // does not reach the settings, and updateWorldJoinSupport uses the data to tell this entry
        // from real worlds.
        if (index < 0) {
            // A world that is gone stays chosen until the user picks another.
            m_ui->worldsCb->addItem(tr("%1 (missing)").arg(world), world);
            index = m_ui->worldsCb->count() - 1;
        }
        m_ui->worldsCb->setCurrentIndex(index);
        m_ui->serverJoinAddressButton->setChecked(false);
        m_ui->worldJoinButton->setChecked(true);
        m_ui->serverJoinAddress->setEnabled(false);
        m_ui->worldsCb->setEnabled(true);
    }
    // The real state goes in last. An unchecked QGroupBox disables its children, and on checking
    // it again Qt restores those that were not disabled explicitly, so the choice made above
    // reappears.
    m_ui->serverJoinGroupBox->setChecked(s->get(QStringLiteral("JoinServerOnLaunch")).toBool());

    m_ui->instanceAccountGroupBox->setChecked(s->get(QStringLiteral("UseAccountForInstance")).toBool());
    m_ui->instanceAccountSelector->clear();
    AccountList* accounts = Tarvel::services()->accounts();
    const QString storedId = s->get(QStringLiteral("InstanceAccountId")).toString();
    // Stays -1 when there is no account list or no match, so no row in the loop equals it. A combo
    // box without placeholder text then selects its first item by itself, so with no stored id the
    // first account is shown.
    const int found = accounts ? accounts->findAccountByProfileId(storedId) : -1;
    for (int row = 0; accounts && row < accounts->rowCount(); ++row) {
        const MinecraftAccountPtr account = accounts->at(row);
        const QImage face = account->getFace(64, 64);
        const QIcon icon = face.isNull() ? QIcon::fromTheme(QStringLiteral("noaccount")) : QIcon(QPixmap::fromImage(face));
        m_ui->instanceAccountSelector->addItem(icon, account->profileName(), row);
        // The internal id identifies the account on saving, as rows can shift between load and
        // save. The entry for a missing account gets no such id and reads back as empty.
        m_ui->instanceAccountSelector->setItemData(m_ui->instanceAccountSelector->count() - 1, account->internalId(),
                                                   kAccountInternalIdRole);
        if (row == found)
            m_ui->instanceAccountSelector->setCurrentIndex(m_ui->instanceAccountSelector->count() - 1);
    }
    if (found < 0 && !storedId.isEmpty()) {
        // An account that is gone stays chosen until the user picks another.
        m_ui->instanceAccountSelector->addItem(QIcon::fromTheme(QStringLiteral("noaccount")), tr("%1 (missing)").arg(storedId), -1);
        m_ui->instanceAccountSelector->setCurrentIndex(m_ui->instanceAccountSelector->count() - 1);
    }
}

// Shows the stored loaders when the override is on, otherwise those the pack profile supports.
// Without a profile or an answer from it, all boxes end up unchecked.
void MinecraftSettingsWidget::loadLoaders()
{
    const SettingsObjectPtr s = settings();
    const QSignalBlocker blockGroup(m_ui->loaderGroup);
    const QList<QCheckBox*> checks = loaderChecks();
    // One blocker per box, held until the function returns. Otherwise the first setChecked that
    // changes a box would run saveSelectedLoaders and store a half-updated selection over the
    // user's list.
    std::vector<QSignalBlocker> blockers;
    blockers.reserve(checks.size());
    for (QCheckBox* check : checks)
        blockers.emplace_back(check);

    const bool overridden = s->get(QStringLiteral("OverrideModDownloadLoaders")).toBool();
    m_ui->loaderGroup->setChecked(overridden);
    const QStringList stored = Json::toStringList(s->get(QStringLiteral("ModDownloadLoaders")).toString());
    std::optional<ModPlatform::ModLoaderTypes> supported;
    if (!overridden && m_instance->packProfile())
        supported = m_instance->packProfile()->getSupportedModLoaders();
    // The index joins the boxes to kLoaderOrder, so both must have the same length and order.
    for (int i = 0; i < checks.size(); ++i) {
        const ModPlatform::ModLoaderType type = kLoaderOrder[i];
        const bool on =
            overridden ? stored.contains(ModPlatform::getModLoaderAsString(type)) : supported.has_value() && supported->testFlag(type);
        checks[i]->setChecked(on);
    }
}

// Writes the controls back to the settings object. The data pack and mod loader groups are left
// out because their handlers have stored them already.
void MinecraftSettingsWidget::saveSettings()
{
    const SettingsObjectPtr s = settings();
    // Matched by resumeSave further down. A return added between the two would leave saving
    // suspended.
    s->suspendSave();
    const auto set = [&s](const char* key, const QVariant& value) { s->set(QString::fromLatin1(key), value); };
    // Instance mode: the gate from the group, then its keys written when on and reset when off.
    const auto group = [this, &s](bool on, const QStringList& gates, const QList<std::pair<const char*, QVariant>>& values) {
        if (m_instance)
            for (const QString& gateKey : gates)
                s->set(gateKey, on);
        // With an instance and the console box off, OverrideConsole becomes false and ShowConsole
        // is reset along with its two companions. In global mode no gate key is written and each
        // value is set.
        for (const auto& [key, value] : values) {
            if (!m_instance || on)
                s->set(QString::fromLatin1(key), value);
            else
                s->reset(QString::fromLatin1(key));
        }
    };
    // Global mode counts each group as on, because its boxes are not checkable there and gate
    // nothing.
    const auto checked = [this](QGroupBox* box) { return !m_instance || box->isChecked(); };

    group(checked(m_ui->consoleSettingsBox), {QStringLiteral("OverrideConsole")},
          {{"ShowConsole", m_ui->showConsoleCheck->isChecked()},
           {"AutoCloseConsole", m_ui->autoCloseConsoleCheck->isChecked()},
           {"ShowConsoleOnError", m_ui->showConsoleErrorCheck->isChecked()}});
    if (!m_instance)
        set("CrashAssistantEnabled", m_ui->crashAssistantCheck->isChecked());
    // Both gates get the same value, matching loadSettings, which checks the box when either is
    // on.
    group(checked(m_ui->windowSizeGroupBox), {QStringLiteral("OverrideWindow"), QStringLiteral("OverrideMiscellaneous")},
          {{"LaunchMaximized", m_ui->maximizedCheckBox->isChecked()},
           {"MinecraftWinWidth", m_ui->windowWidthSpinBox->value()},
           {"MinecraftWinHeight", m_ui->windowHeightSpinBox->value()},
           {"CloseAfterLaunch", m_ui->closeAfterLaunchCheck->isChecked()},
           {"MinimizeOnGameStart", m_ui->minimizeOnLaunchCheck->isChecked()},
           {"QuitAfterGameStop", m_ui->quitAfterGameStopCheck->isChecked()}});
    group(!m_instance || m_ui->customCommands->overrideOn(), {QStringLiteral("OverrideCommands")},
          {{"PreLaunchCommand", m_ui->customCommands->preLaunchText()},
           {"WrapperCommand", m_ui->customCommands->wrapperText()},
           {"PostExitCommand", m_ui->customCommands->postExitText()}});
    group(!m_instance || m_ui->environmentVariables->overrideOn(), {QStringLiteral("OverrideEnv")},
          {{"Env", Json::fromMap(m_ui->environmentVariables->variableMap())}});
    group(checked(m_ui->nativeWorkaroundsGroupBox), {QStringLiteral("OverrideNativeWorkarounds")},
          {{"UseNativeGLFW", m_ui->useNativeGLFWCheck->isChecked()},
           {"CustomGLFWPath", m_ui->lineEditGLFWPath->text()},
           {"UseNativeOpenAL", m_ui->useNativeOpenALCheck->isChecked()},
           {"CustomOpenALPath", m_ui->lineEditOpenALPath->text()}});
    group(checked(m_ui->perfomanceGroupBox), {QStringLiteral("OverridePerformance")},
          {{"EnableFeralGamemode", m_ui->enableFeralGamemodeCheck->isChecked()},
           {"EnableMangoHud", m_ui->enableMangoHud->isChecked()},
           {"UseDiscreteGpu", m_ui->useDiscreteGpuCheck->isChecked()},
           {"UseZink", m_ui->useZink->isChecked()}});
    QList<std::pair<const char*, QVariant>> gameTime = {{"ShowGameTime", m_ui->showGameTime->isChecked()},
                                                        {"RecordGameTime", m_ui->recordGameTime->isChecked()}};
    // The two extra keys are global only. Adding them for an instance would store or reset them in
    // the instance's settings.
    if (!m_instance) {
        gameTime.append({"ShowGlobalGameTime", m_ui->showGlobalGameTime->isChecked()});
        gameTime.append({"ShowGameTimeWithoutDays", m_ui->showGameTimeWithoutDays->isChecked()});
    }
    group(checked(m_ui->gameTimeGroupBox), {QStringLiteral("OverrideGameTime")}, gameTime);

    if (m_instance) {
        const bool join = m_ui->serverJoinGroupBox->isChecked();
        set("JoinServerOnLaunch", join);
        // Only one join target is kept: each branch resets the key it does not write, and
        // switching the group off resets both. A leftover address would win over the chosen world
        // on the next load.
        if (!join) {
            s->reset(QStringLiteral("JoinServerOnLaunchAddress"));
            s->reset(QStringLiteral("JoinWorldOnLaunch"));
        } else if (!m_ui->serverJoinAddressButton->isChecked() && m_worldJoinSupported) {
            // Item data is present only on the entry of a missing world and holds its plain name.
            // For an existing world the data is empty and the visible text is the folder or file
            // name to store.
            const QString missing = m_ui->worldsCb->currentData().toString();
            set("JoinWorldOnLaunch", missing.isEmpty() ? m_ui->worldsCb->currentText() : missing);
            s->reset(QStringLiteral("JoinServerOnLaunchAddress"));
        } else {
            set("JoinServerOnLaunchAddress", m_ui->serverJoinAddress->text());
            s->reset(QStringLiteral("JoinWorldOnLaunch"));
        }

        const bool ownAccount = m_ui->instanceAccountGroupBox->isChecked();
        set("UseAccountForInstance", ownAccount);
        if (!ownAccount) {
            s->reset(QStringLiteral("InstanceAccountId"));
        } else if (m_ui->instanceAccountSelector->currentIndex() != -1) {
            AccountList* accounts = Tarvel::services()->accounts();
            // The list may have changed since the load, so the account is found by its id, not its
            // row. The entry of a missing account, and an account removed since, keep the stored id.
            const QString internalId = m_ui->instanceAccountSelector->currentData(kAccountInternalIdRole).toString();
            // Accounts are matched by internal id but stored by profile id, which is what
            // loadJoinAndAccount searches for. An empty id skips the loop, and an account not
            // found leaves InstanceAccountId unwritten.
            for (int row = 0; accounts && !internalId.isEmpty() && row < accounts->rowCount(); ++row)
                if (const MinecraftAccountPtr account = accounts->at(row); account && account->internalId() == internalId) {
                    set("InstanceAccountId", account->profileId());
                    break;
                }
        }

        const bool offline = m_ui->forceOfflineSessionCheckBox->isChecked();
        // The signal tells listeners that the instance has changed, so it is sent only when the
        // stored state really differs from the box.
        if (offline != m_instance->isForceOfflineSession()) {
            set("ForceOfflineSession", offline);
            Q_EMIT m_instance->propertiesChanged(m_instance);
        }

        group(m_ui->legacySettingsGroupBox->isChecked(), {QStringLiteral("OverrideLegacySettings")},
              {{"OnlineFixes", m_ui->onlineFixes->isChecked()}});
    } else {
        set("OnlineFixes", m_ui->onlineFixes->isChecked());
    }
    s->resumeSave();

    // The Java settings are saved by their own widget, after the suspended stretch above has
    // ended.
    if (m_javaSettings)
        m_javaSettings->saveSettings();
}

void MinecraftSettingsWidget::saveDataPacksPath()
{
    if (m_instance)
        settings()->set(QStringLiteral("GlobalDataPacksPath"), m_ui->dataPacksPathEdit->text());
}

void MinecraftSettingsWidget::selectDataPacksFolder()
{
    if (!m_instance)
        return;
    // The result is relative to the game root, though the test is against the wider instance root.
    // With instance root /i/A and game root /i/A/game, choosing /i/A/game/packs stores "packs" and
    // /i/A/packs stores "../packs". A folder outside the instance stays absolute.
    const QString gameRoot = m_instance->gameRoot();
    QString chosen = FileDialogs::existingFolder(this, tr("Select Global Data Packs Folder"), gameRoot);
    if (chosen.isEmpty())
        return;
    // Inside the instance the path follows the instance when it moves.
    if (QUrl::fromLocalFile(m_instance->instanceRoot()).isParentOf(QUrl::fromLocalFile(chosen)))
        chosen = QDir(gameRoot).relativeFilePath(chosen);
    m_ui->dataPacksPathEdit->setText(chosen);
    // Stored here because setText does not emit editingFinished, so saveDataPacksPath would not
    // run. A cancelled dialog returns before this and leaves the old path in place.
    settings()->set(QStringLiteral("GlobalDataPacksPath"), chosen);
}

// Stores the checked loaders as a JSON list of their string ids. The order follows kLoaderOrder,
// not the order of clicking, and with no box checked an empty list is stored.
void MinecraftSettingsWidget::saveSelectedLoaders()
{
    if (!m_instance)
        return;
    QStringList ids;
    const QList<QCheckBox*> checks = loaderChecks();
    for (int i = 0; i < checks.size(); ++i)
        if (checks[i]->isChecked())
            ids.append(ModPlatform::getModLoaderAsString(kLoaderOrder[i]));
    settings()->set(QStringLiteral("ModDownloadLoaders"), Json::fromStringList(ids));
}

void MinecraftSettingsWidget::openGlobalSettings()
{
    // The page to open is chosen by the tab's object name, so renaming javaPage in the form means
    // changing it here too. With no current tab the name is empty and the general Minecraft page
    // is opened.
    QWidget* current = m_ui->settingsTabs->currentWidget();
    const QString tab = current ? current->objectName() : QString();
    qDebug() << "Opening the global settings from tab" << tab;
    if (auto* shell = Tarvel::shellServices())
        shell->ShowGlobalSettings(
            this, tab == QLatin1String("javaPage") ? QStringLiteral("java-settings") : QStringLiteral("minecraft-settings"));
}
