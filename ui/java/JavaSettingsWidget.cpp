/*
 * Builds the Java settings form and moves values between it and a settings object. Without an
 * instance it edits the global settings; with one it edits that instance's overrides, and
 * checkable group boxes decide which of them apply. The constructor builds the widgets, connects
 * them, loads the stored values and then runs the update methods, which derive visibility, notices
 * and enabled states from the widgets. Edits stay in the widgets until saveSettings writes them
 * back, except that a path changed for an instance clears AutomaticJava at once. Browsing and
 * detecting only fill the path box, while a test uses the values as they stand, saved or not.
 */
#include "JavaSettingsWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "ApplicationServices.h"
#include "FileDialogs.h"
#include "FileSystem.h"
#include "HardwareInfo.h"
#include "JavaCommon.h"
#include "JavaInstall.h"
#include "JavaInstallList.h"
#include "JavaPresets.h"
#include "SysInfo.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "java/InstallDialog.h"
#include "java/JavaVersion.h"
#include "settings/Setting.h"
#include "themes/StatusColors.h"
#include "versionselect/VersionSelectDialog.h"

namespace {

// The table holds untranslated text that is only marked for translation; the lookup happens at
// each call. An id without an entry is shown as it is, so a new preset still gets a visible name.
QString presetLabel(const QString& id)
{
    static const std::pair<const char*, const char*> labels[] = {
        {"none", QT_TRANSLATE_NOOP("JavaSettingsWidget", "Default (no extra flags)")},
        {"balanced", QT_TRANSLATE_NOOP("JavaSettingsWidget", "Balanced (G1GC)")},
        {"lowmem", QT_TRANSLATE_NOOP("JavaSettingsWidget", "Low Memory (SerialGC)")},
        {"throughput", QT_TRANSLATE_NOOP("JavaSettingsWidget", "Max Throughput (ParallelGC)")},
        {"latency", QT_TRANSLATE_NOOP("JavaSettingsWidget", "Latency (ZGC, Java 17+)")},
        {"debug", QT_TRANSLATE_NOOP("JavaSettingsWidget", "Debug (GC logs)")},
    };
    for (const auto& [key, label] : labels)
        if (id == QLatin1String(key))
            return QCoreApplication::translate("JavaSettingsWidget", label);
    return id;
}

// Returns a pointer into the preset list, not a copy, or null for an id that the list does not
// hold. Callers must test for null, as the combo box may have no current id.
const JavaPresets::Preset* findPreset(const QString& id)
{
    for (const JavaPresets::Preset& preset : JavaPresets::all())
        if (preset.id == id)
            return &preset;
    return nullptr;
}

// Works on its own copy, so the caller's text is unchanged. Two lines "-Xss1M" and "-Da=b" become
// "-Xss1M -Da=b"; each newline gives one space, so neighbouring arguments do not run together.
QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

}  // namespace

