/*
 * Builds the game settings form in code and fills in its texts. setupUi creates the layouts, the
 * tabs and their controls under the widget it is given and ends by calling retranslateUi, which
 * sets texts only. Two small helpers make the named controls and the scrolling pages. Neither
 * method reads or writes a setting or connects a signal, so the controls start out neutral and it
 * is up to the owner of the form to load values and wire them. The public pointers of the class
 * are the one link between the two methods and other code, so setupUi has to run first.
 */
#include "MinecraftSettingsWidgetForm.h"

#include <QCoreApplication>

#include "widgets/CustomCommands.h"
#include "widgets/EnvironmentVariables.h"

namespace {

// Creates a control under parent and gives it an object name, by which findChild and style sheets
// can pick it out. The name is read as Latin-1. With a null parent the widget belongs to nobody
// until something adopts it, as addTab does with the tab pages.
template <typename T>
T* named(QWidget* parent, const char* name)
{
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A scroll area whose content is a vertical stack.
QScrollArea* scrollPage(const char* name, QVBoxLayout*& content)
{
    // The area is made without a parent, so it is the caller's until addTab takes it over. The
    // layout comes back through content, the scrolled widget through area->widget().
    auto* area = new QScrollArea;
    area->setObjectName(QString::fromLatin1(name));
    // Lets the inner widget follow the size of the viewport, so that word-wrapped labels fold and
    // groups use the full width; otherwise it would keep the size of its own hint.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(area);
    // The layout is in place before setWidget, since content that gets its layout only afterwards
    // may not show.
    content = new QVBoxLayout(inner);
    area->setWidget(inner);
    return area;
}

}  // namespace

// Builds the form from the top down: the button, the tab widget, then one tab after another in
// display order. Call it once, on a form without a layout, as a widget keeps its first layout and
// would not take this one. Controls inside a group are children of the group box, so disabling or
// hiding the group takes them along.
void Ui_MinecraftSettingsWidget::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("MinecraftSettingsWidget"));
    verticalLayout = new QVBoxLayout(form);
    // No margins of its own, so the form sits flush in whatever holds it.
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    openGlobalSettingsButton = named<QCommandLinkButton>(form, "openGlobalSettingsButton");
    verticalLayout->addWidget(openGlobalSettingsButton);
    settingsTabs = named<QTabWidget>(form, "settingsTabs");
    verticalLayout->addWidget(settingsTabs);

    // General
    QVBoxLayout* general = nullptr;
    generalPage = scrollPage("generalPage", general);
    // The inner widget made by scrollPage, the one that scrolls; the groups are created directly
    // under it, where the general layout lives too.
    QWidget* generalInner = generalPage->widget();

    windowSizeGroupBox = named<QGroupBox>(generalInner, "windowSizeGroupBox");
    auto* window = new QVBoxLayout(windowSizeGroupBox);
    maximizedCheckBox = named<QCheckBox>(windowSizeGroupBox, "maximizedCheckBox");
    window->addWidget(maximizedCheckBox);
    maximizedWarning = named<QLabel>(windowSizeGroupBox, "maximizedWarning");
    // Fixed as rich text, so any text set later is read as HTML and a literal < or & has to be
    // escaped. The label has no text after setupUi; only its tooltip is filled in.
    maximizedWarning->setTextFormat(Qt::RichText);
    maximizedWarning->setWordWrap(true);
    window->addWidget(maximizedWarning);
    // The row is made without a parent and adopted by window in addLayout, while the controls in
    // it stay children of the group box.
    auto* size = new QHBoxLayout;
    labelWindowWidth = named<QLabel>(windowSizeGroupBox, "labelWindowWidth");
    windowWidthSpinBox = named<QSpinBox>(windowSizeGroupBox, "windowWidthSpinBox");
    label = named<QLabel>(windowSizeGroupBox, "label");
    windowHeightSpinBox = named<QSpinBox>(windowSizeGroupBox, "windowHeightSpinBox");
    label_2 = named<QLabel>(windowSizeGroupBox, "label_2");
    // A spin box runs from 0 to 99 by default and clamps what it is given, so a width of 854 would
    // turn into 99. The range is therefore set before any value is loaded; with it, 0 becomes 1
    // and 70000 becomes 65536.
    for (QSpinBox* box : {windowWidthSpinBox, windowHeightSpinBox}) {
        box->setRange(1, 65536);
        box->setSingleStep(1);
    }
    // The buddy turns the & in the label's text into a shortcut that moves the focus to the width
    // box; without a buddy the ampersand would be shown as it stands.
    labelWindowWidth->setBuddy(windowWidthSpinBox);
    size->addWidget(labelWindowWidth);
    size->addWidget(windowWidthSpinBox);
    size->addWidget(label);
    size->addWidget(windowHeightSpinBox);
    size->addWidget(label_2);
    // Takes the spare width, keeping the two boxes and their labels together on the left.
    size->addStretch();
    window->addLayout(size);
    closeAfterLaunchCheck = named<QCheckBox>(windowSizeGroupBox, "closeAfterLaunchCheck");
    minimizeOnLaunchCheck = named<QCheckBox>(windowSizeGroupBox, "minimizeOnLaunchCheck");
    quitAfterGameStopCheck = named<QCheckBox>(windowSizeGroupBox, "quitAfterGameStopCheck");
    // Independent checks: ticking one does not untick another here. The order in the list is the
    // order on screen.
    for (QCheckBox* box : {closeAfterLaunchCheck, minimizeOnLaunchCheck, quitAfterGameStopCheck})
        window->addWidget(box);
    general->addWidget(windowSizeGroupBox);

    consoleSettingsBox = named<QGroupBox>(generalInner, "consoleSettingsBox");
    auto* console = new QVBoxLayout(consoleSettingsBox);
    showConsoleCheck = named<QCheckBox>(consoleSettingsBox, "showConsoleCheck");
    showConsoleErrorCheck = named<QCheckBox>(consoleSettingsBox, "showConsoleErrorCheck");
    autoCloseConsoleCheck = named<QCheckBox>(consoleSettingsBox, "autoCloseConsoleCheck");
    crashAssistantCheck = named<QCheckBox>(consoleSettingsBox, "crashAssistantCheck");
    for (QCheckBox* box : {showConsoleCheck, showConsoleErrorCheck, autoCloseConsoleCheck, crashAssistantCheck})
        console->addWidget(box);
    general->addWidget(consoleSettingsBox);

    globalDataPacksGroupBox = named<QGroupBox>(generalInner, "globalDataPacksGroupBox");
    globalDataPacksGroupBox->setCheckable(true);
    // setCheckable leaves the box ticked, so it is switched off explicitly. An unticked group box
    // disables its children, including those added after this line, so the path row stays greyed
    // out until the box is ticked.
    globalDataPacksGroupBox->setChecked(false);
    auto* dataPacks = new QGridLayout(globalDataPacksGroupBox);
    label_3 = named<QLabel>(globalDataPacksGroupBox, "label_3");
    label_3->setWordWrap(true);
    // The explanation spans all three columns of row 0, while the label, the path and the browse
    // button share row 1.
    dataPacks->addWidget(label_3, 0, 0, 1, 3);
    label_4 = named<QLabel>(globalDataPacksGroupBox, "label_4");
    dataPacksPathEdit = named<QLineEdit>(globalDataPacksGroupBox, "dataPacksPathEdit");
    dataPacksPathBrowse = named<QPushButton>(globalDataPacksGroupBox, "dataPacksPathBrowse");
    label_4->setBuddy(dataPacksPathEdit);
    dataPacks->addWidget(label_4, 1, 0);
    dataPacks->addWidget(dataPacksPathEdit, 1, 1);
    dataPacks->addWidget(dataPacksPathBrowse, 1, 2);
    general->addWidget(globalDataPacksGroupBox);

    gameTimeGroupBox = named<QGroupBox>(generalInner, "gameTimeGroupBox");
    auto* gameTime = new QVBoxLayout(gameTimeGroupBox);
    showGameTime = named<QCheckBox>(gameTimeGroupBox, "showGameTime");
    recordGameTime = named<QCheckBox>(gameTimeGroupBox, "recordGameTime");
    showGlobalGameTime = named<QCheckBox>(gameTimeGroupBox, "showGlobalGameTime");
    showGameTimeWithoutDays = named<QCheckBox>(gameTimeGroupBox, "showGameTimeWithoutDays");
    for (QCheckBox* box : {showGameTime, recordGameTime, showGlobalGameTime, showGameTimeWithoutDays})
        gameTime->addWidget(box);
    general->addWidget(gameTimeGroupBox);

    instanceAccountGroupBox = named<QGroupBox>(generalInner, "instanceAccountGroupBox");
    instanceAccountGroupBox->setCheckable(true);
    // Off at first, like the data packs box, so the account selector is disabled until the
    // override is ticked.
    instanceAccountGroupBox->setChecked(false);
    auto* account = new QHBoxLayout(instanceAccountGroupBox);
    instanceAccountNameLabel = named<QLabel>(instanceAccountGroupBox, "instanceAccountNameLabel");
    instanceAccountSelector = named<QComboBox>(instanceAccountGroupBox, "instanceAccountSelector");
    instanceAccountNameLabel->setBuddy(instanceAccountSelector);
    account->addWidget(instanceAccountNameLabel);
    // The stretch factor gives the selector the spare width, which leaves room for long account
    // names.
    account->addWidget(instanceAccountSelector, 1);
    general->addWidget(instanceAccountGroupBox);

    // Sits on the page itself, outside the account group, so it stays usable while the account
    // override is unticked.
    forceOfflineSessionCheckBox = named<QCheckBox>(generalInner, "forceOfflineSessionCheckBox");
    general->addWidget(forceOfflineSessionCheckBox);

    serverJoinGroupBox = named<QGroupBox>(generalInner, "serverJoinGroupBox");
    serverJoinGroupBox->setCheckable(true);
    serverJoinGroupBox->setChecked(false);
    auto* join = new QGridLayout(serverJoinGroupBox);
    // The two radio buttons share a parent and so exclude each other: picking the world clears the
    // server address choice. Neither is picked after setupUi, so code that reads them has to cope
    // with no choice at all.
    serverJoinAddressButton = named<QRadioButton>(serverJoinGroupBox, "serverJoinAddressButton");
    serverJoinAddress = named<QLineEdit>(serverJoinGroupBox, "serverJoinAddress");
    serverJoinAddress->setMaximumWidth(200);
    worldJoinButton = named<QRadioButton>(serverJoinGroupBox, "worldJoinButton");
    // Starts without entries, so its current index is -1 until worlds are added.
    worldsCb = named<QComboBox>(serverJoinGroupBox, "worldsCb");
    join->addWidget(serverJoinAddressButton, 0, 0);
    join->addWidget(serverJoinAddress, 0, 1);
    join->addWidget(worldJoinButton, 1, 0);
    join->addWidget(worldsCb, 1, 1);
    // An empty third column takes the extra width and keeps the two used columns compact on the
    // left.
    join->setColumnStretch(2, 1);
    general->addWidget(serverJoinGroupBox);

    loaderGroup = named<QGroupBox>(generalInner, "loaderGroup");
    loaderGroup->setCheckable(true);
    // Off by default again, so the loader checks cannot be changed until the override is ticked.
    loaderGroup->setChecked(false);
    auto* loaders = new QGridLayout(loaderGroup);
    neoForge = named<QCheckBox>(loaderGroup, "neoForge");
    forge = named<QCheckBox>(loaderGroup, "forge");
    fabric = named<QCheckBox>(loaderGroup, "fabric");
    quilt = named<QCheckBox>(loaderGroup, "quilt");
    liteLoader = named<QCheckBox>(loaderGroup, "liteLoader");
    babric = named<QCheckBox>(loaderGroup, "babric");
    btaBabric = named<QCheckBox>(loaderGroup, "btaBabric");
    legacyFabric = named<QCheckBox>(loaderGroup, "legacyFabric");
    ornithe = named<QCheckBox>(loaderGroup, "ornithe");
    rift = named<QCheckBox>(loaderGroup, "rift");
    // Lays the ten checks out five to a row. Cell 4, liteLoader, lands in row 0, column 4; cell 7,
    // legacyFabric, lands in row 7 / 5 = 1, column 7 % 5 = 2. An eleventh entry would open row 2
    // with no other change.
    int cell = 0;
    for (QCheckBox* box : {neoForge, forge, fabric, quilt, liteLoader, babric, btaBabric, legacyFabric, ornithe, rift}) {
        loaders->addWidget(box, cell / 5, cell % 5);
        ++cell;
    }
    general->addWidget(loaderGroup);
    // The stretch comes last, so spare height gathers below the groups instead of being spread
    // between them.
    general->addStretch();
    // Added without a title, which retranslateUi sets later by looking the page up. addTab also
    // makes the tab widget the owner of the page, which had no parent until now.
    settingsTabs->addTab(generalPage, QString());

    // Java
    javaPage = named<QWidget>(nullptr, "javaPage");
    auto* java = new QVBoxLayout(javaPage);
    java->setContentsMargins(0, 0, 0, 0);
    // The area gets no content widget here, so the tab stays blank until one is handed to
    // javaScrollArea->setWidget. The page around it has no margins, which lets the area reach the
    // edges.
    javaScrollArea = named<QScrollArea>(javaPage, "javaScrollArea");
    javaScrollArea->setWidgetResizable(true);
    javaScrollArea->setFrameShape(QFrame::NoFrame);
    java->addWidget(javaScrollArea);
    settingsTabs->addTab(javaPage, QString());

    // Tweaks
    QVBoxLayout* tweaks = nullptr;
    tweaksPage = scrollPage("tweaksPage", tweaks);
    QWidget* tweaksInner = tweaksPage->widget();
    legacySettingsGroupBox = named<QGroupBox>(tweaksInner, "legacySettingsGroupBox");
    auto* legacy = new QVBoxLayout(legacySettingsGroupBox);
    onlineFixes = named<QCheckBox>(legacySettingsGroupBox, "onlineFixes");
    legacy->addWidget(onlineFixes);
    onlineFixesNotice = named<QLabel>(legacySettingsGroupBox, "onlineFixesNotice");
    onlineFixesNotice->setWordWrap(true);
    legacy->addWidget(onlineFixesNotice);
    tweaks->addWidget(legacySettingsGroupBox);

    nativeWorkaroundsGroupBox = named<QGroupBox>(tweaksInner, "nativeWorkaroundsGroupBox");
    auto* natives = new QGridLayout(nativeWorkaroundsGroupBox);
    useNativeGLFWCheck = named<QCheckBox>(nativeWorkaroundsGroupBox, "useNativeGLFWCheck");
    labelGLFWPath = named<QLabel>(nativeWorkaroundsGroupBox, "labelGLFWPath");
    lineEditGLFWPath = named<QLineEdit>(nativeWorkaroundsGroupBox, "lineEditGLFWPath");
    useNativeOpenALCheck = named<QCheckBox>(nativeWorkaroundsGroupBox, "useNativeOpenALCheck");
    labelOpenALPath = named<QLabel>(nativeWorkaroundsGroupBox, "labelOpenALPath");
    lineEditOpenALPath = named<QLineEdit>(nativeWorkaroundsGroupBox, "lineEditOpenALPath");
    labelGLFWPath->setBuddy(lineEditGLFWPath);
    labelOpenALPath->setBuddy(lineEditOpenALPath);
    // The path fields start disabled to match their unticked checks. setupUi makes no connection
    // between them, so code that ticks a check has to enable its field as well.
    lineEditGLFWPath->setEnabled(false);
    lineEditOpenALPath->setEnabled(false);
    // Each check spans both columns, with its path label and field on the row below: GLFW takes
    // rows 0 and 1, OpenAL rows 2 and 3.
    natives->addWidget(useNativeGLFWCheck, 0, 0, 1, 2);
    natives->addWidget(labelGLFWPath, 1, 0);
    natives->addWidget(lineEditGLFWPath, 1, 1);
    natives->addWidget(useNativeOpenALCheck, 2, 0, 1, 2);
    natives->addWidget(labelOpenALPath, 3, 0);
    natives->addWidget(lineEditOpenALPath, 3, 1);
    tweaks->addWidget(nativeWorkaroundsGroupBox);

    perfomanceGroupBox = named<QGroupBox>(tweaksInner, "perfomanceGroupBox");
    auto* performance = new QVBoxLayout(perfomanceGroupBox);
    enableFeralGamemodeCheck = named<QCheckBox>(perfomanceGroupBox, "enableFeralGamemodeCheck");
    enableMangoHud = named<QCheckBox>(perfomanceGroupBox, "enableMangoHud");
    useDiscreteGpuCheck = named<QCheckBox>(perfomanceGroupBox, "useDiscreteGpuCheck");
    useZink = named<QCheckBox>(perfomanceGroupBox, "useZink");
    for (QCheckBox* box : {enableFeralGamemodeCheck, enableMangoHud, useDiscreteGpuCheck, useZink})
        performance->addWidget(box);
    tweaks->addWidget(perfomanceGroupBox);
    tweaks->addStretch();
    settingsTabs->addTab(tweaksPage, QString());

    // Custom commands and environment
    customCommandsPage = named<QWidget>(nullptr, "customCommandsPage");
    auto* commands = new QVBoxLayout(customCommandsPage);
    // The editor brings its own controls; this form only names it and gives it the whole page.
    // There is no stretch below it, so the editor gets all the height.
    customCommands = new CustomCommands(customCommandsPage);
    customCommands->setObjectName(QStringLiteral("customCommands"));
    commands->addWidget(customCommands);
    settingsTabs->addTab(customCommandsPage, QString());

    environmentVariablesPage = named<QWidget>(nullptr, "environmentVariablesPage");
    auto* environment = new QVBoxLayout(environmentVariablesPage);
    // Arranged like the custom commands page, with one self-contained editor filling the tab.
    environmentVariables = new EnvironmentVariables(environmentVariablesPage);
    environmentVariables->setObjectName(QStringLiteral("environmentVariables"));
    environment->addWidget(environmentVariables);
    settingsTabs->addTab(environmentVariablesPage, QString());

    // Launch profiles
    launchProfilesPage = named<QWidget>(nullptr, "launchProfilesPage");
    // A plain page that does not scroll: help text, the row with the active profile, the buttons,
    // then a stretch that keeps them at the top. The combo is empty and the buttons are enabled
    // until MinecraftSettingsWidget::reloadLaunchProfilesTab fills the one and switches the
    // others.
    auto* profiles = new QVBoxLayout(launchProfilesPage);
    launchProfilesHelpLabel = named<QLabel>(launchProfilesPage, "launchProfilesHelpLabel");
    launchProfilesHelpLabel->setWordWrap(true);
    profiles->addWidget(launchProfilesHelpLabel);
    auto* active = new QHBoxLayout;
    launchProfileActiveLabel = named<QLabel>(launchProfilesPage, "launchProfileActiveLabel");
    launchProfileCombo = named<QComboBox>(launchProfilesPage, "launchProfileCombo");
    launchProfileActiveLabel->setBuddy(launchProfileCombo);
    active->addWidget(launchProfileActiveLabel);
    active->addWidget(launchProfileCombo, 1);
    profiles->addLayout(active);
    auto* actions = new QHBoxLayout;
    launchProfileNewButton = named<QPushButton>(launchProfilesPage, "launchProfileNewButton");
    launchProfileUpdateButton = named<QPushButton>(launchProfilesPage, "launchProfileUpdateButton");
    launchProfileRenameButton = named<QPushButton>(launchProfilesPage, "launchProfileRenameButton");
    launchProfileDuplicateButton = named<QPushButton>(launchProfilesPage, "launchProfileDuplicateButton");
    launchProfileDeleteButton = named<QPushButton>(launchProfilesPage, "launchProfileDeleteButton");
    // The list order is the button order from left to right; the stretch after it keeps the
    // buttons from being widened.
    for (QPushButton* button : {launchProfileNewButton, launchProfileUpdateButton, launchProfileRenameButton, launchProfileDuplicateButton,
                                launchProfileDeleteButton})
        actions->addWidget(button);
    actions->addStretch();
    profiles->addLayout(actions);
    profiles->addStretch();
    settingsTabs->addTab(launchProfilesPage, QString());

    settingsTabs->setCurrentIndex(0);
    // Comes last, since it uses controls from every tab above and finds the pages through the tab
    // widget.
    retranslateUi(form);
}

