/*
 * Holds pointers to the controls of the game settings form so that other code can reach them by
 * name. They have no initial value and are usable only after setupUi has run, which retranslateUi
 * relies on too. The widgets belong to their Qt parents under the form, so destroying this object
 * frees none of them, and the pointers dangle once the form is gone.
 */
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

// Forward declarations are enough, as only pointers are held; code that calls into these editors
// includes their headers itself.
class CustomCommands;
class EnvironmentVariables;

// The controls of the game settings form, built in code.
class Ui_MinecraftSettingsWidget {
public:
    QVBoxLayout* verticalLayout;
    QCommandLinkButton* openGlobalSettingsButton;
    QTabWidget* settingsTabs;

    QScrollArea* generalPage;
    QGroupBox* windowSizeGroupBox;
    QCheckBox* maximizedCheckBox;
    // Has a tooltip but no text after setupUi.
    QLabel* maximizedWarning;
    QLabel* labelWindowWidth;
    QSpinBox* windowWidthSpinBox;
    // The × between width and height; label_2 after the height box reads "pixels".
    QLabel* label;
    QSpinBox* windowHeightSpinBox;
    QLabel* label_2;
    QCheckBox* closeAfterLaunchCheck;
    QCheckBox* minimizeOnLaunchCheck;
    QCheckBox* quitAfterGameStopCheck;
    QGroupBox* consoleSettingsBox;
    QCheckBox* showConsoleCheck;
    QCheckBox* showConsoleErrorCheck;
    QCheckBox* autoCloseConsoleCheck;
    QCheckBox* crashAssistantCheck;
    QGroupBox* globalDataPacksGroupBox;
    // Explains the data packs folder, while label_4 is the caption of the path field.
    QLabel* label_3;
    QLabel* label_4;
    QLineEdit* dataPacksPathEdit;
    QPushButton* dataPacksPathBrowse;
    QGroupBox* gameTimeGroupBox;
    QCheckBox* showGameTime;
    QCheckBox* recordGameTime;
    QCheckBox* showGlobalGameTime;
    QCheckBox* showGameTimeWithoutDays;
    QGroupBox* instanceAccountGroupBox;
    QLabel* instanceAccountNameLabel;
    QComboBox* instanceAccountSelector;
    QCheckBox* forceOfflineSessionCheckBox;
    QGroupBox* serverJoinGroupBox;
    QRadioButton* serverJoinAddressButton;
    QLineEdit* serverJoinAddress;
    QRadioButton* worldJoinButton;
    QComboBox* worldsCb;
    QGroupBox* loaderGroup;
    QCheckBox* neoForge;
    QCheckBox* forge;
    QCheckBox* fabric;
    QCheckBox* quilt;
    QCheckBox* liteLoader;
    QCheckBox* babric;
    QCheckBox* btaBabric;
    QCheckBox* legacyFabric;
    QCheckBox* ornithe;
    QCheckBox* rift;

    QWidget* javaPage;
    // Has no content widget after setupUi.
    QScrollArea* javaScrollArea;

    QScrollArea* tweaksPage;
    QGroupBox* legacySettingsGroupBox;
    QCheckBox* onlineFixes;
    // The fixes are asked for but not made yet; the user is told so beside the check.
    QLabel* onlineFixesNotice;
    QGroupBox* nativeWorkaroundsGroupBox;
    QCheckBox* useNativeGLFWCheck;
    QLabel* labelGLFWPath;
    // Disabled after setupUi, as is lineEditOpenALPath.
    QLineEdit* lineEditGLFWPath;
    QCheckBox* useNativeOpenALCheck;
    QLabel* labelOpenALPath;
    QLineEdit* lineEditOpenALPath;
    QGroupBox* perfomanceGroupBox;
    QCheckBox* enableFeralGamemodeCheck;
    QCheckBox* enableMangoHud;
    QCheckBox* useDiscreteGpuCheck;
    QCheckBox* useZink;

    QWidget* customCommandsPage;
    CustomCommands* customCommands;
    QWidget* environmentVariablesPage;
    EnvironmentVariables* environmentVariables;

    QWidget* launchProfilesPage;
    QLabel* launchProfilesHelpLabel;
    QLabel* launchProfileActiveLabel;
    QComboBox* launchProfileCombo;
    QPushButton* launchProfileNewButton;
    QPushButton* launchProfileUpdateButton;
    QPushButton* launchProfileRenameButton;
    QPushButton* launchProfileDuplicateButton;
    QPushButton* launchProfileDeleteButton;

    // Call once, on a form without a layout, before any field is used.
    void setupUi(QWidget* form);
    // Can be repeated at any time after setupUi, since it changes texts only.
    void retranslateUi(QWidget* form);
};