// The order matters: widgets must exist before they are connected, and the connections are in
// place before loading, so loading already triggers the handlers.
JavaSettingsWidget::JavaSettingsWidget(BaseInstance* instance, QWidget* parent) : QWidget(parent), m_instance(instance)
{
    // Read once and kept in MiB, the unit of the memory spin boxes, so that updateThresholds can
    // compare the two directly.
    m_totalMemory = HardwareInfo::totalRamMiB();
    setupUi();

    connect(javaTestBtn, &QPushButton::clicked, this, &JavaSettingsWidget::onJavaTest);
    connect(javaDetectBtn, &QPushButton::clicked, this, &JavaSettingsWidget::onJavaAutodetect);
    connect(javaBrowseBtn, &QPushButton::clicked, this, &JavaSettingsWidget::onJavaBrowse);
    connect(maxMemSpinBox, &QSpinBox::valueChanged, this, &JavaSettingsWidget::updateThresholds);
    connect(minMemSpinBox, &QSpinBox::valueChanged, this, &JavaSettingsWidget::updateThresholds);
    connect(automaticMemoryCheckBox, &QCheckBox::toggled, this, &JavaSettingsWidget::updateAutomaticMemory);
    connect(automaticMemoryCheckBox, &QCheckBox::toggled, this, &JavaSettingsWidget::updateMemorySuggestion);
    connect(jvmPresetComboBox, &QComboBox::currentIndexChanged, this, &JavaSettingsWidget::updateJvmPreset);
    // The version decides which presets can be chosen, so a change of the stored version while the
    // form is open refreshes them. The setting is tested for null before it is connected.
    if (auto javaVersion = settings()->getSetting(QStringLiteral("JavaVersion")))
        connect(javaVersion.get(), &Setting::SettingChanged, this, &JavaSettingsWidget::updateJvmPreset);
    connect(javaPathTextBox, &QLineEdit::textChanged, this, &JavaSettingsWidget::updateJvmPreset);
    // Setting the spin box emits valueChanged if the number differs, which brings the memory
    // notice up to date. A suggestion outside the box's range is clamped to it.
    connect(useMaxMemSuggestionBtn, &QPushButton::clicked, this,
            [this] { maxMemSpinBox->setValue(static_cast<int>(SysInfo::automaticMaxJvmMem())); });

    if (!m_instance) {
        connect(manageJavaCheckBox, &QCheckBox::toggled, this, &JavaSettingsWidget::updateManageJava);
        // Automatic download depends on detection: turning detection off both disables the
        // download box and clears it, so it cannot stay ticked by itself after that click.
        connect(autodetectJavaCheckBox, &QCheckBox::stateChanged, this, [this] {
            autodownloadJavaCheckBox->setEnabled(autodetectJavaCheckBox->isChecked());
            if (!autodetectJavaCheckBox->isChecked())
                autodownloadJavaCheckBox->setChecked(false);
        });
        javaDownloadBtn->hide();
    } else {
        skipWizardCheckBox->hide();
        autodetectJavaCheckBox->hide();
        autodownloadJavaCheckBox->hide();
        // For an instance, the check mark in a group's title stands for its override. Qt disables
        // the contents of an unchecked group, so values that are not overridden cannot be edited.
        javaInstallationGroupBox->setCheckable(true);
        memoryGroupBox->setCheckable(true);
        javaArgumentsGroupBox->setCheckable(true);
        auto instanceSettings = m_instance->settings();
        // The override and the path may be changed in the settings while the form is open. These
        // two connections carry such a change into the widgets, so that a later save does not
        // write back an outdated value.
        if (auto gate = instanceSettings->getSetting(QStringLiteral("OverrideJavaLocation")))
            connect(gate.get(), &Setting::SettingChanged, this,
                    [this](const Setting&, const QVariant& value) { javaInstallationGroupBox->setChecked(value.toBool()); });
        if (auto path = instanceSettings->getSetting(QStringLiteral("JavaPath")))
            connect(path.get(), &Setting::SettingChanged, this,
                    [this](const Setting&, const QVariant& value) { javaPathTextBox->setText(value.toString()); });
        connect(javaDownloadBtn, &QPushButton::clicked, this, [this] {
            // The dialog is handed the same instance whose settings this form shows. It runs to
            // its end before deleteLater releases it.
            auto* dialog = new Java::InstallDialog(QString(), m_instance, this);
            DialogRunner::exec(dialog);
            dialog->deleteLater();
        });
        connect(javaPathTextBox, &QLineEdit::textChanged, this, [this](const QString& text) {
            auto instanceSettings = m_instance->settings();
            // A path chosen by hand takes over from the automatic choice at once.
            if (text != instanceSettings->get(QStringLiteral("JavaPath")).toString())
                instanceSettings->set(QStringLiteral("AutomaticJava"), false);
        });
        // The preset box sits in a group of its own, so Qt does not disable it along with the
        // arguments group; updateJvmPreset does that.
        connect(javaArgumentsGroupBox, &QGroupBox::toggled, this, &JavaSettingsWidget::updateJvmPreset);
    }

    // A signal is emitted only when a value really changes, so a loaded value equal to the
    // widget's initial one runs no handler. The explicit calls below bring the derived state up to
    // date in that case too. They come after loading because they read the loaded values.
    loadSettings();
    updateThresholds();
    updateAutomaticMemory();
    updateManageJava();
    updateJvmPreset();
    updateMemorySuggestion();
}

JavaSettingsWidget::~JavaSettingsWidget()
{
    // The test object has no QObject parent, so a test still running when the form goes away must
    // be released here. Its finished signal no longer reaches the lambda, whose context object is
    // this widget.
    if (m_checker)
        m_checker->deleteLater();
}

SettingsObjectPtr JavaSettingsWidget::settings() const
{
    // The one place that chooses between instance and global settings. Loading, saving and the
    // preset check all go through it, so they work on the same object.
    return m_instance ? m_instance->settings() : Tarvel::services()->settings();
}

uint64_t JavaSettingsWidget::totalMemory() const
{
    return m_totalMemory;
}

