/*
 * Builds the launcher's global settings form in code, fills it from the settings object and the
 * updater, and writes it back on apply. The constructor builds the form, fills the combo boxes and
 * connects slots by object name before loadSettings() selects values. Folder buttons change just
 * the text boxes; applySettings() does the storing. The page also writes and restores zip backups.
 * A backup applies pending edits first; a restore unpacks to a temporary folder, merges settings,
 * groups and accounts, then reloads the forms so that old widget contents cannot overwrite the
 * restored values.
 */
#include "LauncherPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "AccountList.h"
#include "AccountTransfer.h"
#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "FileDialogs.h"
#include "FileSystem.h"
#include "InstanceList.h"
#include "ShellServices.h"
#include "archive/ExportToZipTask.h"
#include "archive/ExtractZipTask.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/PasswordPromptDialog.h"
#include "dialogs/ProgressDialog.h"
#include "pages/BasePageContainer.h"
#include "settings/INISettingsObject.h"
#include "settings/SettingsBackup.h"
#include "settings/SettingsObject.h"
#include "themes/StatusColors.h"
#include "updater/ExternalUpdater.h"
#include "widgets/WheelGuard.h"

namespace {

// Dereferences the pointer directly, so the application services and their settings object must
// exist before the page is constructed.
SettingsObject& settings()
{
    return *Tarvel::services()->settings();
}

// A notice the user started: it does not block and goes away when closed.
void showNotice(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon)
{
    QMessageBox* box = CustomMessageBox::selectable(parent, title, text, icon);
    // The box outlives this function, so it has to free itself when closed; a box on the stack
    // would vanish as soon as open() returned.
    box->setAttribute(Qt::WA_DeleteOnClose);
    DialogRunner::open(box);
}

// Asks and returns the standard button chosen.
int ask(QWidget* parent,
        const QString& title,
        const QString& text,
        const QString& informative,
        QMessageBox::Icon icon,
        QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton)
{
    QMessageBox* box = CustomMessageBox::selectable(parent, title, text, icon, buttons, defaultButton);
    // An empty informative text means the question has no second paragraph, so the property is
    // left unset.
    if (!informative.isEmpty())
        box->setInformativeText(informative);
    const int answer = DialogRunner::exec(box);
    // The answer is already copied out, so the box can go once control is back in the event loop.
    // Without this, each question asked would leave a box behind.
    box->deleteLater();
    return answer;
}

// The file's bytes; a null array when it cannot be opened.
QByteArray readWhole(const QString& path)
{
    // An empty path is a normal input: the backup passes one when the settings object is not
    // backed by an INI file. It gives the same null result as a file that cannot be opened.
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    // An existing but empty file may be read as a null array. It is swapped for an empty, non-null
    // one, so that null keeps the single meaning "could not be opened".
    QByteArray data = file.readAll();
    if (data.isNull())
        data = QByteArray("");
    return data;
}

// Creates a child widget and gives it an object name. The name does real work:
// connectSlotsByName() uses it to pair a widget with its slot, so "instDirBrowseBtn" is matched to
// on_instDirBrowseBtn_clicked(). Renaming one without the other breaks the button, and the
// compiler does not notice.
template <typename T>
T* named(QWidget* parent, const char* name)
{
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Makes the spin boxes of the Tasks group, which share the upper bound 99. The caller picks the
// lower bound: 1 for the two concurrency limits, 0 for retries and the timeout.
QSpinBox* taskSpinBox(QWidget* parent, const char* name, int minimum)
{
    auto* box = named<QSpinBox>(parent, name);
    box->setMinimumWidth(60);
    // The range also limits what can be loaded. With a minimum of 1, a stored 150 shows as 99 and
    // a stored 0 as 1, and the next apply writes the shown number back.
    box->setRange(minimum, 99);
    return box;
}

// Selects an item by its stored data and not by its label, so translated labels do not matter.
// findData() gives -1 for a value the combo box does not hold, and then the fallback index is
// used; the items must therefore be added before this is called.
void selectData(QComboBox* combo, const QString& data, int fallback)
{
    const int found = combo->findData(data);
    combo->setCurrentIndex(found >= 0 ? found : fallback);
}

}  // namespace

// Pointers to the widgets that the code needs after building them. They are null until buildForm()
// has run. The struct owns none of them: each has a Qt parent inside the page, or the page itself,
// that deletes it.
struct LauncherPage::Form {
    QScrollArea* scrollArea = nullptr;

    QGroupBox* userInterfaceGroup = nullptr;
    QLabel* sortingModeLabel = nullptr;
    QRadioButton* sortByNameBtn = nullptr;
    QRadioButton* sortLastLaunchedBtn = nullptr;
    QRadioButton* sortByPlaytimeBtn = nullptr;
    // Its button ids 0, 1 and 2 are set in the constructor and turned back into a stored word by
    // applySettings().
    QButtonGroup* sortingModeGroup = nullptr;
    QLabel* renamingBehaviorLabel = nullptr;
    QRadioButton* askToRenameDirBtn = nullptr;
    QRadioButton* alwaysRenameDirBtn = nullptr;
    QRadioButton* neverRenameDirBtn = nullptr;
    // Can show no checked button at all, when the stored renaming mode is not one of the three
    // known words.
    QButtonGroup* renamingBehaviorGroup = nullptr;
    QCheckBox* preferMenuBarCheckBox = nullptr;

    QGroupBox* accountsGroup = nullptr;
    QCheckBox* autoSelectAccountCheckBox = nullptr;
    QCheckBox* allowMultiLaunchCheckBox = nullptr;
    QCheckBox* homePlayButtonCheckBox = nullptr;
    QCheckBox* reopenLastInstanceCheckBox = nullptr;

    // Built in every case, but hidden when there is no updater.
    QGroupBox* updateSettingsBox = nullptr;
    QCheckBox* autoUpdateCheckBox = nullptr;
    QLabel* updateIntervalLabel = nullptr;
    // Counts hours, while the updater takes and returns seconds; loading and applying convert
    // between them.
    QSpinBox* updateIntervalSpinBox = nullptr;
    QLabel* updateChannelLabel = nullptr;
    QComboBox* updateChannelCombo = nullptr;

    QGroupBox* foldersBox = nullptr;
    QLabel* labelInstDir = nullptr;
    // Holds the pending path. Neither typing nor browsing stores it; it reaches "InstanceDir" when
    // the settings are applied.
    QLineEdit* instDirTextBox = nullptr;
    QPushButton* instDirBrowseBtn = nullptr;
    QLabel* labelModsDir = nullptr;
    QLineEdit* modsDirTextBox = nullptr;
    QPushButton* modsDirBrowseBtn = nullptr;
    QLabel* labelIconsDir = nullptr;
    QLineEdit* iconsDirTextBox = nullptr;
    QPushButton* iconsDirBrowseBtn = nullptr;
    QLabel* labelJavaDir = nullptr;
    QLineEdit* javaDirTextBox = nullptr;
    QPushButton* javaDirBrowseBtn = nullptr;
    QLabel* labelSkinsDir = nullptr;
    QLineEdit* skinsDirTextBox = nullptr;
    QPushButton* skinsDirBrowseBtn = nullptr;
    QLabel* labelDownloadsDir = nullptr;
    QLineEdit* downloadsDirTextBox = nullptr;
    QPushButton* downloadsDirBrowseBtn = nullptr;

    QGroupBox* modsBox = nullptr;
    QCheckBox* downloadsDirWatchRecursiveCheckBox = nullptr;
    QCheckBox* downloadsDirMoveCheckBox = nullptr;
    // The checkbox says "enabled" while its setting says "disabled", so the value is inverted both
    // when loading and when applying. The dependency and modpack prompt checkboxes work the same
    // way.
    QCheckBox* metadataEnableBtn = nullptr;
    // Visible just while metadata tracking is unchecked.
    QLabel* metadataWarningLabel = nullptr;
    QCheckBox* dependenciesEnableBtn = nullptr;
    QCheckBox* showModIncompatCheckBox = nullptr;
    QCheckBox* modpackUpdatePromptBtn = nullptr;
    QLabel* modUpdateCheckModeLabel = nullptr;
    QComboBox* modUpdateCheckModeCombo = nullptr;

    QGroupBox* instanceCreationBox = nullptr;
    QCheckBox* downloadGameFilesBtn = nullptr;
    QLabel* defaultLoaderLabel = nullptr;
    QComboBox* defaultLoaderCombo = nullptr;
    QLabel* defaultVersionChannelLabel = nullptr;
    QComboBox* defaultVersionChannelCombo = nullptr;

    QGroupBox* consoleBox = nullptr;
    QLabel* lineLimitLabel = nullptr;
    QSpinBox* lineLimitSpinBox = nullptr;
    QCheckBox* checkStopLogging = nullptr;

