#pragma once

#include <QIcon>
#include <QWidget>

#include "pages/BasePage.h"

class ExternalUpdater;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The first page of the global settings, "General": the launcher's own behaviour, folders,
// limits and the updater, and the settings backup and restore. Settings are read once when the
// page is made and written on apply; backup and restore act at once.
class LauncherPage : public QWidget, public BasePage {
    Q_OBJECT
public:
    explicit LauncherPage(QWidget* parent = nullptr);
    ~LauncherPage() override;

    QString id() const override { return QStringLiteral("launcher-settings"); }
    QString displayName() const override { return tr("General"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("settings")); }
    QString helpPage() const override { return QStringLiteral("Launcher-settings"); }
    bool apply() override;
    void reloadSettings() override { loadSettings(); }
    void retranslate() override;

    void loadSettings();
    void applySettings();

public Q_SLOTS:
    void on_instDirBrowseBtn_clicked();
    void on_modsDirBrowseBtn_clicked();
    void on_iconsDirBrowseBtn_clicked();
    void on_downloadsDirBrowseBtn_clicked();
    void on_javaDirBrowseBtn_clicked();
    void on_skinsDirBrowseBtn_clicked();
    void on_metadataEnableBtn_clicked();
    void on_backupCreateBtn_clicked();
    void on_backupRestoreBtn_clicked();

private:
    struct Form;
    void buildForm();
    // Asks for a folder and gives it normalised, or nothing when none was chosen.
    QString chooseFolder(const QString& title, QLineEdit* edit, QString* chosenRaw = nullptr);
    void restoreFrom(const QString& folder);

    Form* ui;
    ExternalUpdater* m_updater = nullptr;
};