// Only creates and arranges widgets; stored values come later, in loadSettings. The presets must
// be in the combo box by then, because loading looks up the saved id among them.
void JavaSettingsWidget::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    manageJavaCheckBox = new QCheckBox(tr("Let Tarvel &manage Java for me (recommended)"), this);
    manageJavaCheckBox->setObjectName(QStringLiteral("manageJavaCheckBox"));
    manageJavaCheckBox->setToolTip(tr("Let Tarvel detect, download and select the correct Java version for every instance automatically."));
    layout->addWidget(manageJavaCheckBox);
    manageJavaNoticeLabel = new QLabel(tr("Tarvel will download and select the right Java for each instance. No setup needed."), this);
    manageJavaNoticeLabel->setObjectName(QStringLiteral("manageJavaNoticeLabel"));
    manageJavaNoticeLabel->setWordWrap(true);
    layout->addWidget(manageJavaNoticeLabel);

    javaInstallationGroupBox = new QGroupBox(tr("Java Insta&llation"), this);
    javaInstallationGroupBox->setObjectName(QStringLiteral("javaInstallationGroupBox"));
    auto* installation = new QGridLayout(javaInstallationGroupBox);
    label_4 = new QLabel(tr("Java &Executable"), javaInstallationGroupBox);
    javaPathTextBox = new QLineEdit(javaInstallationGroupBox);
    javaPathTextBox->setObjectName(QStringLiteral("javaPathTextBox"));
    label_4->setBuddy(javaPathTextBox);
    installation->addWidget(label_4, 0, 0, 1, 3);
    installation->addWidget(javaPathTextBox, 1, 0, 1, 3);
    javaDetectBtn = new QPushButton(tr("&Detect"), javaInstallationGroupBox);
    javaDetectBtn->setObjectName(QStringLiteral("javaDetectBtn"));
    javaBrowseBtn = new QPushButton(tr("&Browse"), javaInstallationGroupBox);
    javaBrowseBtn->setObjectName(QStringLiteral("javaBrowseBtn"));
    installation->addWidget(javaDetectBtn, 2, 0);
    installation->addWidget(javaBrowseBtn, 2, 1);
    // The empty third column takes the spare width, so the buttons in the first two are not
    // stretched.
    installation->setColumnStretch(2, 1);
    skipCompatibilityCheckBox = new QCheckBox(tr("Skip Java compatibility checks"), javaInstallationGroupBox);
    skipCompatibilityCheckBox->setObjectName(QStringLiteral("skipCompatibilityCheckBox"));
    skipCompatibilityCheckBox->setToolTip(
        tr("If enabled, the launcher will not check if an instance is compatible with the selected Java version."));
    installation->addWidget(skipCompatibilityCheckBox, 4, 0, 1, 3);
    skipWizardCheckBox = new QCheckBox(tr("Skip Java setup prompt on startup"), javaInstallationGroupBox);
    skipWizardCheckBox->setObjectName(QStringLiteral("skipWizardCheckBox"));
    skipWizardCheckBox->setToolTip(
        tr("If enabled, the launcher won't prompt you to choose a Java version if one is not found on startup."));
    installation->addWidget(skipWizardCheckBox, 5, 0, 1, 3);
    autodetectJavaCheckBox = new QCheckBox(tr("Auto-&detect Java version"), javaInstallationGroupBox);
    autodetectJavaCheckBox->setObjectName(QStringLiteral("autodetectJavaCheckBox"));
    installation->addWidget(autodetectJavaCheckBox, 7, 0, 1, 3);
    autodownloadJavaCheckBox = new QCheckBox(tr("Auto-download &Mojang Java"), javaInstallationGroupBox);
    autodownloadJavaCheckBox->setObjectName(QStringLiteral("autodownloadJavaCheckBox"));
    autodownloadJavaCheckBox->setToolTip(tr("Automatically downloads and selects the Java build recommended by Mojang."));
    installation->addWidget(autodownloadJavaCheckBox, 8, 0, 1, 3);
    javaTestBtn = new QPushButton(tr("Test S&ettings"), javaInstallationGroupBox);
    javaTestBtn->setObjectName(QStringLiteral("javaTestBtn"));
    javaDownloadBtn = new QPushButton(tr("Open Java &Downloader"), javaInstallationGroupBox);
    javaDownloadBtn->setObjectName(QStringLiteral("javaDownloadBtn"));
    installation->addWidget(javaTestBtn, 10, 0);
    installation->addWidget(javaDownloadBtn, 10, 1);
    layout->addWidget(javaInstallationGroupBox);

    memoryGroupBox = new QGroupBox(tr("Memor&y"), this);
    memoryGroupBox->setObjectName(QStringLiteral("memoryGroupBox"));
    auto* memory = new QGridLayout(memoryGroupBox);
    automaticMemoryCheckBox = new QCheckBox(tr("&Automatic memory"), memoryGroupBox);
    automaticMemoryCheckBox->setObjectName(QStringLiteral("automaticMemoryCheckBox"));
    automaticMemoryCheckBox->setToolTip(tr("Let the launcher pick a safe amount of memory based on your system's RAM."));
    memory->addWidget(automaticMemoryCheckBox, 0, 0, 1, 3);
    // Builds one row of label, spin box and hint. The three pointers are taken by reference
    // because the lambda assigns the class members through them, so a member is not usable before
    // its row has been built.
    auto spinRow = [this, memory](int row, QLabel*& name, const QString& text, QSpinBox*& box, const char* objectName, QLabel*& hint,
                                  const QString& hintText, int minimum, int step, int initial, const QString& tooltip) {
        name = new QLabel(text, memoryGroupBox);
        box = new QSpinBox(memoryGroupBox);
        box->setObjectName(QString::fromLatin1(objectName));
        box->setSuffix(QStringLiteral(" MiB"));
        // The range has to precede the value: a new QSpinBox ends at 99, so an initial 1024 would
        // be cut to 99. The upper limit of 1048576 MiB equals 1024 GiB.
        box->setRange(minimum, 1048576);
        box->setSingleStep(step);
        box->setValue(initial);
        box->setToolTip(tooltip);
        name->setBuddy(box);
        hint = new QLabel(hintText, memoryGroupBox);
        memory->addWidget(name, row, 0);
        memory->addWidget(box, row, 1);
        memory->addWidget(hint, row, 2);
    };
    // The initial numbers last only until loadSettings replaces them. The minimum stays in force,
    // so a stored 0 would be shown as 8 here and as 4 for PermGen.
    spinRow(1, labelMinMem, tr("M&inimum Memory Usage:"), minMemSpinBox, "minMemSpinBox", label, QStringLiteral("(-Xms)"), 8, 128, 256,
            tr("The amount of memory Minecraft is started with."));
    spinRow(2, labelMaxMem, tr("Ma&ximum Memory Usage:"), maxMemSpinBox, "maxMemSpinBox", label_2, QStringLiteral("(-Xmx)"), 8, 128, 1024,
            tr("The maximum amount of memory Minecraft is allowed to use."));
    spinRow(3, label_11, tr("&PermGen Size:"), permGenSpinBox, "permGenSpinBox", label_3, QStringLiteral("(-XX:PermSize)"), 4, 8, 64,
            tr("The amount of memory available to store loaded Java classes."));
    auto* suggestion = new QHBoxLayout();
    suggestion->setObjectName(QStringLiteral("maxMemSuggestionLayout"));
    labelMaxMemSuggestion = new QLabel(memoryGroupBox);
    labelMaxMemSuggestion->setObjectName(QStringLiteral("labelMaxMemSuggestion"));
    useMaxMemSuggestionBtn = new QPushButton(tr("&Use suggestion"), memoryGroupBox);
    useMaxMemSuggestionBtn->setObjectName(QStringLiteral("useMaxMemSuggestionBtn"));
    useMaxMemSuggestionBtn->setToolTip(tr("Fill the maximum memory with a value suggested for your system's RAM."));
    suggestion->addWidget(labelMaxMemSuggestion);
    suggestion->addStretch();
    suggestion->addWidget(useMaxMemSuggestionBtn);
    memory->addLayout(suggestion, 4, 0, 1, 3);
    lowMemWarningCheckBox = new QCheckBox(tr("Warn when there is not enough memory available"), memoryGroupBox);
    lowMemWarningCheckBox->setObjectName(QStringLiteral("lowMemWarningCheckBox"));
    memory->addWidget(lowMemWarningCheckBox, 5, 0, 1, 3);
    labelMaxMemNotice = new QLabel(tr("Memory Notice"), memoryGroupBox);
    labelMaxMemNotice->setObjectName(QStringLiteral("labelMaxMemNotice"));
    labelMaxMemNotice->setTextFormat(Qt::RichText);
    memory->addWidget(labelMaxMemNotice, 6, 0, 1, 3);
    layout->addWidget(memoryGroupBox);

    performancePresetGroupBox = new QGroupBox(tr("Performance preset"), this);
    performancePresetGroupBox->setObjectName(QStringLiteral("performancePresetGroupBox"));
    performancePresetGroupBox->setToolTip(
        tr("Pick a garbage-collector tuning. These flags are added on top of your manual Java arguments, never replacing them."));
    auto* presets = new QVBoxLayout(performancePresetGroupBox);
    jvmPresetComboBox = new QComboBox(performancePresetGroupBox);
    jvmPresetComboBox->setObjectName(QStringLiteral("jvmPresetComboBox"));
    // The translated label is what the user sees, while the id travels as item data. Loading,
    // saving and the preview use the id, so they do not depend on the language.
    for (const JavaPresets::Preset& preset : JavaPresets::all())
        jvmPresetComboBox->addItem(presetLabel(preset.id), preset.id);
    presets->addWidget(jvmPresetComboBox);
    jvmPresetPreviewLabel = new QLabel(performancePresetGroupBox);
    jvmPresetPreviewLabel->setObjectName(QStringLiteral("jvmPresetPreviewLabel"));
    // Disabling the label greys its text; it takes no input anyway.
    jvmPresetPreviewLabel->setEnabled(false);
    jvmPresetPreviewLabel->setWordWrap(true);
    presets->addWidget(jvmPresetPreviewLabel);
    layout->addWidget(performancePresetGroupBox);

    javaArgumentsGroupBox = new QGroupBox(tr("Java Argumen&ts"), this);
    javaArgumentsGroupBox->setObjectName(QStringLiteral("javaArgumentsGroupBox"));
    auto* arguments = new QVBoxLayout(javaArgumentsGroupBox);
    jvmArgsTextBox = new QPlainTextEdit(javaArgumentsGroupBox);
    jvmArgsTextBox->setObjectName(QStringLiteral("jvmArgsTextBox"));
    arguments->addWidget(jvmArgsTextBox);
    // The stretch factor gives this group the height left over, so the argument editor grows with
    // the window.
    layout->addWidget(javaArgumentsGroupBox, 1);

    // Each pair places its second widget right after its first, and each pair begins where the one
    // before ended. A widget added to the chain needs the pair at that spot split in two, or the
    // order breaks there.
    for (auto [from, to] : std::initializer_list<std::pair<QWidget*, QWidget*>>{{javaPathTextBox, javaDetectBtn},
                                                                                {javaDetectBtn, javaBrowseBtn},
                                                                                {javaBrowseBtn, skipCompatibilityCheckBox},
                                                                                {skipCompatibilityCheckBox, skipWizardCheckBox},
                                                                                {skipWizardCheckBox, autodetectJavaCheckBox},
                                                                                {autodetectJavaCheckBox, autodownloadJavaCheckBox},
                                                                                {autodownloadJavaCheckBox, javaTestBtn},
                                                                                {javaTestBtn, javaDownloadBtn},
                                                                                {javaDownloadBtn, minMemSpinBox},
                                                                                {minMemSpinBox, maxMemSpinBox},
                                                                                {maxMemSpinBox, permGenSpinBox},
                                                                                {permGenSpinBox, lowMemWarningCheckBox},
                                                                                {lowMemWarningCheckBox, jvmPresetComboBox},
                                                                                {jvmPresetComboBox, jvmArgsTextBox}})
        setTabOrder(from, to);
}