    QGroupBox* tasksBox = nullptr;
    QLabel* numberOfConcurrentTasksLabel = nullptr;
    QSpinBox* numberOfConcurrentTasksSpinBox = nullptr;
    QLabel* numberOfConcurrentDownloadsLabel = nullptr;
    QSpinBox* numberOfConcurrentDownloadsSpinBox = nullptr;
    QLabel* numberOfManualRetriesLabel = nullptr;
    QSpinBox* numberOfManualRetriesSpinBox = nullptr;
    QLabel* timeoutSecondsLabel = nullptr;
    QSpinBox* timeoutSecondsSpinBox = nullptr;

    QGroupBox* backupBox = nullptr;
    QLabel* backupRestoreDescLabel = nullptr;
    QPushButton* backupCreateBtn = nullptr;
    QPushButton* backupRestoreBtn = nullptr;
};

// The order of the steps matters. Widgets must exist before they get ids, items and texts, the
// slots are matched by object names set in buildForm(), and loadSettings() can select a combo box
// entry only once the entries are there.
LauncherPage::LauncherPage(QWidget* parent) : QWidget(parent), ui(new Form)
{
    // Both the shell services and their updater may be absent. Loading and applying test m_updater
    // before they touch the updater or its controls.
    if (auto* shell = Tarvel::shellServices())
        m_updater = shell->updater();
    buildForm();
    WheelGuard::install(this);
    // Explicit ids are needed because addButton() without an id hands out negative ones.
    // applySettings() reads 1 as last launch, 2 as playtime and anything else as name.
    ui->sortingModeGroup->setId(ui->sortByNameBtn, 0);
    ui->sortingModeGroup->setId(ui->sortLastLaunchedBtn, 1);
    ui->sortingModeGroup->setId(ui->sortByPlaytimeBtn, 2);

    // The loader names are names, not words to translate.
    ui->defaultLoaderCombo->addItem(QStringLiteral("NeoForge"), QStringLiteral("net.neoforged"));
    // The second argument is what "CreationDefaultLoader" stores. Changing one of these strings
    // would make an already stored choice unknown, and loadSettings() would then show Forge.
    ui->defaultLoaderCombo->addItem(QStringLiteral("Forge"), QStringLiteral("net.minecraftforge"));
    ui->defaultLoaderCombo->addItem(QStringLiteral("Fabric"), QStringLiteral("net.fabricmc.fabric-loader"));
    ui->defaultLoaderCombo->addItem(QStringLiteral("Quilt"), QStringLiteral("org.quiltmc.quilt-loader"));
    ui->defaultLoaderCombo->addItem(QStringLiteral("LiteLoader"), QStringLiteral("com.mumfrey.liteloader"));
    // The label is translated, the data is the fixed word that gets stored, so the saved value
    // does not depend on the interface language.
    ui->defaultVersionChannelCombo->addItem(tr("Releases only"), QStringLiteral("release"));
    ui->defaultVersionChannelCombo->addItem(tr("Include snapshots"), QStringLiteral("snapshot"));
    // Position counts here: loadSettings() falls back to index 1, "startup", for an unknown mode.
    // An item inserted before it would change that fallback.
    ui->modUpdateCheckModeCombo->addItem(tr("Off"), QStringLiteral("off"));
    ui->modUpdateCheckModeCombo->addItem(tr("On startup"), QStringLiteral("startup"));
    ui->modUpdateCheckModeCombo->addItem(tr("Once a day"), QStringLiteral("daily"));
    // Index 0 is the fallback for an unknown channel, so the stable channel has to stay first. The
    // word "beta" is compared literally in applySettings().
    ui->updateChannelCombo->addItem(tr("Stable"), QStringLiteral("stable"));
    ui->updateChannelCombo->addItem(tr("Beta (pre-releases)"), QStringLiteral("beta"));

    // buildForm() creates the widgets without any text, so this call supplies the first labels as
    // well as later ones after a language change.
    retranslate();
    // Looks through the page's children and connects each slot named on_..._clicked to the widget
    // with the matching object name. It must come after buildForm(), as widgets created later
    // would not be found.
    QMetaObject::connectSlotsByName(this);
    loadSettings();
    if (!m_updater)
        ui->updateSettingsBox->hide();
}

LauncherPage::~LauncherPage()
{
    // Frees just the struct of pointers. The widgets are deleted afterwards by the QWidget base
    // destructor, as children of the page.
    delete ui;
}

// Creates the widget tree: the page holds a scroll area, which holds one contents widget, which
// stacks the group boxes in the order they appear on screen. It sets neither texts nor stored
// values; those come from retranslate() and loadSettings(). It fills every pointer in Form and is
// meant to run once, before anything else uses ui.
void LauncherPage::buildForm()
{
    setObjectName(QStringLiteral("LauncherPage"));
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    ui->scrollArea = named<QScrollArea>(this, "scrollArea");
    // Lets the contents grow with the visible area. Otherwise they would keep their own preferred
    // size and the group boxes would not use the page's width.
    ui->scrollArea->setWidgetResizable(true);
    ui->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pageLayout->addWidget(ui->scrollArea);
    auto* contents = named<QWidget>(ui->scrollArea, "scrollAreaWidgetContents");
    auto* stack = new QVBoxLayout(contents);
    // The scroll area takes ownership of the contents here. The layout is installed first because
    // QScrollArea needs it to size and show the widget.
    ui->scrollArea->setWidget(contents);

    // User Interface.
    ui->userInterfaceGroup = named<QGroupBox>(contents, "userInterfaceGroup");
    auto* uiLayout = new QVBoxLayout(ui->userInterfaceGroup);
    ui->sortingModeLabel = named<QLabel>(ui->userInterfaceGroup, "sortingModeLabel");
    ui->sortByNameBtn = named<QRadioButton>(ui->userInterfaceGroup, "sortByNameBtn");
    ui->sortLastLaunchedBtn = named<QRadioButton>(ui->userInterfaceGroup, "sortLastLaunchedBtn");
    ui->sortByPlaytimeBtn = named<QRadioButton>(ui->userInterfaceGroup, "sortByPlaytimeBtn");
    // Radio buttons with the same parent exclude one another by default. The sorting and renaming
    // buttons share one group box, so each set gets its own button group; without them, choosing a
    // sort order would clear the renaming choice.
    ui->sortingModeGroup = new QButtonGroup(this);
    ui->sortingModeGroup->setObjectName(QStringLiteral("sortingModeGroup"));
    ui->renamingBehaviorLabel = named<QLabel>(ui->userInterfaceGroup, "renamingBehaviorLabel");
    ui->askToRenameDirBtn = named<QRadioButton>(ui->userInterfaceGroup, "askToRenameDirBtn");
    ui->alwaysRenameDirBtn = named<QRadioButton>(ui->userInterfaceGroup, "alwaysRenameDirBtn");
    ui->neverRenameDirBtn = named<QRadioButton>(ui->userInterfaceGroup, "neverRenameDirBtn");
    ui->renamingBehaviorGroup = new QButtonGroup(this);
    ui->renamingBehaviorGroup->setObjectName(QStringLiteral("renamingBehaviorGroup"));
    ui->preferMenuBarCheckBox = named<QCheckBox>(ui->userInterfaceGroup, "preferMenuBarCheckBox");
    uiLayout->addWidget(ui->sortingModeLabel);
    for (QRadioButton* button : {ui->sortByNameBtn, ui->sortLastLaunchedBtn, ui->sortByPlaytimeBtn}) {
        ui->sortingModeGroup->addButton(button);
        uiLayout->addWidget(button);
    }
    uiLayout->addWidget(ui->renamingBehaviorLabel);
    // These buttons get no ids of their own choosing. Loading and applying ask each button
    // directly, since none of them may be checked.
    for (QRadioButton* button : {ui->askToRenameDirBtn, ui->alwaysRenameDirBtn, ui->neverRenameDirBtn}) {
        ui->renamingBehaviorGroup->addButton(button);
        uiLayout->addWidget(button);
    }
    uiLayout->addWidget(ui->preferMenuBarCheckBox);
    stack->addWidget(ui->userInterfaceGroup);

    // Accounts.
    ui->accountsGroup = named<QGroupBox>(contents, "accountsGroup");
    auto* accountsLayout = new QVBoxLayout(ui->accountsGroup);
    ui->autoSelectAccountCheckBox = named<QCheckBox>(ui->accountsGroup, "autoSelectAccountCheckBox");
    ui->allowMultiLaunchCheckBox = named<QCheckBox>(ui->accountsGroup, "allowMultiLaunchCheckBox");
    ui->homePlayButtonCheckBox = named<QCheckBox>(ui->accountsGroup, "homePlayButtonCheckBox");
    ui->reopenLastInstanceCheckBox = named<QCheckBox>(ui->accountsGroup, "reopenLastInstanceCheckBox");
    for (QCheckBox* box :
         {ui->autoSelectAccountCheckBox, ui->allowMultiLaunchCheckBox, ui->homePlayButtonCheckBox, ui->reopenLastInstanceCheckBox})
        accountsLayout->addWidget(box);
    stack->addWidget(ui->accountsGroup);

    // Updater.
    ui->updateSettingsBox = named<QGroupBox>(contents, "updateSettingsBox");
    auto* updaterLayout = new QGridLayout(ui->updateSettingsBox);
    ui->autoUpdateCheckBox = named<QCheckBox>(ui->updateSettingsBox, "autoUpdateCheckBox");
    ui->updateIntervalLabel = named<QLabel>(ui->updateSettingsBox, "updateIntervalLabel");
    ui->updateIntervalSpinBox = named<QSpinBox>(ui->updateSettingsBox, "updateIntervalSpinBox");
    // The unit is hours, so 168 allows up to seven days. The minimum, 0, is shown as "On Launch"
    // through the special value text set in retranslate().
    ui->updateIntervalSpinBox->setRange(0, 168);
    ui->updateChannelLabel = named<QLabel>(ui->updateSettingsBox, "updateChannelLabel");
    ui->updateChannelCombo = named<QComboBox>(ui->updateSettingsBox, "updateChannelCombo");
    // Spans both grid columns, so its long label does not widen the label column of the rows
    // below.
    updaterLayout->addWidget(ui->autoUpdateCheckBox, 0, 0, 1, 2);
    updaterLayout->addWidget(ui->updateIntervalLabel, 1, 0);
    updaterLayout->addWidget(ui->updateIntervalSpinBox, 1, 1);
    updaterLayout->addWidget(ui->updateChannelLabel, 2, 0);
    updaterLayout->addWidget(ui->updateChannelCombo, 2, 1);
    stack->addWidget(ui->updateSettingsBox);

    // Folders.
    ui->foldersBox = named<QGroupBox>(contents, "foldersBox");
    auto* foldersLayout = new QGridLayout(ui->foldersBox);
    // Each row holds the addresses of three Form fields with their object names, so that the loop
    // below can create the widgets and store them in the form. A new folder needs a row here,
    // fields in Form, texts in retranslate(), a line each in loadSettings() and applySettings(),
    // and a browse slot.
    const struct {
        QLabel** label;
        const char* labelName;
        QLineEdit** edit;
        const char* editName;
        QPushButton** button;
        const char* buttonName;
    } folderRows[] = {
        {&ui->labelInstDir, "labelInstDir", &ui->instDirTextBox, "instDirTextBox", &ui->instDirBrowseBtn, "instDirBrowseBtn"},
        {&ui->labelModsDir, "labelModsDir", &ui->modsDirTextBox, "modsDirTextBox", &ui->modsDirBrowseBtn, "modsDirBrowseBtn"},
        {&ui->labelIconsDir, "labelIconsDir", &ui->iconsDirTextBox, "iconsDirTextBox", &ui->iconsDirBrowseBtn, "iconsDirBrowseBtn"},
        {&ui->labelJavaDir, "labelJavaDir", &ui->javaDirTextBox, "javaDirTextBox", &ui->javaDirBrowseBtn, "javaDirBrowseBtn"},
        {&ui->labelSkinsDir, "labelSkinsDir", &ui->skinsDirTextBox, "skinsDirTextBox", &ui->skinsDirBrowseBtn, "skinsDirBrowseBtn"},
        {&ui->labelDownloadsDir, "labelDownloadsDir", &ui->downloadsDirTextBox, "downloadsDirTextBox", &ui->downloadsDirBrowseBtn,
         "downloadsDirBrowseBtn"},
    };
    int row = 0;
    // Writing through the stored addresses sets the Form fields themselves. The label must have
    // its text box as buddy, or the "&" shortcuts in the label texts would have nothing to focus.
    for (const auto& folderRow : folderRows) {
        *folderRow.label = named<QLabel>(ui->foldersBox, folderRow.labelName);
        *folderRow.edit = named<QLineEdit>(ui->foldersBox, folderRow.editName);
        *folderRow.button = named<QPushButton>(ui->foldersBox, folderRow.buttonName);
        (*folderRow.label)->setBuddy(*folderRow.edit);
        // The grid row is the position in the table: the instance folder is row 0 and the
        // downloads folder, sixth in the table, is row 5.
        foldersLayout->addWidget(*folderRow.label, row, 0);
        foldersLayout->addWidget(*folderRow.edit, row, 1);
        foldersLayout->addWidget(*folderRow.button, row, 2);
        ++row;
    }
    stack->addWidget(ui->foldersBox);

    // Mods and Modpacks.
    ui->modsBox = named<QGroupBox>(contents, "modsBox");
    auto* modsLayout = new QVBoxLayout(ui->modsBox);
    ui->downloadsDirWatchRecursiveCheckBox = named<QCheckBox>(ui->modsBox, "downloadsDirWatchRecursiveCheckBox");
    ui->downloadsDirMoveCheckBox = named<QCheckBox>(ui->modsBox, "downloadsDirMoveCheckBox");
    ui->metadataEnableBtn = named<QCheckBox>(ui->modsBox, "metadataEnableBtn");
    ui->metadataWarningLabel = named<QLabel>(ui->modsBox, "metadataWarningLabel");
    // The warning text set in retranslate() is HTML, so the format is fixed instead of being left
    // to detection.
    ui->metadataWarningLabel->setTextFormat(Qt::RichText);
    ui->metadataWarningLabel->setWordWrap(true);
    ui->dependenciesEnableBtn = named<QCheckBox>(ui->modsBox, "dependenciesEnableBtn");
    ui->showModIncompatCheckBox = named<QCheckBox>(ui->modsBox, "showModIncompatCheckBox");
    ui->modpackUpdatePromptBtn = named<QCheckBox>(ui->modsBox, "modpackUpdatePromptBtn");
    ui->modUpdateCheckModeLabel = named<QLabel>(ui->modsBox, "modUpdateCheckModeLabel");
    ui->modUpdateCheckModeCombo = named<QComboBox>(ui->modsBox, "modUpdateCheckModeCombo");
    // The list mixes checkboxes and a label, so the element type has to be spelled out; a plain
    // braced list could not deduce a common pointer type. The order is the order on screen.
    for (QWidget* widget : std::initializer_list<QWidget*>{ui->downloadsDirWatchRecursiveCheckBox, ui->downloadsDirMoveCheckBox,
                                                           ui->metadataEnableBtn, ui->metadataWarningLabel, ui->dependenciesEnableBtn,
                                                           ui->showModIncompatCheckBox, ui->modpackUpdatePromptBtn})
        modsLayout->addWidget(widget);
    // Created without a parent; addLayout() below hands it to the box's layout. The stretch of 1
    // gives the spare width to the combo box and leaves the label at its own size.
    auto* checkModeRow = new QHBoxLayout;
    checkModeRow->addWidget(ui->modUpdateCheckModeLabel);
    checkModeRow->addWidget(ui->modUpdateCheckModeCombo, 1);
    modsLayout->addLayout(checkModeRow);
    stack->addWidget(ui->modsBox);

    // Instance Creation.
    ui->instanceCreationBox = named<QGroupBox>(contents, "instanceCreationBox");
    auto* creationLayout = new QGridLayout(ui->instanceCreationBox);
    ui->downloadGameFilesBtn = named<QCheckBox>(ui->instanceCreationBox, "downloadGameFilesBtn");
    ui->defaultLoaderLabel = named<QLabel>(ui->instanceCreationBox, "defaultLoaderLabel");
    ui->defaultLoaderCombo = named<QComboBox>(ui->instanceCreationBox, "defaultLoaderCombo");
    ui->defaultVersionChannelLabel = named<QLabel>(ui->instanceCreationBox, "defaultVersionChannelLabel");
    ui->defaultVersionChannelCombo = named<QComboBox>(ui->instanceCreationBox, "defaultVersionChannelCombo");
    creationLayout->addWidget(ui->downloadGameFilesBtn, 0, 0, 1, 2);
    creationLayout->addWidget(ui->defaultLoaderLabel, 1, 0);
    creationLayout->addWidget(ui->defaultLoaderCombo, 1, 1);
    creationLayout->addWidget(ui->defaultVersionChannelLabel, 2, 0);
    creationLayout->addWidget(ui->defaultVersionChannelCombo, 2, 1);
    stack->addWidget(ui->instanceCreationBox);

    // Console.
    ui->consoleBox = named<QGroupBox>(contents, "consoleBox");
    auto* consoleLayout = new QGridLayout(ui->consoleBox);
    ui->lineLimitLabel = named<QLabel>(ui->consoleBox, "lineLimitLabel");
    ui->lineLimitSpinBox = named<QSpinBox>(ui->consoleBox, "lineLimitSpinBox");
    // A stored value outside this range is shown at the nearest end: 500 becomes 10000, and the
    // next apply saves 10000.
    ui->lineLimitSpinBox->setRange(10000, 1000000);
    // Affects the arrows and the wheel, not typing: 15000 can still be entered by hand.
    ui->lineLimitSpinBox->setSingleStep(10000);
    ui->lineLimitLabel->setBuddy(ui->lineLimitSpinBox);
    ui->checkStopLogging = named<QCheckBox>(ui->consoleBox, "checkStopLogging");
    consoleLayout->addWidget(ui->lineLimitLabel, 0, 0);
    consoleLayout->addWidget(ui->lineLimitSpinBox, 0, 1);
    consoleLayout->addWidget(ui->checkStopLogging, 1, 0, 1, 2);
    stack->addWidget(ui->consoleBox);

    // Tasks.
    ui->tasksBox = named<QGroupBox>(contents, "tasksBox");
    auto* tasksLayout = new QGridLayout(ui->tasksBox);
    ui->numberOfConcurrentTasksLabel = named<QLabel>(ui->tasksBox, "numberOfConcurrentTasksLabel");
    ui->numberOfConcurrentTasksSpinBox = taskSpinBox(ui->tasksBox, "numberOfConcurrentTasksSpinBox", 1);
    ui->numberOfConcurrentDownloadsLabel = named<QLabel>(ui->tasksBox, "numberOfConcurrentDownloadsLabel");
    ui->numberOfConcurrentDownloadsSpinBox = taskSpinBox(ui->tasksBox, "numberOfConcurrentDownloadsSpinBox", 1);
    ui->numberOfManualRetriesLabel = named<QLabel>(ui->tasksBox, "numberOfManualRetriesLabel");
    ui->numberOfManualRetriesSpinBox = taskSpinBox(ui->tasksBox, "numberOfManualRetriesSpinBox", 0);
    ui->timeoutSecondsLabel = named<QLabel>(ui->tasksBox, "timeoutSecondsLabel");
    ui->timeoutSecondsSpinBox = taskSpinBox(ui->tasksBox, "timeoutSecondsSpinBox", 0);
    tasksLayout->addWidget(ui->numberOfConcurrentTasksLabel, 0, 0);
    tasksLayout->addWidget(ui->numberOfConcurrentTasksSpinBox, 0, 1);
    tasksLayout->addWidget(ui->numberOfConcurrentDownloadsLabel, 1, 0);
    tasksLayout->addWidget(ui->numberOfConcurrentDownloadsSpinBox, 1, 1);
    tasksLayout->addWidget(ui->numberOfManualRetriesLabel, 2, 0);
    tasksLayout->addWidget(ui->numberOfManualRetriesSpinBox, 2, 1);
    tasksLayout->addWidget(ui->timeoutSecondsLabel, 3, 0);
    tasksLayout->addWidget(ui->timeoutSecondsSpinBox, 3, 1);
    stack->addWidget(ui->tasksBox);

    // Backup & Restore.
    ui->backupBox = named<QGroupBox>(contents, "backupBox");
    auto* backupLayout = new QVBoxLayout(ui->backupBox);
    ui->backupRestoreDescLabel = named<QLabel>(ui->backupBox, "backupRestoreDescLabel");
    ui->backupRestoreDescLabel->setWordWrap(true);
    ui->backupCreateBtn = named<QPushButton>(ui->backupBox, "backupCreateBtn");
    ui->backupRestoreBtn = named<QPushButton>(ui->backupBox, "backupRestoreBtn");
    backupLayout->addWidget(ui->backupRestoreDescLabel);
    auto* backupButtons = new QHBoxLayout;
    backupButtons->addWidget(ui->backupCreateBtn);
    backupButtons->addWidget(ui->backupRestoreBtn);
    // The stretch takes up the rest of the row, so the two buttons stay at the left in their
    // natural width.
    backupButtons->addStretch(1);
    backupLayout->addLayout(backupButtons);
    stack->addWidget(ui->backupBox);

    // Takes up spare height, so on a tall window the group boxes stay together at the top instead
    // of spreading out.
    stack->addStretch(1);
}

// Sets titles, labels, tool tips, prefixes and suffixes by plain assignment, so it can be called
// again whenever the language changes. It leaves checked states, numbers and paths alone, which
// means unsaved edits survive a language change. buildForm() must have run, because every pointer
// used here is followed without a check.
void LauncherPage::retranslate()
{
    ui->userInterfaceGroup->setTitle(tr("User Interface"));
    ui->sortingModeLabel->setText(tr("Instance Sorting"));
    ui->sortByNameBtn->setText(tr("By &name"));
    ui->sortLastLaunchedBtn->setText(tr("&By last launched"));
    ui->sortByPlaytimeBtn->setText(tr("By total time &played"));
    ui->renamingBehaviorLabel->setText(tr("Instance Renaming"));
    ui->askToRenameDirBtn->setText(tr("Ask what to do"));
    ui->alwaysRenameDirBtn->setText(tr("Always rename the folder"));
    ui->neverRenameDirBtn->setText(tr("Never rename the folder"));
    ui->preferMenuBarCheckBox->setText(tr("&Replace toolbar with menubar"));
    ui->preferMenuBarCheckBox->setToolTip(tr("The menubar is more friendly for keyboard-driven interaction."));

    ui->accountsGroup->setTitle(tr("Accounts"));
    ui->autoSelectAccountCheckBox->setText(tr("&Use my default account without asking"));
    ui->autoSelectAccountCheckBox->setToolTip(
        tr("When enabled, the launcher uses your default account — or your only account when no default is set — without showing the "
           "account selector."));
    ui->allowMultiLaunchCheckBox->setText(tr("Allow launching the same instance &multiple times at once (different nicks)"));
    ui->allowMultiLaunchCheckBox->setToolTip(
        tr("When enabled, you can launch the same instance more than once at the same time — switch the account in the toolbar and "
           "press Launch again to open another copy with a different nick. Only safe for server/LAN play or different single-player "
           "worlds; opening the same world twice corrupts the save."));
    ui->homePlayButtonCheckBox->setText(tr("Show the &Play button on the Home screen"));
    ui->homePlayButtonCheckBox->setToolTip(
        tr("When enabled, the Home screen shows a big Play button that launches your most recently played instance with one click."));
    ui->reopenLastInstanceCheckBox->setText(tr("&Reopen my last instance on startup"));
    ui->reopenLastInstanceCheckBox->setToolTip(
        tr("When enabled, the launcher reselects the instance you had selected last when it opens."));

    ui->updateSettingsBox->setTitle(tr("Updater"));
    ui->autoUpdateCheckBox->setText(tr("Check for updates automatically"));
    ui->updateIntervalLabel->setText(tr("How Often?"));
    ui->updateIntervalSpinBox->setPrefix(tr("Every "));
    ui->updateIntervalSpinBox->setSuffix(tr(" hours"));
    // The special text replaces prefix, number and suffix together when the box is at its minimum.
    // So 0 reads "On Launch", while 6 reads "Every 6 hours".
    ui->updateIntervalSpinBox->setSpecialValueText(tr("On Launch"));
    ui->updateIntervalSpinBox->setToolTip(tr("Set to 0 to only check on launch"));
    ui->updateChannelLabel->setText(tr("Update channel"));

    ui->foldersBox->setTitle(tr("Folders"));
    // The "&" in these labels makes a keyboard shortcut that moves the focus to the text box set
    // as the label's buddy in buildForm().
    ui->labelInstDir->setText(tr("I&nstances:"));
    ui->labelModsDir->setText(tr("&Mods:"));
    ui->labelIconsDir->setText(tr("&Icons:"));
    ui->labelJavaDir->setText(tr("&Auto Java Download:"));
    ui->labelJavaDir->setToolTip(tr(
        "Folder where Tarvel Launcher stores automatically downloaded Java versions. Do NOT set this to your system Java installation."));
    ui->labelSkinsDir->setText(tr("&Skins:"));
    ui->labelDownloadsDir->setText(tr("&Downloads:"));
    for (QPushButton* button : {ui->instDirBrowseBtn, ui->modsDirBrowseBtn, ui->iconsDirBrowseBtn, ui->javaDirBrowseBtn,
                                ui->skinsDirBrowseBtn, ui->downloadsDirBrowseBtn})
        button->setText(tr("Browse"));

    ui->modsBox->setTitle(tr("Mods and Modpacks"));
    ui->downloadsDirWatchRecursiveCheckBox->setText(tr("Check &subfolders for blocked mods"));
    ui->downloadsDirWatchRecursiveCheckBox->setToolTip(
        tr("When enabled, in addition to the downloads folder, its sub folders will also be searched when looking for resources (e.g. "
           "when looking for blocked mods on CurseForge)."));
    ui->downloadsDirMoveCheckBox->setText(tr("Move blocked mods instead of copying them"));
    ui->downloadsDirMoveCheckBox->setToolTip(tr("When enabled, it will move blocked resources instead of copying them."));
    ui->metadataEnableBtn->setText(tr("Keep track of mod metadata"));
    ui->metadataEnableBtn->setToolTip(tr("Store version information provided by mod providers (like Modrinth or CurseForge) for mods."));
    StatusColors::setText(
        ui->metadataWarningLabel,
        tr("<html><head/><body><p><span style=\" font-weight:600; color:#f5c211;\">Warning</span><span style=\" "
           "color:#f5c211;\">: Disabling mod metadata may also disable some QoL features, such as mod updating!</span></p></body></html>"));
    ui->dependenciesEnableBtn->setText(tr("Install dependencies automatically"));
    ui->dependenciesEnableBtn->setToolTip(tr("Automatically detect, install, and update mod dependencies."));
    ui->showModIncompatCheckBox->setText(tr("Detect and show mod incompatibilities (experimental)"));
    ui->showModIncompatCheckBox->setToolTip(
        tr("Currently this just shows mods which are not marked as compatible with the current Minecraft version."));
    ui->modpackUpdatePromptBtn->setText(tr("Suggest to update an existing instance during modpack installation"));
    ui->modpackUpdatePromptBtn->setToolTip(tr("When creating a new modpack instance, suggest updating an existing instance instead."));
    ui->modUpdateCheckModeLabel->setText(tr("Check installed mods for updates:"));
    ui->modUpdateCheckModeCombo->setToolTip(
        tr("Check installed mods for updates in the background and badge the instances that have them. Click the badge to update."));

    ui->instanceCreationBox->setTitle(tr("Instance Creation"));
    ui->downloadGameFilesBtn->setText(tr("Download game files during instance creation"));
    ui->downloadGameFilesBtn->setToolTip(
        tr("Downloads required game files while creating the instance. Disable this to skip the initial download and fetch files when "
           "the instance is launched instead."));
    ui->defaultLoaderLabel->setText(tr("Preferred mod loader:"));
    ui->defaultLoaderCombo->setToolTip(tr("Pre-selects this mod loader when you create a new instance."));
    ui->defaultVersionChannelLabel->setText(tr("Default version channel:"));
    ui->defaultVersionChannelCombo->setToolTip(tr("Which Minecraft versions are shown by default in the create dialog."));

    ui->consoleBox->setTitle(tr("Console"));
    ui->lineLimitLabel->setText(tr("Log History &Limit:"));
    ui->lineLimitSpinBox->setSuffix(tr(" lines"));
    ui->checkStopLogging->setText(tr("&Stop logging when log overflows"));

    ui->tasksBox->setTitle(tr("Tasks"));
    ui->numberOfConcurrentTasksLabel->setText(tr("Concurrent Task Limit:"));
    ui->numberOfConcurrentDownloadsLabel->setText(tr("Concurrent Download Limit:"));
    ui->numberOfManualRetriesLabel->setText(tr("Retry Limit:"));
    ui->timeoutSecondsLabel->setText(tr("HTTP Timeout:"));
    ui->timeoutSecondsLabel->setToolTip(tr("Seconds to wait until the requests are terminated"));
    ui->timeoutSecondsSpinBox->setSuffix(tr("s"));

    // A group title takes "&" as a mnemonic; this one means the word.
    ui->backupBox->setTitle(tr("Backup & Restore").replace(QLatin1Char('&'), QStringLiteral("&&")));
    ui->backupRestoreDescLabel->setText(
        tr("Save your settings, accounts and instance groups to a single file, or restore them from a previous backup."));
    ui->backupCreateBtn->setText(tr("Create backup…"));
    ui->backupRestoreBtn->setText(tr("Restore from backup…"));
}

// Reports success unconditionally, as applySettings() has no result that could veto it. The backup
// calls this directly when the page has no container; otherwise it asks the container to apply all
// pages.
bool LauncherPage::apply()
{
    applySettings();
    return true;
}

// Copies the stored values into the widgets and drops any edits not yet applied. It is the mirror
// of applySettings(): a setting handled in one needs its line in the other, or the next apply
// would write a widget's default over the stored value.
void LauncherPage::loadSettings()
{
    SettingsObject& s = settings();
    if (m_updater) {
        ui->autoUpdateCheckBox->setChecked(m_updater->getAutomaticallyChecksForUpdates());
        // The updater counts in seconds and the cast cuts off fractions: 21600 seconds show as 6
        // hours, and anything under 3600 shows as 0, that is "On Launch".
        ui->updateIntervalSpinBox->setValue(int(m_updater->getUpdateCheckInterval() / 3600.0));
        // The channel comes from the settings and not from the updater; an unknown or empty word
        // selects index 0, the stable channel.
        selectData(ui->updateChannelCombo, s.get(QStringLiteral("UpdateChannel")).toString(), 0);
    }

    ui->preferMenuBarCheckBox->setChecked(s.get(QStringLiteral("MenuBarInsteadOfToolBar")).toBool());
    ui->autoSelectAccountCheckBox->setChecked(s.get(QStringLiteral("AutoSelectAccount")).toBool());
    ui->allowMultiLaunchCheckBox->setChecked(s.get(QStringLiteral("AllowMultiLaunch")).toBool());
    ui->homePlayButtonCheckBox->setChecked(s.get(QStringLiteral("HomePlayButton")).toBool());
    ui->reopenLastInstanceCheckBox->setChecked(s.get(QStringLiteral("ReopenLastInstance")).toBool());
    ui->checkStopLogging->setChecked(s.get(QStringLiteral("ConsoleOverflowStop")).toBool());
    ui->downloadsDirWatchRecursiveCheckBox->setChecked(s.get(QStringLiteral("DownloadsDirWatchRecursive")).toBool());
    ui->downloadsDirMoveCheckBox->setChecked(s.get(QStringLiteral("MoveModsFromDownloadsDir")).toBool());
    // The setting is negative, so a value that is unset or false shows as a checked box.
    // applySettings() inverts it again.
    ui->metadataEnableBtn->setChecked(!s.get(QStringLiteral("ModMetadataDisabled")).toBool());
    ui->dependenciesEnableBtn->setChecked(!s.get(QStringLiteral("ModDependenciesDisabled")).toBool());
    ui->showModIncompatCheckBox->setChecked(s.get(QStringLiteral("ShowModIncompat")).toBool());
    ui->modpackUpdatePromptBtn->setChecked(!s.get(QStringLiteral("SkipModpackUpdatePrompt")).toBool());
    ui->downloadGameFilesBtn->setChecked(s.get(QStringLiteral("DownloadGameFilesDuringInstanceCreation")).toBool());

    // A spin box clamps what it cannot show.
    ui->numberOfConcurrentTasksSpinBox->setValue(s.get(QStringLiteral("NumberOfConcurrentTasks")).toInt());
    ui->numberOfConcurrentDownloadsSpinBox->setValue(s.get(QStringLiteral("NumberOfConcurrentDownloads")).toInt());
    ui->numberOfManualRetriesSpinBox->setValue(s.get(QStringLiteral("NumberOfManualRetries")).toInt());
    ui->timeoutSecondsSpinBox->setValue(s.get(QStringLiteral("RequestTimeout")).toInt());
    ui->lineLimitSpinBox->setValue(s.get(QStringLiteral("ConsoleMaxLines")).toInt());

    // Paths appear just as they are stored. Nothing here checks that a folder exists; a check and
    // normalising come with the browse buttons.
    ui->instDirTextBox->setText(s.get(QStringLiteral("InstanceDir")).toString());
    ui->modsDirTextBox->setText(s.get(QStringLiteral("CentralModsDir")).toString());
    ui->iconsDirTextBox->setText(s.get(QStringLiteral("IconsDir")).toString());
    ui->javaDirTextBox->setText(s.get(QStringLiteral("JavaDir")).toString());
    ui->skinsDirTextBox->setText(s.get(QStringLiteral("SkinsDir")).toString());
    ui->downloadsDirTextBox->setText(s.get(QStringLiteral("DownloadsDir")).toString());

    // The comparison is exact and case-sensitive. Any other word, an empty one included, ends at
    // sorting by name, which is also the default case when applying.
    const QString sortMode = s.get(QStringLiteral("InstSortMode")).toString();
    if (sortMode == QLatin1String("LastLaunch"))
        ui->sortLastLaunchedBtn->setChecked(true);
    else if (sortMode == QLatin1String("Playtime"))
        ui->sortByPlaytimeBtn->setChecked(true);
    else
        ui->sortByNameBtn->setChecked(true);

    // A word other than the three below leaves all three buttons unchecked. applySettings() then
    // writes nothing for this key, so a value this page does not know is kept.
    const QString renamingMode = s.get(QStringLiteral("InstRenamingMode")).toString();
    // An exclusive group keeps one button checked; to show none it must let go for a moment.
    ui->renamingBehaviorGroup->setExclusive(false);
    // Each button gets its state explicitly, because while the group is not exclusive, checking
    // one button does not uncheck the others.
    ui->askToRenameDirBtn->setChecked(renamingMode == QLatin1String("AskEverytime"));
    ui->alwaysRenameDirBtn->setChecked(renamingMode == QLatin1String("PhysicalDir"));
    ui->neverRenameDirBtn->setChecked(renamingMode == QLatin1String("MetadataOnly"));
    // Must be restored, or the user could check two renaming modes at once.
    ui->renamingBehaviorGroup->setExclusive(true);

    // setChecked() does not emit clicked(), so on_metadataEnableBtn_clicked() has not run during
    // loading and the label has to be brought into line here.
    ui->metadataWarningLabel->setHidden(ui->metadataEnableBtn->isChecked());

    // The fallback is looked up by its data and not given as a number, so an unknown loader still
    // selects Forge if the items are reordered. Today Forge sits at index 1; index 0 would be used
    // only if Forge were gone from the list.
    const int loader = ui->defaultLoaderCombo->findData(s.get(QStringLiteral("CreationDefaultLoader")).toString());
    const int forge = ui->defaultLoaderCombo->findData(QStringLiteral("net.minecraftforge"));
    ui->defaultLoaderCombo->setCurrentIndex(loader >= 0 ? loader : (forge >= 0 ? forge : 0));
    selectData(ui->defaultVersionChannelCombo, s.get(QStringLiteral("CreationDefaultVersionChannel")).toString(), 0);
    // The fallback 1 is the second item, "On startup".
    selectData(ui->modUpdateCheckModeCombo, s.get(QStringLiteral("ModUpdateCheckMode")).toString(), 1);
}

// Writes the form to the settings, whether or not a value was changed. Two things can be left out:
// the updater part when there is no updater, and the renaming mode when no button is checked.
// Values are stored as the widgets hold them, so limits come from the ranges set in buildForm().
void LauncherPage::applySettings()
{
    SettingsObject& s = settings();
    if (m_updater) {
        m_updater->setAutomaticallyChecksForUpdates(ui->autoUpdateCheckBox->isChecked());
        // Turns hours back into the updater's seconds: 6 becomes 21600.0, and 0 stays 0.
        m_updater->setUpdateCheckInterval(ui->updateIntervalSpinBox->value() * 3600.0);
        // The channel goes two ways. The word is stored for the next start, and the updater is
        // told directly whether beta versions are allowed, so its state agrees with the setting.
        const QString channel = ui->updateChannelCombo->currentData().toString();
        s.set(QStringLiteral("UpdateChannel"), channel);
        m_updater->setBetaAllowed(channel == QLatin1String("beta"));
    }

    s.set(QStringLiteral("MenuBarInsteadOfToolBar"), ui->preferMenuBarCheckBox->isChecked());
    s.set(QStringLiteral("AutoSelectAccount"), ui->autoSelectAccountCheckBox->isChecked());
    s.set(QStringLiteral("AllowMultiLaunch"), ui->allowMultiLaunchCheckBox->isChecked());
    s.set(QStringLiteral("HomePlayButton"), ui->homePlayButtonCheckBox->isChecked());
    s.set(QStringLiteral("ReopenLastInstance"), ui->reopenLastInstanceCheckBox->isChecked());
    s.set(QStringLiteral("NumberOfConcurrentTasks"), ui->numberOfConcurrentTasksSpinBox->value());
    s.set(QStringLiteral("NumberOfConcurrentDownloads"), ui->numberOfConcurrentDownloadsSpinBox->value());
    s.set(QStringLiteral("NumberOfManualRetries"), ui->numberOfManualRetriesSpinBox->value());
    s.set(QStringLiteral("RequestTimeout"), ui->timeoutSecondsSpinBox->value());
    s.set(QStringLiteral("ConsoleMaxLines"), ui->lineLimitSpinBox->value());
    s.set(QStringLiteral("ConsoleOverflowStop"), ui->checkStopLogging->isChecked());

    s.set(QStringLiteral("InstanceDir"), ui->instDirTextBox->text());
    s.set(QStringLiteral("CentralModsDir"), ui->modsDirTextBox->text());
    s.set(QStringLiteral("IconsDir"), ui->iconsDirTextBox->text());
    s.set(QStringLiteral("DownloadsDir"), ui->downloadsDirTextBox->text());
    s.set(QStringLiteral("SkinsDir"), ui->skinsDirTextBox->text());
    s.set(QStringLiteral("JavaDir"), ui->javaDirTextBox->text());

    s.set(QStringLiteral("DownloadsDirWatchRecursive"), ui->downloadsDirWatchRecursiveCheckBox->isChecked());
    s.set(QStringLiteral("MoveModsFromDownloadsDir"), ui->downloadsDirMoveCheckBox->isChecked());

    // checkedId() gives the ids set in the constructor, or -1 when nothing is checked; both 0 and
    // -1 end in the default case and store "Name".
    switch (ui->sortingModeGroup->checkedId()) {
        case 1:
            s.set(QStringLiteral("InstSortMode"), QStringLiteral("LastLaunch"));
            break;
        case 2:
            s.set(QStringLiteral("InstSortMode"), QStringLiteral("Playtime"));
            break;
        default:
            s.set(QStringLiteral("InstSortMode"), QStringLiteral("Name"));
            break;
    }

    // There is no final else on purpose of the form's "none checked" state: with no button
    // checked, the stored mode stays as it was.
    if (ui->askToRenameDirBtn->isChecked())
        s.set(QStringLiteral("InstRenamingMode"), QStringLiteral("AskEverytime"));
    else if (ui->alwaysRenameDirBtn->isChecked())
        s.set(QStringLiteral("InstRenamingMode"), QStringLiteral("PhysicalDir"));
    else if (ui->neverRenameDirBtn->isChecked())
        s.set(QStringLiteral("InstRenamingMode"), QStringLiteral("MetadataOnly"));

    // Inverted like in loadSettings(): a checked box stores false under the "Disabled" key.
    s.set(QStringLiteral("ModMetadataDisabled"), !ui->metadataEnableBtn->isChecked());
    s.set(QStringLiteral("ModDependenciesDisabled"), !ui->dependenciesEnableBtn->isChecked());
    s.set(QStringLiteral("ShowModIncompat"), ui->showModIncompatCheckBox->isChecked());
    s.set(QStringLiteral("SkipModpackUpdatePrompt"), !ui->modpackUpdatePromptBtn->isChecked());
    s.set(QStringLiteral("DownloadGameFilesDuringInstanceCreation"), ui->downloadGameFilesBtn->isChecked());

    // Stores the item's data and not its label: choosing "Fabric" saves
    // "net.fabricmc.fabric-loader".
    s.set(QStringLiteral("CreationDefaultLoader"), ui->defaultLoaderCombo->currentData().toString());
    s.set(QStringLiteral("CreationDefaultVersionChannel"), ui->defaultVersionChannelCombo->currentData().toString());
    s.set(QStringLiteral("ModUpdateCheckMode"), ui->modUpdateCheckModeCombo->currentData().toString());
}

// Opens a folder dialog with the text of the edit as its starting point and returns the normalised
// choice. The result is empty when the user cancels or the choice is not an existing directory.
// The edit itself is not changed; that is left to the caller. chosenRaw may be null; it receives
// the path as the dialog gave it, and is written only on success.
QString LauncherPage::chooseFolder(const QString& title, QLineEdit* edit, QString* chosenRaw)
{
    const QString chosen = FileDialogs::existingFolder(this, title, edit->text());
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir())
        return {};
    if (chosenRaw)
        *chosenRaw = chosen;
    return FS::NormalizePath(chosen);
}

