#pragma once

#include <QPointer>
#include <QWidget>

#include "BaseInstance.h"
#include "settings/SettingsObject.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace JavaCommon {
class TestCheck;
}

// The one Java settings form: global on the Java page, per instance (behind the instance's
// override gates) in the game settings. Reads at construction, writes on saveSettings.
class JavaSettingsWidget : public QWidget {
    Q_OBJECT
public:
    // A null instance edits the global settings.
    explicit JavaSettingsWidget(BaseInstance* instance = nullptr, QWidget* parent = nullptr);
    ~JavaSettingsWidget() override;

    void loadSettings();
    void saveSettings();
    // The machine's figure is read when needed; this replaces it.
    void setTotalMemoryMiB(uint64_t total) { m_totalMemory = total; }

    QCheckBox* manageJavaCheckBox = nullptr;
    QLabel* manageJavaNoticeLabel = nullptr;
    QGroupBox* javaInstallationGroupBox = nullptr;
    QLabel* label_4 = nullptr;
    QLineEdit* javaPathTextBox = nullptr;
    QPushButton* javaDetectBtn = nullptr;
    QPushButton* javaBrowseBtn = nullptr;
    QCheckBox* skipCompatibilityCheckBox = nullptr;
    QCheckBox* skipWizardCheckBox = nullptr;
    QCheckBox* autodetectJavaCheckBox = nullptr;
    QCheckBox* autodownloadJavaCheckBox = nullptr;
    QPushButton* javaTestBtn = nullptr;
    QPushButton* javaDownloadBtn = nullptr;
    QGroupBox* memoryGroupBox = nullptr;
    QCheckBox* automaticMemoryCheckBox = nullptr;
    QLabel* labelMinMem = nullptr;
    QSpinBox* minMemSpinBox = nullptr;
    QLabel* label = nullptr;
    QLabel* labelMaxMem = nullptr;
    QSpinBox* maxMemSpinBox = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_11 = nullptr;
    QSpinBox* permGenSpinBox = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* labelMaxMemSuggestion = nullptr;
    QPushButton* useMaxMemSuggestionBtn = nullptr;
    QCheckBox* lowMemWarningCheckBox = nullptr;
    QLabel* labelMaxMemNotice = nullptr;
    QGroupBox* performancePresetGroupBox = nullptr;
    QComboBox* jvmPresetComboBox = nullptr;
    QLabel* jvmPresetPreviewLabel = nullptr;
    QGroupBox* javaArgumentsGroupBox = nullptr;
    QPlainTextEdit* jvmArgsTextBox = nullptr;

    bool testRunning() const { return m_checker != nullptr; }

public Q_SLOTS:
    void onJavaBrowse();
    void onJavaAutodetect();
    void onJavaTest();
    void updateThresholds();
    void updateAutomaticMemory();
    void updateManageJava();
    void updateJvmPreset();
    void updateMemorySuggestion();

private:
    void setupUi();
    SettingsObjectPtr settings() const;
    uint64_t totalMemory() const;

    BaseInstance* m_instance;
    JavaCommon::TestCheck* m_checker = nullptr;
    bool m_loadedIgnoreJavaCompatibility = false;
    bool m_loadedIgnoreJavaWizard = false;
    bool m_loadedAutomaticJavaSwitch = false;
    bool m_loadedAutomaticJavaDownload = false;
    uint64_t m_totalMemory = 0;
};