// Copies the settings into the widgets. Handlers are already connected, so some of these calls run
// update methods while later widgets still hold old values; the constructor therefore runs the
// updates again afterwards.
void JavaSettingsWidget::loadSettings()
{
    auto s = settings();
    if (m_instance)
        javaInstallationGroupBox->setChecked(s->get(QStringLiteral("OverrideJavaLocation")).toBool());
    javaPathTextBox->setText(s->get(QStringLiteral("JavaPath")).toString());
    skipCompatibilityCheckBox->setChecked(s->get(QStringLiteral("IgnoreJavaCompatibility")).toBool());

    if (m_instance)
        javaArgumentsGroupBox->setChecked(s->get(QStringLiteral("OverrideJavaArgs")).toBool());
    else
        javaArgumentsGroupBox->setChecked(true);
    jvmArgsTextBox->setPlainText(s->get(QStringLiteral("JvmArgs")).toString());

    // These options are read and saved for the global settings only; their widgets are hidden for
    // an instance.
    if (!m_instance) {
        skipWizardCheckBox->setChecked(s->get(QStringLiteral("IgnoreJavaWizard")).toBool());
        autodetectJavaCheckBox->setChecked(s->get(QStringLiteral("AutomaticJavaSwitch")).toBool());
        autodownloadJavaCheckBox->setEnabled(autodetectJavaCheckBox->isChecked());
        if (!autodetectJavaCheckBox->isChecked())
            autodownloadJavaCheckBox->setChecked(false);
        autodownloadJavaCheckBox->setChecked(s->get(QStringLiteral("AutomaticJavaDownload")).toBool());
        // Remembers the four values before the management box is set. Ticking that box makes
        // updateManageJava tick all four, and these copies are what it returns to when the box is
        // cleared.
        m_loadedIgnoreJavaCompatibility = skipCompatibilityCheckBox->isChecked();
        m_loadedIgnoreJavaWizard = skipWizardCheckBox->isChecked();
        m_loadedAutomaticJavaSwitch = autodetectJavaCheckBox->isChecked();
        m_loadedAutomaticJavaDownload = autodownloadJavaCheckBox->isChecked();
        // Must stay after the copies above, since a change here runs updateManageJava immediately.
        manageJavaCheckBox->setChecked(s->get(QStringLiteral("ManageJavaAutomatically")).toBool());
    }

    memoryGroupBox->setChecked(m_instance ? s->get(QStringLiteral("OverrideMemory")).toBool() : true);
    const int min = s->get(QStringLiteral("MinMemAlloc")).toInt();
    const int max = s->get(QStringLiteral("MaxMemAlloc")).toInt();
    // A stored pair in the wrong order is swapped for display: a minimum of 4096 and a maximum of
    // 1024 appear as 1024 and 4096.
    minMemSpinBox->setValue(std::min(min, max));
    maxMemSpinBox->setValue(std::max(min, max));
    permGenSpinBox->setValue(s->get(QStringLiteral("PermGen")).toInt());
    lowMemWarningCheckBox->setChecked(s->get(QStringLiteral("LowMemWarning")).toBool());
    automaticMemoryCheckBox->setChecked(s->get(QStringLiteral("AutomaticMemory")).toBool());

    const int preset = jvmPresetComboBox->findData(s->get(QStringLiteral("JvmArgsGcPreset")).toString());
    // findData gives -1 for an id that is not in the box, and the max turns that into 0, so the
    // first preset is selected.
    jvmPresetComboBox->setCurrentIndex(std::max(preset, 0));
}

