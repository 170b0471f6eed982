#pragma once

#include <QWidget>

#include "settings/SettingsObject.h"

class JavaSettingsWidget;
class MinecraftInstance;
class QCheckBox;
class Ui_MinecraftSettingsWidget;
class WidgetToastNotifier;

// The one form for how the game is started and shown, global (no instance) or per instance,
// where every group the instance may take over carries its override gate. Reads at
// construction and on loadSettings, writes on saveSettings; the data packs, the mod-download
// loaders and the launch-profile actions write at once.
class MinecraftSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit MinecraftSettingsWidget(MinecraftInstance* instance, QWidget* parent = nullptr);
    ~MinecraftSettingsWidget() override;

    Ui_MinecraftSettingsWidget* form() const { return m_ui; }
    JavaSettingsWidget* javaSettings() const { return m_javaSettings; }
    bool instanceMode() const { return m_instance != nullptr; }

public Q_SLOTS:
    void loadSettings();
    void saveSettings();
    void openGlobalSettings();
    void saveDataPacksPath();
    void selectDataPacksFolder();
    void saveSelectedLoaders();

    void reloadLaunchProfilesTab();
    void onLaunchProfileSelected(int index);
    void newLaunchProfileFromCurrent();
    void updateLaunchProfileFromCurrent();
    void renameLaunchProfile();
    void duplicateLaunchProfile();
    void deleteLaunchProfile();

private:
    SettingsObjectPtr settings() const;
    void setupLaunchProfilesTab();
    void loadJoinAndAccount();
    // Whether the game can join a world at launch comes from its traits, known once its
    // component list is resolved; until then it is judged again at every resolution's end.
    void updateWorldJoinSupport();
    void loadLoaders();
    QList<QCheckBox*> loaderChecks() const;
    void updateMaximizedWarning();

    MinecraftInstance* m_instance;
    Ui_MinecraftSettingsWidget* m_ui;
    JavaSettingsWidget* m_javaSettings = nullptr;
    bool m_worldJoinSupported = false;
    WidgetToastNotifier* m_notifier = nullptr;
};