// Sets captions, tooltips, the placeholder and the tab titles, and leaves values and layout alone,
// so it can run again after a language change without losing what the user has entered. It needs
// the pointers that setupUi fills in. The form argument is not used.
void Ui_MinecraftSettingsWidget::retranslateUi(QWidget*)
{
    // This class is not a QObject and has no tr of its own. The lambda looks texts up in the
    // MinecraftSettingsWidget context, the same one that widget's own tr uses, so the two share
    // their translations. A text without a translation comes back unchanged.
    const auto tr = [](const char* text) { return QCoreApplication::translate("MinecraftSettingsWidget", text); };
    openGlobalSettingsButton->setText(tr("Open &Global Settings"));
    openGlobalSettingsButton->setDescription(tr("The settings here are overrides for global settings."));

    windowSizeGroupBox->setTitle(tr("Game &Window"));
    maximizedCheckBox->setText(tr("Start Minecraft maximized"));
    maximizedWarning->setToolTip(
        tr("The base game only supports resolution. In order to simulate the maximized behavior the current "
           "implementation approximates the maximum display size."));
    labelWindowWidth->setText(tr("&Window Size:"));
    // A sign and not a word, so it does not go through translation.
    label->setText(QStringLiteral("×"));
    label_2->setText(tr("pixels"));
    closeAfterLaunchCheck->setText(tr("When the game window opens, hide the launcher"));
    minimizeOnLaunchCheck->setText(tr("Minimize the launcher while the game is running (restores when it closes)"));
    quitAfterGameStopCheck->setText(tr("When the game window closes, quit the launcher"));

    consoleSettingsBox->setTitle(tr("&Console Window"));
    showConsoleCheck->setText(tr("When the game is launched, show the console window"));
    showConsoleErrorCheck->setText(tr("When the game crashes, show the console window"));
    autoCloseConsoleCheck->setText(tr("When the game quits, hide the console window"));
    crashAssistantCheck->setText(tr("When the game crashes, show a friendly assistant with suggested fixes"));
    crashAssistantCheck->setToolTip(tr("Shows a friendly dialog with one-click fixes after a crash, instead of the raw log."));

    globalDataPacksGroupBox->setTitle(tr("&Global Data Packs"));
    label_3->setText(
        tr("Allows installing data packs across all worlds if an applicable mod is installed.\nIt is most likely you "
           "will need to change the path - please refer to the mod's website."));
    label_4->setText(tr("Folder Path"));
    // A placeholder shows only while the field is empty and is not its value: text() still returns
    // an empty string then, and the reader has to supply the default folder itself.
    dataPacksPathEdit->setPlaceholderText(QStringLiteral("datapacks"));
    dataPacksPathBrowse->setText(tr("Browse"));

    gameTimeGroupBox->setTitle(tr("Game &Time"));
    showGameTime->setText(tr("Show time spent &playing instances"));
    recordGameTime->setText(tr("&Record time spent playing instances"));
    showGlobalGameTime->setText(tr("Show the &total time played across instances"));
    showGameTimeWithoutDays->setText(tr("Always show durations in &hours"));

    instanceAccountGroupBox->setTitle(tr("Override &Default Account"));
    instanceAccountNameLabel->setText(tr("Account:"));
    forceOfflineSessionCheckBox->setText(tr("&Force offline session"));
    forceOfflineSessionCheckBox->setToolTip(
        tr("Always launch this instance offline, even if a Microsoft account is selected. Your online login is left untouched."));
    serverJoinGroupBox->setTitle(tr("Enable Auto-&join"));
    serverJoinAddressButton->setText(tr("Server address:"));
    worldJoinButton->setText(tr("Singleplayer world:"));

    loaderGroup->setTitle(tr("Override Mod Download &Loaders"));
    // Loader names are proper names and stay the same in each language.
    neoForge->setText(QStringLiteral("NeoForge"));
    forge->setText(QStringLiteral("Forge"));
    fabric->setText(QStringLiteral("Fabric"));
    quilt->setText(QStringLiteral("Quilt"));
    liteLoader->setText(QStringLiteral("LiteLoader"));
    babric->setText(QStringLiteral("Babric"));
    btaBabric->setText(QStringLiteral("BTA (Babric)"));
    legacyFabric->setText(QStringLiteral("Legacy Fabric"));
    ornithe->setText(QStringLiteral("Ornithe"));
    rift->setText(QStringLiteral("Rift"));

    legacySettingsGroupBox->setTitle(tr("&Legacy Tweaks"));
    onlineFixes->setText(tr("Enable online fixes (experimental)"));
    // The two sentences are translated apart from the markup, so translators do not have to handle
    // HTML. Giving both to one arg call replaces %1 and %2 in a single pass, so a %2 inside the
    // first translation would not be taken for a placeholder.
    onlineFixes->setToolTip(QStringLiteral("<html><head/><body><p>%1</p><p>%2</p></body></html>")
                                .arg(tr("Emulates usages of old online services which are no longer operating."),
                                     tr("Current fixes include: skin and online mode support.")));
    onlineFixesNotice->setText(
        tr("Not applied yet: the choice is kept, but games start without these fixes, as if the box were not ticked."));
    nativeWorkaroundsGroupBox->setTitle(tr("&Native Libraries"));
    useNativeGLFWCheck->setText(tr("Use system installation of GLFW"));
    labelGLFWPath->setText(tr("&GLFW library path:"));
    useNativeOpenALCheck->setText(tr("Use system installation of OpenAL"));
    labelOpenALPath->setText(tr("&OpenAL library path:"));
    perfomanceGroupBox->setTitle(tr("&Performance"));
    enableFeralGamemodeCheck->setText(tr("Enable Feral GameMode"));
    enableFeralGamemodeCheck->setToolTip(tr("Enable Feral Interactive's GameMode, to potentially improve gaming performance."));
    enableMangoHud->setText(tr("Enable MangoHud"));
    enableMangoHud->setToolTip(tr("Enable MangoHud's advanced performance overlay."));
    useDiscreteGpuCheck->setText(tr("Use discrete GPU"));
    useDiscreteGpuCheck->setToolTip(tr("Use the discrete GPU instead of the primary GPU."));
    useZink->setText(tr("Use Zink"));
    useZink->setToolTip(
        tr("Use Zink, a Mesa OpenGL driver that implements OpenGL on top of Vulkan. Performance may vary depending on "
           "the situation. Note: If no suitable Vulkan driver is found, software rendering will be used."));

    // Quotes the entry "Default" and the caption "Update from current", so when either is renamed,
    // this text has to follow, in the translations as well.
    launchProfilesHelpLabel->setText(
        tr("Launch profiles are named snapshots of this instance's launch overrides (Java arguments, memory, environment variables, "
           "custom commands, account, quick play target and the active mod profile). Switching the active profile applies its values "
           "immediately; \"Default\" restores the state from before any profile was used. Changes made in the other tabs are not "
           "stored into the active profile automatically — use \"Update from current\"."));
    launchProfileActiveLabel->setText(tr("Active profile:"));
    launchProfileNewButton->setText(tr("New from current…"));
    launchProfileUpdateButton->setText(tr("Update from current"));
    launchProfileRenameButton->setText(tr("Rename…"));
    launchProfileDuplicateButton->setText(tr("Duplicate…"));
    launchProfileDeleteButton->setText(tr("Delete…"));

    // Pairs each page with its title. QT_TRANSLATE_NOOP only marks the literal for the translation
    // tools and yields it unchanged; the lookup happens in the loop below, for the language in use
    // at that call. A new tab needs an entry here or it stays without a title.
    const QList<std::pair<QWidget*, const char*>> tabs = {
        {generalPage, QT_TRANSLATE_NOOP("MinecraftSettingsWidget", "General")},
        {javaPage, QT_TRANSLATE_NOOP("MinecraftSettingsWidget", "Java")},
        {tweaksPage, QT_TRANSLATE_NOOP("MinecraftSettingsWidget", "Tweaks")},
        {customCommandsPage, QT_TRANSLATE_NOOP("MinecraftSettingsWidget", "Custom Commands")},
        {environmentVariablesPage, QT_TRANSLATE_NOOP("MinecraftSettingsWidget", "Environment Variables")},
        {launchProfilesPage, QT_TRANSLATE_NOOP("MinecraftSettingsWidget", "Launch Profiles")},
    };
    // Goes by the page and not by a fixed position, so the titles stay right when tabs are moved
    // or taken out. A page that is not in the tab widget gives -1 and is skipped. With all pages
    // in place, tweaksPage is found at index 2.
    for (const auto& [page, title] : tabs)
        if (const int index = settingsTabs->indexOf(page); index >= 0)
            settingsTabs->setTabText(index, tr(title));
}