// Writes the widgets back to the settings. All changes lie between suspendSave and resumeSave, so
// an early return added in between would leave saving suspended.
void JavaSettingsWidget::saveSettings()
{
    auto s = settings();
    s->suspendSave();

    // With the override off, the instance's own values are reset instead of written, so what still
    // stands in the disabled widgets is not stored.
    if (m_instance && !javaInstallationGroupBox->isChecked()) {
        s->set(QStringLiteral("OverrideJavaLocation"), false);
        s->reset(QStringLiteral("JavaPath"));
        s->reset(QStringLiteral("IgnoreJavaCompatibility"));
    } else {
        if (m_instance)
            s->set(QStringLiteral("OverrideJavaLocation"), true);
        s->set(QStringLiteral("JavaPath"), javaPathTextBox->text());
        s->set(QStringLiteral("IgnoreJavaCompatibility"), skipCompatibilityCheckBox->isChecked());
    }

    if (!m_instance) {
        s->set(QStringLiteral("ManageJavaAutomatically"), manageJavaCheckBox->isChecked());
        // The flag is only ever set to true here; clearing the management box leaves it as it was.
        if (manageJavaCheckBox->isChecked())
            s->set(QStringLiteral("UserAskedAboutAutomaticJavaDownload"), true);
        // While management is on, updateManageJava has ticked these boxes, so all three are
        // written as true.
        s->set(QStringLiteral("IgnoreJavaWizard"), skipWizardCheckBox->isChecked());
        s->set(QStringLiteral("AutomaticJavaSwitch"), autodetectJavaCheckBox->isChecked());
        s->set(QStringLiteral("AutomaticJavaDownload"), autodownloadJavaCheckBox->isChecked());
    }

    // The keys reset when the memory override is off. They must match the five values written in
    // the other branch, or an override would be left behind for a key that is absent from this
    // list.
    const QStringList memoryKeys = {QStringLiteral("MinMemAlloc"), QStringLiteral("MaxMemAlloc"), QStringLiteral("PermGen"),
                                    QStringLiteral("LowMemWarning"), QStringLiteral("AutomaticMemory")};
    if (m_instance)
        s->set(QStringLiteral("OverrideMemory"), memoryGroupBox->isChecked());
    if (m_instance && !memoryGroupBox->isChecked()) {
        for (const QString& key : memoryKeys)
            s->reset(key);
    } else {
        const int min = minMemSpinBox->value();
        const int max = maxMemSpinBox->value();
        // The pair is put in order again on saving, because the user may enter a maximum below the
        // minimum; updateThresholds only warns about that. Entries of 2048 and 1024 are stored as
        // 1024 and 2048.
        s->set(QStringLiteral("MinMemAlloc"), std::min(min, max));
        s->set(QStringLiteral("MaxMemAlloc"), std::max(min, max));
        s->set(QStringLiteral("PermGen"), permGenSpinBox->value());
        s->set(QStringLiteral("LowMemWarning"), lowMemWarningCheckBox->isChecked());
        s->set(QStringLiteral("AutomaticMemory"), automaticMemoryCheckBox->isChecked());
    }

    // One flag covers both the typed arguments and the preset, so they are overridden or reset
    // together.
    if (m_instance)
        s->set(QStringLiteral("OverrideJavaArgs"), javaArgumentsGroupBox->isChecked());
    if (m_instance && !javaArgumentsGroupBox->isChecked()) {
        s->reset(QStringLiteral("JvmArgs"));
        s->reset(QStringLiteral("JvmArgsGcPreset"));
    } else {
        // The editor allows several lines, but the setting holds a single one. Line breaks are not
        // restored on the next load.
        s->set(QStringLiteral("JvmArgs"), oneLine(jvmArgsTextBox->toPlainText()));
        s->set(QStringLiteral("JvmArgsGcPreset"), jvmPresetComboBox->currentData().toString());
    }

    s->resumeSave();
}