// The instance folder gets two checks that the other folders do not: one for paths that trouble
// Java, one for temporary Flatpak grants. Each asks the user, and the text box changes only on
// agreement. A path caught by the first check never reaches the second, because that branch
// returns whatever the answer is.
void LauncherPage::on_instDirBrowseBtn_clicked()
{
    QString raw;
    const QString folder = chooseFolder(tr("Instance Folder"), ui->instDirTextBox, &raw);
    if (folder.isEmpty())
        return;
    if (FS::checkProblemticPathJava(QDir(folder))) {
        const int answer = ask(this, QString(),
                               tr("You're trying to specify an instance folder which's path contains at least one '!'. Java is known to "
                                  "cause problems if that is the case, your instances (probably) won't start!"),
                               tr("Do you really want to use this path? Selecting \"No\" will close this and not alter your instance "
                                  "path."),
                               QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        // Any answer but Yes, closing the box included, keeps the old path.
        if (answer == QMessageBox::Yes)
            ui->instDirTextBox->setText(folder);
        return;
    }
    // Tests the path as the dialog returned it and not the normalised one. Inside Flatpak, folders
    // picked through the portal are mounted below /run/user.
    if (FS::isFlatpak() && raw.startsWith(QLatin1String("/run/user"))) {
        const int answer =
            ask(this, QString(),
                tr("You're trying to specify an instance folder which was granted temporarily via Flatpak.\nThis is known "
                   "to cause problems. After a restart the launcher might break, because it will no longer have access to "
                   "that directory.\n\nGranting %1 access to it via Flatseal is recommended.")
                    .arg(BuildConfig.displayName),
                tr("Do you want to proceed anyway?"), QMessageBox::NoIcon, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton);
        if (answer == QMessageBox::Ok)
            ui->instDirTextBox->setText(folder);
        return;
    }
    // Reached when neither check had an objection.
    ui->instDirTextBox->setText(folder);
}

// The remaining folder slots follow one pattern: an empty result means cancelled or not a
// directory and keeps the old text; any other result goes into the text box and waits there for
// apply.
void LauncherPage::on_modsDirBrowseBtn_clicked()
{
    const QString folder = chooseFolder(tr("Mods Folder"), ui->modsDirTextBox);
    if (!folder.isEmpty())
        ui->modsDirTextBox->setText(folder);
}

void LauncherPage::on_iconsDirBrowseBtn_clicked()
{
    const QString folder = chooseFolder(tr("Icons Folder"), ui->iconsDirTextBox);
    if (!folder.isEmpty())
        ui->iconsDirTextBox->setText(folder);
}

void LauncherPage::on_downloadsDirBrowseBtn_clicked()
{
    const QString folder = chooseFolder(tr("Downloads Folder"), ui->downloadsDirTextBox);
    if (!folder.isEmpty())
        ui->downloadsDirTextBox->setText(folder);
}

void LauncherPage::on_javaDirBrowseBtn_clicked()
{
    const QString folder = chooseFolder(tr("Java Folder"), ui->javaDirTextBox);
    if (!folder.isEmpty())
        ui->javaDirTextBox->setText(folder);
}

void LauncherPage::on_skinsDirBrowseBtn_clicked()
{
    const QString folder = chooseFolder(tr("Skins Folder"), ui->skinsDirTextBox);
    if (!folder.isEmpty())
        ui->skinsDirTextBox->setText(folder);
}

// Runs on a user's click. Loading goes through setChecked(), which does not trigger it, so
// loadSettings() repeats this line.
void LauncherPage::on_metadataEnableBtn_clicked()
{
    ui->metadataWarningLabel->setHidden(ui->metadataEnableBtn->isChecked());
}

// Asks how to treat accounts, asks for a target, applies pending edits, gathers the contents in
// memory and has a task write the zip. Edits are applied after the last prompt, so cancelling any
// of the prompts changes no settings and writes no file.
void LauncherPage::on_backupCreateBtn_clicked()
{
    AccountList* accounts = Tarvel::services()->accounts();
    // The two variables go together: tokens are included only with a password of at least
    // PasswordPromptDialog::MinimumLength characters, and without tokens the password stays empty.
    bool includeTokens = false;
    QString password;
    // With no accounts there is nothing to ask, and the backup goes on without tokens.
    if (accounts && accounts->rowCount() > 0) {
        QMessageBox* box = CustomMessageBox::selectable(this, tr("Create backup"), tr("How should accounts be included in the backup?"),
                                                        QMessageBox::Question, QMessageBox::Cancel);
        box->setInformativeText(
            tr("Backups can contain access and refresh tokens that let someone log in as you. Backing up without tokens is safe; "
               "Microsoft accounts will simply need to sign in again after a restore. Including tokens copies live credentials and "
               "requires a password to encrypt the backup file."));
        QPushButton* withoutTokens = box->addButton(tr("Back up without tokens (recommended)"), QMessageBox::AcceptRole);
        QPushButton* withTokens = box->addButton(tr("Include tokens…"), QMessageBox::DestructiveRole);
        box->setDefaultButton(withoutTokens);
        DialogRunner::exec(box);
        // The two added buttons have no standard button code, so the choice is recognised by
        // comparing pointers. Cancel and closing the box match neither of them and end the backup.
        QAbstractButton* clicked = box->clickedButton();
        box->deleteLater();
        if (clicked != withoutTokens && clicked != withTokens)
            return;
        if (clicked == withTokens) {
            const int answer = ask(this, tr("Include sensitive tokens?"),
                                   tr("The backup file will contain live login tokens. Anyone who gets this file, and the password you're "
                                      "about to set, can access your accounts. Only continue if you will store it somewhere private.\n\n"
                                      "Continue?"),
                                   QString(), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            // Refusing here, or cancelling the password prompt, ends the whole backup. It does not
            // fall back to one without tokens, which the user did not pick.
            if (answer != QMessageBox::Yes)
                return;
            PasswordPromptDialog prompt(
                tr("Choose a password to encrypt this backup. You'll need it to restore the included accounts later."), true, this);
            if (DialogRunner::exec(&prompt) != QDialog::Accepted)
                return;
            password = prompt.password();
            // Live tokens are never written under a short password, whatever the dialog let through.
            if (password.size() < PasswordPromptDialog::MinimumLength)
                return;
            // Set last, after the token button, the confirmation and the password have all been
            // passed.
            includeTokens = true;
        }
    }

    QString path = FileDialogs::saveFile(this, tr("Create backup"), QDir::home().filePath(QStringLiteral("tarvel-backup.zip")),
                                         tr("Zip files (*.zip)"));
    if (path.isEmpty())
        return;
    // The test ignores case: "old.ZIP" is kept, while "old" becomes "old.zip".
    if (!path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        path += QLatin1String(".zip");

    // The settings screen holds its pages' edits, and the writes of the settings file, until Back:
    // the backup is of the settings as the user sees them.
    if (!(container ? container->applyAll() : apply()))
        return;
    // Stays empty when the settings object is not an INI one; readWhole() then returns a null
    // array.
    QString settingsFile;
    if (auto* ini = dynamic_cast<INISettingsObject*>(Tarvel::services()->settings().get())) {
        // The backup reads the file from disk, so changes still held in memory must be written
        // first, or they would be missing from it.
        ini->saveHeldChanges();
        settingsFile = ini->filePath();
    }
    QByteArray settingsIni = readWhole(settingsFile);
    // From here settingsIni is never null, while the accounts and groups arrays may be: accounts
    // when the list is empty, groups when their file cannot be opened.
    if (settingsIni.isNull())
        settingsIni = QByteArray("");
    // Taken from the account list in memory, with includeTokens passed on so that the document
    // matches what the user agreed to.
    QByteArray accountsJson;
    if (accounts && accounts->rowCount() > 0)
        accountsJson = QJsonDocument(AccountTransfer::accountsDocument(*accounts, includeTokens)).toJson(QJsonDocument::Indented);
    // The groups file is read from the instance folder. The setting is fetched after the pending
    // edits were applied, so a folder just changed in the form is the one used.
    const QByteArray groups = readWhole(
        QDir(settings().get(QStringLiteral("InstanceDir")).toString()).filePath(QString::fromLatin1(SettingsBackup::kGroupsEntry)));
    const QList<SettingsBackup::Entry> entries = SettingsBackup::collectEntries(
        settingsIni, accountsJson, groups, includeTokens, BuildConfig.printableVersionString(), QDateTime::currentDateTimeUtc());

    // The list of files is empty, so the archive's contents come from the addExtraFile() calls
    // below. The password is empty unless tokens are included.
    auto task = std::make_unique<ZVTZip::ExportToZipTask>(path, QDir::current(), QFileInfoList(), QString(), false, password);
    // Encrypted or not, live tokens are for the owner's eyes only.
    task->setOwnerOnly(includeTokens);
    for (const auto& [name, data] : entries)
        task->addExtraFile(name, data);
    // Connected before the task runs, so that an early failure is reported too.
    connect(task.get(), &Task::failed, this,
            [this](const QString& reason) { showNotice(this, tr("Backup failed"), reason, QMessageBox::Critical); });

    ProgressDialog progress(this);
    progress.setSkipButton(true, tr("Abort"));
    // Anything but 1, the accepted result, means failure or abort. A failure has been reported by
    // the handler above, so no second message is shown.
    if (progress.execWithTask(task.get()) != 1)
        return;
    QString text = tr("Backup saved to %1").arg(path);
    if (!password.isEmpty())
        text += QLatin1Char('\n') +
                tr("Note: this file is encrypted and can only be opened by %1, or other AES-capable zip tools (e.g. 7-Zip, PeaZip) - not "
                   "the plain \"unzip\" command.")
                    .arg(BuildConfig.displayName);
    showNotice(this, tr("Backup created"), text, QMessageBox::Information);
}

// Unpacks the archive into a temporary folder, asking for a password if the first try suggests one
// is needed, and leaves the merging to restoreFrom(). No setting, group or account is touched
// while unpacking.
void LauncherPage::on_backupRestoreBtn_clicked()
{
    const QString path = FileDialogs::openFile(this, tr("Restore from backup"), QDir::homePath(), tr("Zip files (*.zip)"));
    if (path.isEmpty())
        return;
    // Removed on every way out of here.
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("tarvel-restore-XXXXXX")));
    if (!folder.isValid()) {
        showNotice(this, tr("Restore failed"), tr("Could not create a temporary directory to restore the backup."), QMessageBox::Critical);
        return;
    }

    const QString unreadable =
        tr("Could not read this backup. It may be corrupted, not a valid %1 backup, or the password entered was incorrect.")
            .arg(BuildConfig.displayName);
    QString password;
    // Runs at most twice. The first round has no password; if its data cannot be read, the user is
    // asked and the second round tries with the password. In that round asked is true, so another
    // failure ends in a message and not in a further prompt. Success leaves by break, everything
    // else returns.
    for (bool asked = false;; asked = true) {
        ZVTZip::ExtractZipTask task(path, QDir(folder.path()));
        if (!password.isEmpty())
            task.setPassphrase(password);
        // Set in each round, since each round creates a new task. The limit applies to the
        // unpacked size, which a small archive can far exceed.
        task.setMaxUncompressedSize(SettingsBackup::kMaxRestoreSize);
        ProgressDialog progress(this);
        progress.setSkipButton(true, tr("Abort"));
        if (progress.execWithTask(&task) == 1)
            break;
        using Failure = ZVTZip::ExtractReport::Failure;
        // Aborting through the progress dialog shows in the task's state, so that is looked at
        // first and treated like a cancelled report.
        const Failure failure = task.getState() == Task::State::AbortedByUser ? Failure::Cancelled : task.report().failure;
        // Stopping the extraction stops the restore, and no password makes an archive smaller.
        if (failure == Failure::Cancelled)
            return;
        // The 256 MiB in the message is written out and not computed from kMaxRestoreSize, so a
        // change of the limit has to be made in both places.
        if (failure == Failure::TooLarge) {
            showNotice(this, tr("Restore failed"),
                       tr("This backup unpacks to more than 256 MiB, far more than any %1 backup holds.").arg(BuildConfig.displayName),
                       QMessageBox::Critical);
            return;
        }
        // A missing or wrong password shows as entries whose data cannot be read; nothing else is mended by one.
        if (asked || (failure != Failure::Damaged && failure != Failure::Parse)) {
            showNotice(this, tr("Restore failed"), unreadable, QMessageBox::Critical);
            return;
        }
        PasswordPromptDialog prompt(tr("This backup is password protected. Enter the password to restore it."), false, this);
        // An empty password counts as giving up, because the next round would then be the same as
        // the first.
        if (DialogRunner::exec(&prompt) != QDialog::Accepted || prompt.password().isEmpty())
            return;
        password = prompt.password();
    }
    // The temporary folder exists until this slot returns, so restoreFrom() has to read all it
    // needs before it returns.
    restoreFrom(folder.path());
}

// Merges an unpacked backup into the running launcher: it surveys the folder, asks for consent,
// then takes settings, groups and accounts in that order, reloads the forms and shows a summary.
// Each part takes effect when it is reached, so a later refusal does not undo an earlier part.
void LauncherPage::restoreFrom(const QString& folder)
{
    const QDir dir(folder);
    const SettingsBackup::Survey found = SettingsBackup::survey(folder);
    // The settings entry is what identifies a backup. Accounts and groups are optional, and their
    // absence just shortens the question and the summary.
    if (!found.hasSettings) {
        showNotice(this, tr("Restore failed"), tr("This does not look like a %1 backup file.").arg(BuildConfig.displayName),
                   QMessageBox::Critical);
        return;
    }

    // The question is put together from what the survey found, so it promises only parts that are
    // present.
    QString question =
        tr("This will:\n- Apply the settings found in the backup on top of your current settings (existing settings not in the backup are "
           "kept).\n");
    if (found.hasAccounts)
        question += tr("- Add or update %n account(s) found in the backup (matched by profile; nothing is deleted).\n", nullptr,
                       found.accountCount);
    if (found.hasGroups)
        question += tr(
            "- Add your existing local instances to the groups defined in the backup (unknown instances are skipped; group visibility is "
            "not restored).\n");
    question += QLatin1Char('\n') + tr("Nothing will be deleted. Continue?");
    // Nothing has been changed up to this point; any answer but Yes ends the restore.
    if (ask(this, tr("Restore from backup"), question, QString(), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
            QMessageBox::No) != QMessageBox::Yes)
        return;

    // Plain preferences at once; settings that run commands, choose folders, servers or keys only when agreed to.
    SettingsObject& s = settings();
    // The plan is made against the live settings before the first value is written, and splits the
    // entries into plain preferences and sensitive ones.
    const SettingsBackup::SettingsPlan plan =
        SettingsBackup::planSettings(dir.filePath(QString::fromLatin1(SettingsBackup::kSettingsEntry)), s);
    // Counts the settings applied; the sensitive ones are added below if the user agrees, so the
    // summary shows one total.
    int applied = SettingsBackup::applySettings(s, plan.preferences);
    if (!plan.sensitive.isEmpty()) {
        // The names of the settings are listed in the question, so the user can see what is being
        // agreed to.
        QStringList keys;
        for (const auto& entry : plan.sensitive)
            keys.append(entry.first);
        const int answer = ask(this, tr("Restore from backup"),
                               tr("The backup also holds %n setting(s) that run commands, choose folders or programs, or name servers, "
                                  "proxies or keys. Apply them only if you made this backup yourself.\n\nApply these settings too?",
                                  nullptr, int(keys.size())),
                               keys.join(QStringLiteral(", ")), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // Refusing skips just the sensitive settings. The preferences are already in place, and
        // groups and accounts still follow.
        if (answer == QMessageBox::Yes)
            applied += SettingsBackup::applySettings(s, plan.sensitive);
    }

    // Groups, set in one go.
    int groupedInstances = 0;
    int skippedInstances = 0;
    const auto groups = SettingsBackup::readGroups(dir.filePath(QString::fromLatin1(SettingsBackup::kGroupsEntry)));
    if (groups) {
        // Flattens groups with their instance ids into pairs of id and group: a group "Mods" with
        // ids "a" and "b" gives ("a", "Mods") and ("b", "Mods"). The whole list is then passed on
        // in a single call.
        QList<QPair<QString, QString>> assignments;
        for (const auto& [group, ids] : *groups) {
            for (const QString& id : ids)
                assignments.append({id, group});
        }
        auto* shell = Tarvel::shellServices();
        // Without a shell there is no instance list; the count stays 0 and every assignment is
        // reported as skipped.
        InstanceList* instances = shell ? shell->instanceList() : nullptr;
        groupedInstances = instances ? instances->setInstanceGroups(assignments) : 0;
        // What was not set counts as skipped: 5 assignments with 3 set leave 2.
        skippedInstances = int(assignments.size()) - groupedInstances;
    }

    AccountTransfer::MergeResult merged;
    AccountList* accounts = Tarvel::services()->accounts();
    // Needs both accounts in the backup and an account list to merge them into.
    if (found.hasAccounts && accounts) {
        // A file that is not valid JSON, or has no "accounts" array, gives an empty array through
        // Qt's fallbacks, so there is nothing to merge.
        QFile file(dir.filePath(QString::fromLatin1(SettingsBackup::kAccountsEntry)));
        if (file.open(QIODevice::ReadOnly))
            merged = AccountTransfer::mergeAccounts(
                *accounts, QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("accounts")).toArray());
    }

    // The other pages of the screen would write what their forms hold over the restored values.
    if (container)
        container->reloadAll();
    else
        loadSettings();

    QStringList lines{tr("%n setting(s) applied.", nullptr, applied)};
    // The line for added accounts appears even with a count of 0, to show that accounts were
    // looked at; the other counts are listed only when they are above 0.
    if (found.hasAccounts) {
        lines.append(tr("%n account(s) added.", nullptr, merged.added));
        if (merged.updated > 0)
            lines.append(tr("%n account(s) updated.", nullptr, merged.updated));
        if (merged.failed > 0)
            lines.append(tr("%n account(s) failed to read.", nullptr, merged.failed));
        if (merged.kept > 0)
            lines.append(tr("%n already-signed-in account(s) kept as-is (the backup had no tokens for them).", nullptr, merged.kept));
    }
    // Tests whether the groups could be read, not whether any instance matched, so "0 instances
    // added" can appear together with a skipped line.
    if (groups) {
        lines.append(tr("%n instance(s) added to groups.", nullptr, groupedInstances));
        if (skippedInstances > 0)
            lines.append(tr("%n instance(s) skipped (not found locally).", nullptr, skippedInstances));
    }
    // An empty entry becomes a blank line when the list is joined, setting the restart hint apart
    // from the counts.
    lines.append(QString());
    lines.append(tr("Please restart %1 for all restored settings to take effect.").arg(BuildConfig.displayName));
    showNotice(this, tr("Backup restored"), lines.join(QLatin1Char('\n')), QMessageBox::Information);
}