// Fills the path box only with an existing, executable file. An empty answer or an unsuitable file
// leaves the former path in place without a message.
void JavaSettingsWidget::onJavaBrowse()
{
    const QString chosen = FileDialogs::openFile(this, tr("Find Java executable"));
    if (chosen.isEmpty())
        return;
    const QString path = FS::NormalizePath(chosen);
    const QFileInfo info(path);
    if (info.exists() && info.isExecutable())
        javaPathTextBox->setText(path);
}

void JavaSettingsWidget::onJavaAutodetect()
{
    auto* services = Tarvel::services();
    // Looks for the checker library before opening the list and stops with a message if there is
    // none.
    if (services->getJarPath(QStringLiteral("Dornick.jar")).isEmpty()) {
        JavaCommon::javaCheckNotFound(this);
        return;
    }
    auto* dialog = new VersionSelectDialog(services->javalist(), tr("Select a Java version"), this, true);
    dialog->setResizeOn(2);
    const bool accepted = DialogRunner::exec(dialog) == QDialog::Accepted;
    // The shared pointer keeps the chosen entry alive after the dialog is released. The cast gives
    // null if nothing was selected or the entry is not a JavaInstall, and the path then stays as
    // it was.
    auto java = std::dynamic_pointer_cast<JavaInstall>(dialog->selectedVersion());
    dialog->deleteLater();
    if (!accepted || !java)
        return;
    javaPathTextBox->setText(java->path);
    // This only warns: the path has already been taken over and the memory value is not changed. A
    // maximum of exactly 2048 passes without a message, 2049 does not.
    if (!java->is64Bit && maxMemSpinBox->value() > 2048) {
        QMessageBox* box = CustomMessageBox::selectable(this, tr("Confirm Selection"),
                                                        tr("You selected a 32-bit version of Java.\nThis installation does not support "
                                                           "more than 2048MiB of RAM.\nPlease make sure that the maximum memory value is "
                                                           "lower."),
                                                        QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok);
        DialogRunner::exec(box);
        box->deleteLater();
    }
}

void JavaSettingsWidget::onJavaTest()
{
    // A set pointer means that a test is running, so further clicks are ignored until finished
    // clears it.
    if (m_checker)
        return;
    // With the arguments override off, the test takes the stored global arguments instead of the
    // text in the disabled editor. Path and memory come from the widgets in either case.
    const QString args = m_instance && !javaArgumentsGroupBox->isChecked()
                             ? Tarvel::services()->settings()->get(QStringLiteral("JvmArgs")).toString()
                             : oneLine(jvmArgsTextBox->toPlainText());
    m_checker = new JavaCommon::TestCheck(this, javaPathTextBox->text(), args, maxMemSpinBox->value(), permGenSpinBox->value());
    // Has to be connected before startTest, which can emit finished before it returns. Otherwise
    // the pointer would stay set and block every later test.
    connect(m_checker, &JavaCommon::TestCheck::finished, this, [this] {
        // The signal comes from inside this very object, so deletion is left to the event loop
        // instead of happening in the middle of its method.
        m_checker->deleteLater();
        m_checker = nullptr;
    });
    m_checker->startTest();
}

// Chooses at most one notice about the maximum memory, the most serious first.
void JavaSettingsWidget::updateThresholds()
{
    // In automatic mode the notice label shows the automatic amount, and the hidden spin boxes
    // must not overwrite it.
    if (automaticMemoryCheckBox->isChecked())
        return;
    const int min = minMemSpinBox->value();
    const int max = maxMemSpinBox->value();
    const uint64_t total = totalMemory();
    QString text;
    // With 16384 MiB in total, 16384 and more gives the red notice and 14746 to 16383 the "close
    // to" one, as nine tenths are 14745.6. Only below that is the maximum compared with the
    // minimum. A negative value is raised to 0 before the cast, which would otherwise turn it into
    // a huge number.
    if (static_cast<uint64_t>(std::max(max, 0)) >= total)
        text = QStringLiteral("<span style='color:red'>%1</span>")
                   .arg(tr("Your maximum memory allocation exceeds your system memory capacity."));
    else if (max > total * 0.9)
        text = QStringLiteral("<span style='color:#f5c211'>%1</span>")
                   .arg(tr("Your maximum memory allocation is close to your system memory capacity."));
    else if (max < min)
        text = QStringLiteral("<span style='color:#f5c211'>%1</span>")
                   .arg(tr("Your maximum memory allocation is below the minimum memory allocation."));
    StatusColors::setText(labelMaxMemNotice, text);
    // An empty text means there is nothing to report, so the label is hidden and leaves no blank
    // row.
    labelMaxMemNotice->setVisible(!text.isEmpty());
}

void JavaSettingsWidget::updateAutomaticMemory()
{
    const bool automatic = automaticMemoryCheckBox->isChecked();
    // Only the minimum and maximum rows disappear, each with its label and hint. The PermGen row
    // stays, as the automatic amount does not replace it.
    for (QWidget* row : {static_cast<QWidget*>(labelMinMem), static_cast<QWidget*>(minMemSpinBox), static_cast<QWidget*>(label),
                         static_cast<QWidget*>(labelMaxMem), static_cast<QWidget*>(maxMemSpinBox), static_cast<QWidget*>(label_2)})
        row->setVisible(!automatic);
    if (automatic) {
        labelMaxMemNotice->setText(
            tr("Automatic: %1 MiB will be allocated based on your system memory.").arg(SysInfo::automaticMaxJvmMem()));
        labelMaxMemNotice->setVisible(true);
    } else {
        // The thresholds were not evaluated while automatic mode was on, so they are worked out
        // afresh to replace the automatic text in the shared label.
        updateThresholds();
    }
}

void JavaSettingsWidget::updateMemorySuggestion()
{
    // Takes the number from the same function as the button's handler, so that the text and the
    // value filled in agree.
    labelMaxMemSuggestion->setText(tr("Suggested maximum: %1 MiB").arg(SysInfo::automaticMaxJvmMem()));
    const bool shown = !automaticMemoryCheckBox->isChecked();
    labelMaxMemSuggestion->setVisible(shown);
    useMaxMemSuggestionBtn->setVisible(shown);
}

void JavaSettingsWidget::updateManageJava()
{
    // The return also protects the compatibility box: the remembered values are filled only for
    // the global settings, so carrying on would overwrite the instance's loaded choice.
    if (m_instance) {
        manageJavaCheckBox->hide();
        manageJavaNoticeLabel->hide();
        return;
    }
    const bool managed = manageJavaCheckBox->isChecked();
    manageJavaCheckBox->show();
    manageJavaNoticeLabel->setVisible(managed);
    javaInstallationGroupBox->setVisible(!managed);
    if (managed) {
        // Detection goes first, since its handler enables the download box. The group is hidden in
        // this state, but saveSettings still reads these boxes, so ticking them is what puts
        // management into the stored options.
        autodetectJavaCheckBox->setChecked(true);
        autodownloadJavaCheckBox->setChecked(true);
        skipWizardCheckBox->setChecked(true);
        skipCompatibilityCheckBox->setChecked(true);
    } else {
        // Returns to the values that loadSettings read. Detection again goes first, because
        // clearing it also clears the download box, which then receives its own remembered value.
        autodetectJavaCheckBox->setChecked(m_loadedAutomaticJavaSwitch);
        autodownloadJavaCheckBox->setChecked(m_loadedAutomaticJavaDownload);
        skipWizardCheckBox->setChecked(m_loadedIgnoreJavaWizard);
        skipCompatibilityCheckBox->setChecked(m_loadedIgnoreJavaCompatibility);
    }
}

// Marks the presets the current Java version can use and describes the selected one. It reads the
// stored JavaVersion setting, not the path box, even when a path edit triggered it.
void JavaSettingsWidget::updateJvmPreset()
{
    const JavaVersion version(settings()->get(QStringLiteral("JavaVersion")).toString());
    // A major of 0 stands for an unknown version and rules out no preset.
    const int major = version.major() > 0 ? version.major() : 0;
    auto* model = qobject_cast<QStandardItemModel*>(jvmPresetComboBox->model());
    for (int i = 0; i < jvmPresetComboBox->count(); ++i) {
        const JavaPresets::Preset* preset = findPreset(jvmPresetComboBox->itemData(i).toString());
        // With a minimum of 17, a major of 8 disables the entry, while 21 or the unknown 0 leaves
        // it available. An id without a preset is disabled.
        const bool enabled = preset && (major == 0 || major >= preset->minimumJavaMajor);
        // Single entries can be disabled only through a QStandardItemModel, hence the cast; with
        // another model they would stay selectable. Disabling an entry does not deselect it, so a
        // saved preset can remain current although it needs a newer Java.
        if (model)
            if (QStandardItem* item = model->item(i))
                item->setEnabled(enabled);
    }
    jvmPresetComboBox->setEnabled(!m_instance || javaArgumentsGroupBox->isChecked());

    const QString id = jvmPresetComboBox->currentData().toString();
    const JavaPresets::Preset* preset = findPreset(id);
    if (id.isEmpty() || id == QLatin1String("none"))
        jvmPresetPreviewLabel->setText(tr("No extra garbage-collector flags are added."));
    else if (preset && major > 0 && major < preset->minimumJavaMajor)
        jvmPresetPreviewLabel->setText(tr("Requires Java %1 or newer; it will be ignored.").arg(preset->minimumJavaMajor));
    else
        jvmPresetPreviewLabel->setText(JavaPresets::flags(id, major).join(QLatin1Char(' ')));
}
